// History files as the log viewer reads them: every day row must be whole, the rows newest date
// text first, the counts must add up to at least the chart's readings, and the chart's columns
// must take every reading in range exactly once.
#include "FuzzSupport.h"
#include "sensors/HistoryTable.h"
#include "sensors/ReadingsEnvelope.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const sensors::History history = sensors::historyOf(bytesOf(data, size));
    qint64 counted = 0;
    QString previousDate;
    for (const QStringList& row : history.rows) {
        require(row.size() == sensors::kHistoryColumnCount, "a row with missing columns");
        require(!row[sensors::kDateColumn].isEmpty(), "a row without date");
        require(previousDate.isEmpty() || previousDate > row[sensors::kDateColumn], "rows out of order");
        previousDate = row[sensors::kDateColumn];
        // Times are free text and may hold anything; only the count at the end is certain.
        const QString& times = row[sensors::kTimeColumn];
        const qsizetype label = times.lastIndexOf(QStringLiteral(" Einträge: "));
        require(label >= 0 && times.left(label).contains(QStringLiteral(" - ")), "an odd time column");
        bool whole = false;
        const qint64 count = times.mid(label + 11).toLongLong(&whole);
        require(whole, "an odd count");
        require(count > 0, "a day without readings");
        counted += count;
    }
    require(counted >= history.readings.size(), "more chart readings than counted ones");
    for (qsizetype i = 1; i < history.readings.size(); ++i)
        require(history.readings[i - 1].minute <= history.readings[i].minute, "readings out of time order");

    if (!history.readings.isEmpty()) {
        const qint64 from = history.readings.first().minute;
        const qint64 to = history.readings.last().minute + 1;
        const auto columns = sensors::envelope(history.readings, from, to, 97);
        int taken = 0;
        int previousX = -1;
        for (const sensors::EnvelopeColumn& column : columns) {
            require(column.x > previousX && column.x < 97, "columns out of place");
            require(column.low <= column.first && column.first <= column.high, "first beyond the extremes");
            require(column.low <= column.last && column.last <= column.high, "last beyond the extremes");
            previousX = column.x;
            taken += column.count;
        }
        require(taken == history.readings.size(), "a reading lost or taken twice");
    }
    return 0;
}
