/*
 * Sorts readings into pixel columns by their minute; for each column it keeps the first, last,
 * lowest and highest value and a count, so a chart can show every spike in a few columns.
 */
#include "sensors/ReadingsEnvelope.h"

#include <algorithm>

namespace sensors {
QList<EnvelopeColumn> envelope(const QList<HistoryReading>& readings, qint64 from, qint64 to, int width) {
    QList<EnvelopeColumn> columns;
    if (width <= 0 || to <= from)
        return columns;
    const double span = double(to - from);
    for (const HistoryReading& reading : readings) {
        if (reading.minute < from || reading.minute > to)
            continue;
        // The minute's share of the span picks the column. With from 0, to 1440 and width 480,
        // minute 725 gives 241.67, so column 241. Minute 1440 gives 480, which is clamped to 479.
        const int x = std::min(width - 1, int(double(reading.minute - from) / span * width));
        // Readings must come oldest first: a reading that falls into an earlier column than the
        // last one starts a new entry instead of joining it.
        if (columns.isEmpty() || columns.last().x != x) {
            columns.append({x, reading.value, reading.value, reading.value, reading.value, 1});
            continue;
        }
        EnvelopeColumn& column = columns.last();
        column.last = reading.value;
        column.low = std::min(column.low, reading.value);
        column.high = std::max(column.high, reading.value);
        ++column.count;
    }
    return columns;
}
} // namespace sensors
