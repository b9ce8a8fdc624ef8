#pragma once
#include "haccp/LimitTrace.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

// What the temperature report says about one device over a period: figures per day, every
// deviation from the limits in force, the share of the time within them, and the limit changes.
// Times are local times of Europe/Berlin, measured in real seconds across the summer-time change.
namespace haccp {

struct DeviceLimits {
    std::optional<double> lower;
    std::optional<double> upper;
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
    QString reason; // first reason typed during the deviation
};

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

// The report of one device from its history bytes; readings count by the date they carry.
DeviceReport deviceReport(const QString& device, const QByteArray& history, const DeviceLimits& now,
                          const QList<LimitChange>& allChanges, const QDate& from, const QDate& to);

// "1:05 h" or "25:00 h".
QString durationText(qint64 secs);
} // namespace haccp
