#pragma once
#include "recipes/RecipeRecords.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A dough larger than the mixer, split into the fewest equal batches that fit it.
namespace mixerbatches {

inline const QString kHeader = QStringLiteral("je Kessel");

struct Batches {
    qint64 count = 1;
    float perBatchKg = 0.0f;
};

// Nothing while the dough fits one batch or there is no capacity (0). Weights are compared in whole
// grams, as the view shows them, so a dough of exactly the capacity stays one batch.
std::optional<Batches> split(float totalKg, double capacityKg);

// "%.3f kg" of every ingredient line's weight per batch; empty for a line without weight text.
QStringList perBatchCells(const std::vector<Rezeptur>& ingredients, const std::vector<float>& kilograms,
                          const Batches& batches);

// "250.000 kg = 3 Kessel zu je 83.333 kg"
QString messageLine(float totalKg, const Batches& batches);

// The capacity from its stored or typed text ("," or "." as decimal point); 0 for anything that is
// no usable capacity.
double capacityOf(const QString& text);
// The text a capacity is stored as.
QString capacityText(double capacityKg);

} // namespace mixerbatches
