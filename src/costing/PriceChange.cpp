/*
 * Compares what each recipe costs with the current prices against what it would cost once new
 * price records are added, and formats such differences as cent and percent texts. previewOf
 * copies the prices, adds the new records to the copy, prices every chooser entry with one
 * CostWalk, switches that walk to the copy and prices the entries again. Only recipes whose
 * euros-per-kilogram figure moved become rows.
 */
#include "costing/PriceChange.h"

#include "recipes/Catalogue.h"

#include <cmath>

namespace costing {

QString centText(double euros) {
    // Rounds to tenths of a cent: 0.01234 € gives 12.34, rounded 12, divided by 10 is 1.2 ct. A
    // change under 0.05 ct rounds to zero and shows as "±0.0 ct".
    const double cents = std::round(euros * 1000.0) / 10.0;
    if (cents == 0)
        return QStringLiteral("±0.0 ct");
    return (cents > 0 ? QStringLiteral("+") : QStringLiteral("−")) +
           QString::asprintf("%.1f ct", std::fabs(cents));
}

QString percentText(double before, double after) {
    // The negated test also catches zero and NaN, so the division below never divides by zero.
    if (!(before > 0))
        return {};
    const double percent = (after - before) / before * 100.0;
    return (percent >= 0 ? QStringLiteral("+") : QStringLiteral("−")) +
           QString::asprintf("%.1f %%", std::fabs(percent));
}

PriceChange previewOf(const Catalogue& catalogue, const PriceFile& prices,
                      const std::vector<PriceRecord>& added, const QDate& date) {
    PriceFile changed = prices;
    for (const PriceRecord& record : added)
        changed.add(record);
    PriceChange result;
    result.date = date;
    // One walk: the recipes are read once and priced twice.
    CostWalk walk(catalogue, prices, date);
    const std::vector<std::pair<QString, int>> entries = chooserEntries(catalogue);
    walk.prepare(indicesOf(entries));
    std::vector<RecipeCost> before;
    before.reserve(entries.size());
    for (const auto& [name, index] : entries)
        before.push_back(walk.ofRecipe(index, false));
    walk.usePrices(changed);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RecipeCost after = walk.ofRecipe(entries[i].second, false);
        const RecipeCost& was = before[i];
        // A recipe without a per-kilogram figure on either side is left out, as is one whose
        // figure moved by less than 1e-9.
        if (!after.eurosPerKg || !was.eurosPerKg || std::fabs(*after.eurosPerKg - *was.eurosPerKg) < 1e-9)
            continue;
        ++result.recipes;
        if (after.pieces.empty())
            result.rows.push_back({entries[i].first, QString(), *was.eurosPerKg, *after.eurosPerKg,
                                   !was.complete(), !after.complete()});
        // Pieces are paired by position between the before and after costs.
        for (std::size_t p = 0; p < after.pieces.size(); ++p)
            result.rows.push_back({entries[i].first, after.pieces[p].name, was.pieces[p].euros,
                                   after.pieces[p].euros, !was.complete(), !after.complete()});
    }
    return result;
}

} // namespace costing
