/*
 * Works out the net price and the raw-material share of a selling price for one piece of a costed
 * recipe. marginOf computes the figures, and marginText and marginFigure only format them.
 */
#include "costing/SalePricing.h"

namespace costing {

// Example: 2.14 € gross at 7 % gives 2.14 / 1.07 = 2.00 € net.
double netOf(double gross, double vatPercent) { return gross / (1.0 + vatPercent / 100.0); }

int pieceFor(const RecipeCost& cost, const QString& pieceName) {
    // Names compare exactly; an empty or unknown name falls back to the first piece.
    for (std::size_t i = 0; i < cost.pieces.size(); ++i)
        if (cost.pieces[i].name == pieceName)
            return int(i);
    return cost.pieces.empty() ? -1 : 0;
}

Margin marginOf(const RecipeCost& cost, const SalePrice& sale) {
    Margin margin;
    margin.piece = pieceFor(cost, sale.piece);
    // piece, lowerBound and costed are filled even without a selling price, so marginText can say
    // why no figure exists.
    margin.lowerBound = !cost.complete();
    margin.costed = cost.eurosPerKg.has_value();
    if (!sale.isSet())
        return margin;
    margin.net = netOf(sale.gross, sale.vat);
    if (margin.piece >= 0 && margin.net > 0)
        margin.percent = cost.pieces[std::size_t(margin.piece)].euros / margin.net * 100.0;
    return margin;
}

QString marginFigure(const Margin& margin) {
    if (!margin.percent)
        return {};
    const QString figure = QString::asprintf("%.1f %%", *margin.percent);
    return margin.lowerBound ? QStringLiteral("mind. ") + figure : figure;
}

QString marginText(const RecipeCost& cost, const Margin& margin, const SalePrice& sale) {
    // The checks run in this order, so a missing selling price is reported before a missing cost
    // or piece.
    if (!sale.isSet())
        return QStringLiteral("Wareneinsatz: kein Verkaufspreis");
    if (!margin.costed)
        return QStringLiteral("Wareneinsatz: Kosten nicht berechenbar");
    if (margin.piece < 0)
        return QStringLiteral("Wareneinsatz: keine Einwaage für ein Stück");
    if (!margin.percent)
        return QStringLiteral("Wareneinsatz: nicht berechenbar");
    const QString figure = QString::asprintf("%.1f %%", *margin.percent);
    return QStringLiteral("Wareneinsatz ") + (margin.lowerBound ? QStringLiteral("mindestens ") : QString()) +
           figure + QString::asprintf(" vom Nettopreis %.3f € (", margin.net) +
           cost.pieces[std::size_t(margin.piece)].name + QString::asprintf(", %.1f %% MwSt)", sale.vat);
}

} // namespace costing
