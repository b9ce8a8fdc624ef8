/*
 * Builds the printed cost list of a workspace. rows() collects, for each recipe the chooser lists,
 * its raw-material cost from the cost walk, its selling price and its margin. mark, figure, legend
 * and closingLines turn these into texts. pages() measures the figure columns, gives the rest of
 * the line to the names, and lays out each row through a printpage::ListPages, ending with the
 * closing lines.
 */
#include "costing/CostList.h"

#include "recipes/Catalogue.h"

namespace costing::costlist {

using printpage::columnsFor;
using printpage::widthFor;
using printpage::wrap;

std::vector<Row> rows(const Catalogue& catalogue, CostWalk& walk, const PriceFile& prices) {
    std::vector<Row> result;
    const std::vector<std::pair<QString, int>> entries = chooserEntries(catalogue);
    // The walk is prepared with every listed recipe index before any ofRecipe call.
    walk.prepare(indicesOf(entries));
    for (const auto& [name, index] : entries) {
        Row row{name, walk.ofRecipe(index, false), {}, {}};
        // Prices are looked up by recipe name; without one, the row keeps its default, unset sale
        // price.
        if (const SalePrice* sale = prices.sale(name))
            row.sale = *sale;
        row.margin = marginOf(row.cost, row.sale);
        result.push_back(std::move(row));
    }
    return result;
}

QString title(const QString& workspace, const QDate& date) {
    return QStringLiteral("Kostenliste ") + workspace + u' ' + date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString mark(const RecipeCost& cost) {
    // Problems or a missing per-kg figure give "!", which wins over "*" for unpriced ingredients;
    // a complete cost gives an empty mark.
    if (!cost.problems.isEmpty() || !cost.eurosPerKg)
        return QStringLiteral("!");
    if (!cost.withoutPrice.isEmpty())
        return QStringLiteral("*");
    return {};
}

QString figure(std::optional<double> euros, bool lowerBound) {
    if (!euros)
        return QStringLiteral("–");
    // Three decimals: 0.5 gives "0.500 €", or "mind. 0.500 €" as a lower bound; a missing value
    // gives the dash whatever lowerBound says.
    const QString text = QString::asprintf("%.3f €", *euros);
    return lowerBound ? QStringLiteral("mind. ") + text : text;
}

QStringList legend() {
    return {
        QStringLiteral("Rohstoffkosten nach den Preisen des genannten Tages. * = ein Rohstoff ohne Preis: "
                       "die Kosten sind Mindestwerte (mind.); ! = Rezept nicht vollständig gelesen "
                       "(Grundrezept fehlt oder Rezepte im Kreis). Stück mit Zugabe, wie abgewogen. "
                       "Wareneinsatz = Rohstoffkosten eines Stücks in Prozent des Nettopreises.")};
}

// Names and problem lines are gathered in first-seen order, each kept once however many rows share
// it. fileLines come first, then one line for all unpriced names, then the problems.
QStringList closingLines(const std::vector<Row>& rows, const QStringList& fileLines) {
    QStringList without;
    QStringList problems;
    for (const Row& row : rows) {
        for (const QString& name : row.cost.withoutPrice)
            if (!without.contains(name))
                without.append(name);
        for (const QString& line : row.cost.problems)
            if (!problems.contains(line))
                problems.append(line);
    }
    QStringList lines = fileLines;
    if (!without.isEmpty())
        lines.append(withoutPriceLine(without));
    lines.append(problems);
    return lines;
}

QList<printpage::Items> pages(const std::vector<Row>& rows, const QString& title, const QStringList& closing,
                              const printpage::Paper& paper) {
    printpage::ListPages list(paper);
    const int mm = list.mm;
    const printpage::Font headFont = list.headFont;
    const printpage::Font bodyFont = list.bodyFont;
    const int lineHeight = list.lineHeight;
    const int left = list.left;
    const int right = list.right;
    const int markWidth = 5 * mm;
    const int gap = 3 * mm;

    // Figure columns take the width their longest text needs, caption included; names give way.
    const auto widthOf = [&](const QString& caption, const auto& texts) {
        // Captions are measured in the head font with the factor 0.65 and texts in the body font;
        // the widest decides.
        int width = widthFor(int(caption.size()), headFont.heightPx, 0.65);
        for (const QString& text : texts)
            width = qMax(width, widthFor(int(text.size()), bodyFont.heightPx));
        return width;
    };
    const QString kgCaption = QStringLiteral("je kg Teig");
    const QString pieceCaption = QStringLiteral("je Stück");
    const QString saleCaption = QStringLiteral("Verkaufspreis");
    const QString marginCaption = QStringLiteral("Wareneinsatz");
    QStringList kgTexts;
    QStringList pieceTexts;
    QStringList saleTexts;
    QStringList marginTexts;
    for (const Row& row : rows) {
        // An incomplete cost marks every figure of the row as a lower bound.
        const bool lower = !row.cost.complete();
        kgTexts.append(figure(row.cost.eurosPerKg, lower));
        for (const PieceCost& piece : row.cost.pieces)
            pieceTexts.append(figure(piece.euros, lower));
        if (row.sale.isSet())
            saleTexts.append(QString::asprintf("%.2f €", row.sale.gross));
        marginTexts.append(marginFigure(row.margin));
    }
    const int kgWidth = widthOf(kgCaption, kgTexts);
    const int pieceWidth = widthOf(pieceCaption, pieceTexts);
    const int saleWidth = widthOf(saleCaption, saleTexts);
    const int marginWidth = widthOf(marginCaption, marginTexts);
    const int nameX = left + markWidth;
    // The names get what the mark column, four figure columns and five gaps leave, but never less
    // than 30 mm.
    const int names = qMax(30 * mm, right - nameX - kgWidth - pieceWidth - saleWidth - marginWidth - 5 * gap);
    // Split 11 to 9: 100 mm of names give 55 mm to the recipe name and 45 mm to the piece names.
    const int recipeWidth = names * 11 / 20;
    const int kgX = nameX + recipeWidth + gap;
    const int pieceNameX = kgX + kgWidth + gap;
    const int pieceNameWidth = names - recipeWidth;
    const int pieceX = pieceNameX + pieceNameWidth + gap;
    const int saleX = pieceX + pieceWidth + gap;
    const int marginX = saleX + saleWidth + gap;
    // Character counts used to wrap each name column to its width.
    const int recipeColumns = columnsFor(recipeWidth, bodyFont.heightPx);
    const int pieceColumns = columnsFor(pieceNameWidth, bodyFont.heightPx);

    list.begin(title,
               {{nameX, QStringLiteral("Rezept")},
                {kgX, kgCaption},
                {pieceNameX, QStringLiteral("Stück (mit Zugabe)")},
                {pieceX, pieceCaption},
                {saleX, saleCaption},
                {marginX, marginCaption}},
               legend());
    // A reference to the list's position, so whatever begin and room do to it is seen here, and
    // each y += moves the list on.
    int& y = list.y;
    if (rows.empty())
        list.add(nameX, y, QStringLiteral("Keine Rezepte in diesem Arbeitsbereich"));
    for (const Row& row : rows) {
        const bool lower = !row.cost.complete();
        const QStringList recipeLines = wrap(row.recipe, recipeColumns);
        std::vector<QStringList> pieceLines;
        int pieceCount = 0;
        for (const PieceCost& piece : row.cost.pieces) {
            pieceLines.push_back(
                wrap(piece.name + QString::asprintf(" (%.1f g)", piece.grams), pieceColumns));
            pieceCount += int(pieceLines.back().size());
        }
        // A recipe wrapped to 2 lines whose pieces take 3 lines in all gets 3 lines plus 1 mm; a
        // recipe with no pieces still gets one line.
        const int height = qMax(int(recipeLines.size()), qMax(1, pieceCount)) * lineHeight + mm;
        // The whole row's height is asked for before any of its text is added.
        list.room(height);
        const QString rowMark = mark(row.cost);
        if (!rowMark.isEmpty())
            list.add(left + mm, y, rowMark);
        for (qsizetype i = 0; i < recipeLines.size(); ++i)
            list.add(nameX, y + int(i) * lineHeight, recipeLines[i]);
        list.add(kgX, y, figure(row.cost.eurosPerKg, lower));
        // The selling price and the Wareneinsatz beside the piece they are for.
        int saleY = y;
        int pieceY = y;
        for (std::size_t p = 0; p < row.cost.pieces.size(); ++p) {
            // Sale price and margin go on the first line of the piece the margin was computed for;
            // without such a piece they stay on the row's first line.
            if (int(p) == row.margin.piece)
                saleY = pieceY;
            // Each piece's figure stands on its first name line; the wrapped name then moves
            // pieceY down.
            list.add(pieceX, pieceY, figure(row.cost.pieces[p].euros, lower));
            for (const QString& line : pieceLines[p]) {
                list.add(pieceNameX, pieceY, line);
                pieceY += lineHeight;
            }
        }
        if (row.sale.isSet())
            list.add(saleX, saleY, QString::asprintf("%.2f €", row.sale.gross));
        const QString marginText = marginFigure(row.margin);
        if (!marginText.isEmpty())
            list.add(marginX, saleY, marginText);
        y += height;
    }
    if (!closing.isEmpty()) {
        // One empty line separates the closing lines from the last row.
        y += lineHeight;
        for (const QString& text : closing)
            for (const QString& line : wrap(text, columnsFor(right - left, bodyFont.heightPx))) {
                // Room is asked for each wrapped line separately, not for the whole closing block.
                list.room(lineHeight);
                list.add(left, y, line);
                y += lineHeight;
            }
    }
    return list.finish();
}

} // namespace costing::costlist
