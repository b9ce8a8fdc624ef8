#pragma once
#include "sensors/HistoryTable.h"

#include <QList>
#include <optional>

// What a chart of many readings draws in each pixel column: the first, last, lowest and highest
// value that fall into it. Drawing these four keeps every spike of a year of readings on a few
// hundred columns.
namespace sensors {
struct EnvelopeColumn {
    int x = 0; // column index, 0 … width − 1
    double first = 0;
    double last = 0;
    double low = 0;
    double high = 0;
    int count = 0;
};

struct Limits {
    std::optional<double> lower;
    std::optional<double> upper;
    bool broken(double value) const { return (lower && value < *lower) || (upper && value > *upper); }
};

// Readings (oldest first) between the minutes `from` and `to` spread over `width` columns; only
// columns that hold a reading are listed, in order.
QList<EnvelopeColumn> envelope(const QList<HistoryReading>& readings, qint64 from, qint64 to, int width);
} // namespace sensors
