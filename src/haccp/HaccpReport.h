#pragma once
#include "sensors/HistoryTable.h"
#include "sensors/LimitTrace.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <optional>

// What the temperature report says about one device over a period: figures per day, every
// deviation from the limits in force, the share of the time within them, and the limit changes.
// Times are local times of Europe/Berlin, measured in real seconds across the summer-time change.
namespace haccp {
using sensors::LimitChange;
using sensors::LimitTrace;

struct DeviceLimits {
    std::optional<double> lower;
    std::optional<double> upper;
    bool switchedOff = false;
};

struct DayFigures {
    QDate day;
    int readings = 0;
    double lowest = 0;
    double highest = 0;
    double mean = 0;
    qint64 longestGapSecs = 0; // the day's real length when it has no reading
};

struct Deviation {
    QDateTime start;         // first reading beyond a limit
    QDateTime end;           // first reading back within; invalid while still open at the period's end
    qint64 durationSecs = 0; // up to the end, or up to the last reading of the period when open
    bool above = true;
    double extreme = 0;
    double limit = 0;
    QString reason;   // first reason typed during the deviation
    QString reasonBy; // the Mehlora user who typed it, empty when the line does not say
};

// Lines that could not be read, per day; an invalid date counts lines whose day is unknown.
using UnreadableLines = QMap<QDate, int>;

struct DeviceReport {
    QString device; // history file name with ".dat"
    DeviceLimits limitsAtStart;
    DeviceLimits limitsAtEnd;
    QList<LimitChange> changes; // within the period
    QList<DayFigures> days;     // every day of the period, oldest first
    QList<Deviation> deviations;
    int readings = 0;
    // Share of the time from the first to the last reading of the period spent within the limits;
    // nothing without two readings.
    std::optional<double> shareWithin;
    // History lines of the period's days, and trace lines of the device from the period's start on
    // (a later one may hide a change that the limits at the start are worked back through).
    UnreadableLines unreadableHistory;
    UnreadableLines unreadableTrace;
    // The readings for the chart, when asked for: local time counted as if it were UTC.
    QList<sensors::HistoryReading> chartReadings;
};

// The Berlin time zone all report times are in.
QTimeZone reportZone();
// The last full calendar month before `today`.
std::pair<QDate, QDate> defaultPeriod(const QDate& today);

// The limits a device had just before `moment`, found by undoing the later changes from the
// limits in force now.
DeviceLimits limitsAt(const DeviceLimits& now, const QList<LimitChange>& changes, const QString& device,
                      const QDateTime& moment);

// The limits over the report's period: those at its start (no time), then those after each change.
QList<std::pair<QDateTime, DeviceLimits>> limitSteps(const DeviceReport& report);

// The report of one device from its history bytes; readings count by the date they carry. A line
// that cannot be read counts on its own date or, without one, on the date of the line before it.
DeviceReport deviceReport(const QString& device, const QByteArray& history, const DeviceLimits& now,
                          const LimitTrace& trace, const QDate& from, const QDate& to,
                          bool withChartReadings = false);

// Trace lines that name no device, from the period's start on.
UnreadableLines unreadableWithoutDevice(const LimitTrace& trace, const QDate& from);

// "1:05 h" or "25:00 h".
QString durationText(qint64 secs);
} // namespace haccp
