#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The log viewer's view of a device's history file: one row per day with its time span, count,
// smallest and largest whole value and first reason.
namespace sensors {
// Column order of a day row.
enum HistoryColumn : int {
    kDateColumn,
    kTimeColumn,
    kTypeColumn,
    kNameColumn,
    kValuesColumn,
    kReasonColumn,
    kAddressColumn,
    kHistoryColumnCount
};

// Longest line the history reading takes; a longer one ends the reading.
inline constexpr qsizetype kMaxHistoryLine = 1023;

QStringList historyHeaders();
// Relative width of each column, summing to 1.
double historyColumnShare(int column);

// Names (with ".dat") of the plain history files in the folder, sorted.
QStringList historyDevices(const QString& folder);

// One counted reading with the value as sent, for the chart.
struct HistoryReading {
    qint64 minute = 0; // minutes since the epoch, local time taken as UTC so days are 1440 minutes
    double value = 0;
};

struct History {
    // Day rows, newest date text first, each with kHistoryColumnCount texts.
    QList<QStringList> rows;
    // The readings the rows count whose date and time are real, oldest first.
    QList<HistoryReading> readings;
};

History historyOf(const QByteArray& utf8);
inline QList<QStringList> historyRows(const QByteArray& utf8) { return historyOf(utf8).rows; }
// Empty when the file cannot be read.
History readHistory(const QString& path);

// The limit a typed or stored text stands for ("," read as "."); an empty text is no limit.
std::optional<double> limitValue(const QString& text);
// The "%.1f" text a limit typed as `text` is stored as; empty stays empty (no limit).
QString limitText(const QString& text);
} // namespace sensors
