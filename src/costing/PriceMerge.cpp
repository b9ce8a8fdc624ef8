/*
 * Builds a new price file from two copies. Every record of either side is added, and add drops
 * exact repeats. Each raw material with differing prices for the same day on the two sides gets a
 * line. For each recipe, the selling price with the later change stamp stands.
 */
#include "costing/PriceMerge.h"

#include <algorithm>

namespace costing {

namespace {
// Compares whole records, including the saving time and the user.
bool holds(const std::vector<PriceRecord>& records, const PriceRecord& record) {
    return std::find(records.begin(), records.end(), record) != records.end();
}
} // namespace

bool sameContent(const PriceFile& a, const PriceFile& b) {
    // Both files are written with one fixed stamp, so only their contents can differ.
    const QString anyStamp = QStringLiteral("00000000000000");
    return a.bytes(anyStamp) == b.bytes(anyStamp);
}

MergedPrices merge(const PriceFile& computer, const PriceFile& backup) {
    MergedPrices merged;
    for (const PriceFile* side : {&computer, &backup})
        for (const QString& material : side->materials())
            for (const PriceRecord& record : side->history(material))
                merged.file.add(record);
    // Two prices for one day entered apart: the one saved last holds, and a person should know.
    for (const QString& material : computer.materials()) {
        const std::vector<PriceRecord> mine = computer.history(material);
        const std::vector<PriceRecord> theirs = backup.history(material);
        bool clash = false;
        // A clash needs two records of the same day that are each missing from the other side and
        // differ in price, pack or unit weight. Only raw materials of the computer side are
        // checked.
        for (const PriceRecord& a : mine)
            for (const PriceRecord& b : theirs)
                clash = clash || (a.validFrom == b.validFrom && !holds(theirs, a) && !holds(mine, b) &&
                                  (a.price != b.price || a.pack != b.pack || a.unitKg != b.unitKg));
        if (clash)
            merged.lines.append(QStringLiteral("Preise von ") + material +
                                QStringLiteral(" für denselben Tag auf beiden Seiten eingegeben: der zuletzt "
                                               "gespeicherte gilt, beide stehen in der Preisgeschichte"));
    }
    for (const SalePrice& sale : computer.sales()) {
        const SalePrice* other = backup.sale(sale.recipe);
        // Stamps in the form "yyyyMMddHHmmss" compare as text in time order. On equal stamps, the
        // computer's price stays.
        merged.file.setSale(other && other->changed > sale.changed ? *other : sale);
    }
    for (const SalePrice& sale : backup.sales())
        if (!computer.sale(sale.recipe))
            merged.file.setSale(sale);
    return merged;
}

} // namespace costing
