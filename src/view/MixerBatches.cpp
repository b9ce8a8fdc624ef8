/*
 * Splits a dough into mixer batches and formats their weights. The total and the capacity are
 * compared in whole grams, the batch count is rounded up, and every batch gets an equal share of
 * the total.
 */
#include "view/MixerBatches.h"

#include "platform/Numbers.h"
#include "view/Scaling.h"

#include <cmath>

namespace mixerbatches {

std::optional<Batches> split(float totalKg, double capacityKg) {
    if (!std::isfinite(totalKg) || !std::isfinite(capacityKg))
        return std::nullopt;
    // Rounding to grams keeps float noise at exactly the capacity from making a second batch.
    const qint64 total = std::llround(double(totalKg) * 1000.0);
    const qint64 capacity = std::llround(capacityKg * 1000.0);
    if (capacity <= 0 || total <= capacity)
        return std::nullopt;
    Batches batches;
    // This is ceiling division: 250000 g in a 120000 g mixer gives (250000 + 119999) / 120000 = 3
    // batches of 83.333 kg each.
    batches.count = (total + capacity - 1) / capacity;
    batches.perBatchKg = totalKg / float(batches.count);
    return batches;
}

QStringList perBatchCells(const std::vector<Rezeptur>& ingredients, const std::vector<float>& kilograms,
                          const Batches& batches) {
    QStringList cells;
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        const bool hasWeight = !ingredients[i].weightText.isEmpty() && i < kilograms.size();
        // Each line is divided by the count, so the cells of one line add up to that line's
        // weight.
        cells.append(hasWeight ? scaling::kgText(kilograms[i] / float(batches.count)) : QString());
    }
    return cells;
}

QString messageLine(float totalKg, const Batches& batches) {
    return QString::asprintf("%.3f kg = %lld Kessel zu je %.3f kg", double(totalKg),
                             static_cast<long long>(batches.count), double(batches.perBatchKg));
}

double capacityOf(const QString& text) {
    QString number = text.trimmed();
    // The comma is turned into a point before reading, so "12,5" and "12.5" give the same value.
    number.replace(u',', u'.');
    const double capacity = numbers::readDecimal(number);
    // No mixer holds more than the largest dough the view scales to.
    return std::isfinite(capacity) && capacity > 0.0 && capacity <= scaling::kMaxAmountKg ? capacity : 0.0;
}

QString capacityText(double capacityKg) { return QString::asprintf("%.3f", capacityKg); }

} // namespace mixerbatches
