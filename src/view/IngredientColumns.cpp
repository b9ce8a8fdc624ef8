/*
 * Assembles the optional ingredient columns from the scaled weights. The percentage column comes
 * first when it is switched on. The per-batch column follows when the dough needs more than one
 * mixer batch, and that case also fills the message line.
 */
#include "view/IngredientColumns.h"

#include "view/BakersPercent.h"
#include "view/MixerBatches.h"

namespace ingredientcolumns {

Extras extras(const std::vector<Rezeptur>& ingredients, const scaling::Scaled& scaled, const Choice& choice) {
    Extras result;
    if (choice.percent) {
        bakerspercent::Shares shares = bakerspercent::shares(ingredients, scaled.kilograms, scaled.totalKg);
        result.columns.append({shares.header, std::move(shares.cells), shares.doughYield});
        result.doughYieldRow = shares.hasFlour;
    }
    // No column and no message appear for a mixer of 0 or for a dough that fits one batch.
    if (const auto batches = mixerbatches::split(scaled.totalKg, choice.mixerKg)) {
        result.columns.append({mixerbatches::kHeader,
                               mixerbatches::perBatchCells(ingredients, scaled.kilograms, *batches),
                               {}});
        result.message = mixerbatches::messageLine(scaled.totalKg, *batches);
    }
    return result;
}

} // namespace ingredientcolumns
