#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// Day rows, newest date text first, each with kHistoryColumnCount texts.
QList<QStringList> historyRows(const QByteArray& utf8);
// Empty when the file cannot be read.
QList<QStringList> readHistoryRows(const QString& path);

// The "%.1f" text a limit typed as `text` is stored as; empty stays empty (no limit).
QString limitText(const QString& text);
} // namespace sensors
