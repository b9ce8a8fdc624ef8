/*
 * Builds the report of one device over a period from the raw bytes of its history file and the
 * limit trace. deviceReport first lays out each Berlin midnight in real seconds and works the
 * limits at the period's start and end back from the current ones. It then walks the history line
 * by line into Reading values, and makes two passes over them: one for the per-day figures, and
 * one for the deviations and the share of time within the limits, replaying the period's limit
 * changes as the readings pass them. Readings hold views into `history`, so they live only as long
 * as the call.
 */
#include "haccp/HaccpReport.h"

#include "platform/Numbers.h"
#include "sensors/Fields.h"
#include "sensors/HistoryTable.h"
#include "sensors/SensorKeys.h"

#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <array>

namespace haccp {
namespace {
// One readable history line of the period; `reason` and `reasonBy` view the bytes passed to
// deviceReport and become strings only when a deviation takes them.
struct Reading {
    qint64 at = 0; // seconds since the epoch
    double value = 0;
    // Index into the period's days, 0 for `from`; lines outside the period never get this far, so
    // it is never negative.
    int day = 0; // index of the period day it carries
    QByteArrayView reason;
    QByteArrayView reasonBy;
};

// The number formed by the two decimal digits at `at` and `at + 1`, or -1 when either is not a
// digit; no bound is tested here, so callers check the length first.
int twoDigits(QByteArrayView text, int at) {
    const char a = text[at], b = text[at + 1];
    return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
}

// Reads "dd.MM.yyyy" with the year as two digit pairs, the first times 100 plus the second. A
// wrong shape gives an invalid date, and QDate gives one too for an impossible day such as the
// 31st of a 30-day month.
QDate dateOf(QByteArrayView text) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.')
        return {};
    const int day = twoDigits(text, 0), month = twoDigits(text, 3);
    const int high = twoDigits(text, 6), low = twoDigits(text, 8);
    if (day < 0 || month < 0 || high < 0 || low < 0)
        return {};
    return QDate(high * 100 + low, month, day);
}

// Accepts only "HH:MM" with hours 0 to 23 and minutes 0 to 59; a seconds part or a one-digit hour
// makes the line unreadable.
std::optional<QTime> timeOf(QByteArrayView text) {
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    const int hour = twoDigits(text, 0), minute = twoDigits(text, 3);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

// Midnight of `day` in the report zone as epoch seconds; two consecutive values differ by 86400
// except across a clock change.
qint64 startOf(const QDate& day) { return QDateTime(day, QTime(0, 0), reportZone()).toSecsSinceEpoch(); }

// Compared as single-precision floats, as the alarms compare them.
bool beyond(const DeviceLimits& limits, double reading, bool& above) {
    // Example: with MAX 7.0, a reading of 7.0000001 rounds to the float 7.0 and is not above.
    // `above` is set only for the upper side, so the caller learns the side from it, and a limit
    // that is not set is never crossed.
    const float value = static_cast<float>(reading);
    above = limits.upper && value > static_cast<float>(*limits.upper);
    return above || (limits.lower && value < static_cast<float>(*limits.lower));
}

// Sets one limit from the old or the new text of a change: the old text undoes the change, the new
// one replays it. A `what` that is none of the three leaves the limits as they were.
void apply(DeviceLimits& limits, const LimitChange& change, bool newValue) {
    const QString& text = newValue ? change.newValue : change.oldValue;
    if (change.what == sensors::kWhatMin)
        limits.lower = sensors::limitValue(text);
    else if (change.what == sensors::kWhatMax)
        limits.upper = sensors::limitValue(text);
    else if (change.what == sensors::kWhatSwitchedOff)
        limits.switchedOff = text == QStringLiteral("1");
}
} // namespace

// Built on the first call and returned by copy after that.
QTimeZone reportZone() {
    static const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    return zone;
}

// The month before the month of `today`: any day in March gives the first of February and, one day
// before the first of March, February's last day, the 28th or 29th.
std::pair<QDate, QDate> defaultPeriod(const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    return {first.addMonths(-1), first.addDays(-1)};
}

// Walks the changes from the last one back, so `changes` must be in time order. Each change of
// `device` at or after `moment` is undone by restoring its old value, which leaves the limits in
// force just before `moment`, so a change made exactly at `moment` is undone too.
DeviceLimits limitsAt(const DeviceLimits& now, const QList<LimitChange>& changes, const QString& device,
                      const QDateTime& moment) {
    DeviceLimits limits = now;
    for (auto change = changes.crbegin(); change != changes.crend(); ++change)
        if (change->device == device && change->when >= moment)
            apply(limits, *change, false);
    return limits;
}

// The first step has an invalid time, standing for the period's start; each later step replays one
// change's new value on the limits before it, so there is one step more than there are changes.
QList<std::pair<QDateTime, DeviceLimits>> limitSteps(const DeviceReport& report) {
    QList<std::pair<QDateTime, DeviceLimits>> steps{{QDateTime(), report.limitsAtStart}};
    DeviceLimits limits = report.limitsAtStart;
    for (const LimitChange& change : report.changes) {
        apply(limits, change, true);
        steps.append({change.when, limits});
    }
    return steps;
}

DeviceReport deviceReport(const QString& device, const QByteArray& history, const DeviceLimits& now,
                          const LimitTrace& trace, const QDate& from, const QDate& to,
                          bool withChartReadings) {
    DeviceReport report;
    report.device = device;
    // Both ends count, so `from` equal to `to` gives one day; `to` before `from` gives a report
    // with no days.
    const int dayCount = int(from.daysTo(to)) + 1;
    if (dayCount <= 0)
        return report;
    QList<qint64> dayStarts;
    // One start more than there are days: the last one is the midnight after `to`, so day i runs
    // from dayStarts[i] to dayStarts[i + 1] and keeps its real length on a day of 23 or 25 hours.
    dayStarts.reserve(dayCount + 1);
    for (int i = 0; i <= dayCount; ++i)
        dayStarts.append(startOf(from.addDays(i)));
    const QDateTime periodStart = QDateTime::fromSecsSinceEpoch(dayStarts.first(), reportZone());
    const QDateTime periodEnd = QDateTime::fromSecsSinceEpoch(dayStarts.last(), reportZone());
    // Both sets of limits are those just before a midnight; the changes listed are those in the
    // half-open span from the first midnight to the last.
    report.limitsAtStart = limitsAt(now, trace.changes, device, periodStart);
    report.limitsAtEnd = limitsAt(now, trace.changes, device, periodEnd);
    for (const LimitChange& change : trace.changes)
        if (change.device == device && change.when >= periodStart && change.when < periodEnd)
            report.changes.append(change);
    // Trace lines have only a lower bound on their day; a line with no readable day counts under
    // the invalid date.
    for (const sensors::UnreadableTraceLine& line : trace.unreadable)
        if (line.device == device && (!line.day.isValid() || line.day >= from))
            ++report.unreadableTrace[line.day];

    // The readings of the period in file order. A day holds a few hundred lines: its date is read once.
    QList<Reading> readings;
    // About as many lines as the file holds lines of 50 bytes, at the most.
    readings.reserve(history.size() / 50);
    if (withChartReadings)
        report.chartReadings.reserve(history.size() / 50);
    // Holds the date text of the previous line, so a line whose bytes before the first '#' are the
    // same reuses lastDay and lastDate. lastDay is -1 for a date outside the period and -2 for
    // text that is no date.
    QByteArrayView lastDateText;
    int lastDay = -1;
    QDate lastDate;         // of the last line with a readable date
    int undatedAtStart = 0; // unreadable lines before the first readable date
    qint64 previousAt = 0;
    // The minute of `from`'s midnight taken as UTC, so the chart's axis counts local wall time
    // with no jump at a clock change.
    const qint64 firstMinute = QDateTime(from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() / 60;
    // Counts an unreadable line on `date`, the last readable date seen; before there is one, the
    // line waits in undatedAtStart.
    const auto unreadable = [&](const QDate& date) {
        if (!date.isValid())
            ++undatedAtStart;
        else if (date >= from && date <= to)
            ++report.unreadableHistory[date];
    };
    // A UTF-8 byte order mark at the start is skipped so the first date still reads.
    qsizetype pos = history.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < history.size()) {
        // A last line without '\n' runs to the end of the bytes; pos then passes the size and the
        // loop ends.
        qsizetype end = history.indexOf('\n', pos);
        if (end < 0)
            end = history.size();
        QByteArrayView line(history.constData() + pos, end - pos);
        pos = end + 1;
        // Drops the '\r' of a "\r\n" line end before the fields are split.
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype firstHash = line.indexOf('#');
        // A line with no '#' is taken whole as its date text, so it reads as no date unless it is
        // a bare date.
        const QByteArrayView dateText = firstHash < 0 ? line : line.first(firstHash);
        if (dateText != lastDateText) {
            lastDateText = dateText;
            const QDate date = dateOf(dateText);
            if (date.isValid()) {
                if (!lastDate.isValid() && undatedAtStart > 0) {
                    // Lines before the first readable date belong to its day.
                    if (date >= from && date <= to)
                        report.unreadableHistory[date] += undatedAtStart;
                    // When the first date lies outside the period, the waiting lines are dropped
                    // rather than counted.
                    undatedAtStart = 0;
                }
                lastDate = date;
                // The day before `from` gives -1 and the day after `to` gives dayCount; both are
                // marked as outside.
                lastDay = int(from.daysTo(date));
                if (lastDay < 0 || lastDay >= dayCount)
                    lastDay = -1; // outside the period
            } else {
                // The -2 state holds for every following line with the same date text.
                lastDay = -2; // no date of its own
            }
        }
        if (lastDay == -1)
            continue;
        if (lastDay == -2) {
            // Blank lines, such as the one after a final line end, count as nothing.
            if (!line.trimmed().isEmpty())
                unreadable(lastDate);
            continue;
        }
        // A line of the period whose time or value does not read counts as unreadable on its own
        // date.
        const std::array<QByteArrayView, 8> fields = sensors::historyFields(line);
        const std::optional<QTime> time = timeOf(fields[1]);
        const std::optional<double> value = numbers::readNumber(fields[7]);
        if (!time || !value) {
            unreadable(lastDate);
            continue;
        }
        const qint64 dayStart = dayStarts[lastDay];
        // On an ordinary day the second of a reading is midnight plus its wall time, with no zone
        // lookup per line.
        qint64 at = dayStart + time->msecsSinceStartOfDay() / 1000;
        // Only a day of 23 or 25 hours goes through the zone.
        if (dayStarts[lastDay + 1] - dayStart != 86400) {
            at = QDateTime(from.addDays(lastDay), *time, reportZone()).toSecsSinceEpoch();
            // The hour that comes twice in autumn: its first round, unless the time did not go
            // forward from the reading before, which makes it the second.
            const auto wallTime = [](qint64 secs) {
                return QDateTime::fromSecsSinceEpoch(secs, reportZone()).time();
            };
            // If the same wall time shows an hour earlier, the zone placed the reading in the
            // second round of the doubled hour, so it moves to the first.
            if (wallTime(at - 3600) == *time)
                at -= 3600;
            // Example: 02:20 read after 02:50 of the first round would go back in time, so it
            // moves an hour later into the second round; the reading before must be of the same
            // day.
            if (wallTime(at + 3600) == *time && at <= previousAt && !readings.isEmpty() &&
                readings.last().day == lastDay)
                at += 3600;
        }
        previousAt = at;
        readings.append({at, *value, lastDay, fields[2], fields[3]});
        // Chart minute: the third day (lastDay 2) at 06:30 gives firstMinute + 2880 + 390.
        if (withChartReadings)
            report.chartReadings.append(
                {firstMinute + qint64(lastDay) * 1440 + time->msecsSinceStartOfDay() / 60000, *value});
    }
    if (undatedAtStart > 0)
        report.unreadableHistory[QDate()] += undatedAtStart;
    // A clock set back must not fold the chart.
    const auto earlier = [](const sensors::HistoryReading& a, const sensors::HistoryReading& b) {
        return a.minute < b.minute;
    };
    // Sorted only when needed; the stable sort keeps file order among readings of the same minute,
    // such as those of the doubled autumn hour.
    if (!std::is_sorted(report.chartReadings.begin(), report.chartReadings.end(), earlier))
        std::stable_sort(report.chartReadings.begin(), report.chartReadings.end(), earlier);
    report.readings = int(readings.size());

    // Per day.
    report.days.resize(dayCount);
    for (int i = 0; i < dayCount; ++i) {
        report.days[i].day = from.addDays(i);
        // A day with no reading keeps its real length as its longest gap.
        report.days[i].longestGapSecs = dayStarts[i + 1] - dayStarts[i];
    }
    QList<double> sums(dayCount, 0.0);
    QList<qint64> lastAt(dayCount, 0);
    for (const Reading& reading : readings) {
        DayFigures& day = report.days[reading.day];
        // The gap runs from the day's midnight for its first reading, and otherwise from the day's
        // previous reading in file order.
        const qint64 sinceLast =
            reading.at - (day.readings == 0 ? dayStarts[reading.day] : lastAt[reading.day]);
        if (day.readings == 0) {
            day.lowest = day.highest = reading.value;
            day.longestGapSecs = sinceLast;
        } else {
            day.lowest = std::min(day.lowest, reading.value);
            day.highest = std::max(day.highest, reading.value);
            day.longestGapSecs = std::max(day.longestGapSecs, sinceLast);
        }
        ++day.readings;
        sums[reading.day] += reading.value;
        lastAt[reading.day] = reading.at;
    }
    for (int i = 0; i < dayCount; ++i)
        if (DayFigures& day = report.days[i]; day.readings > 0) {
            day.mean = sums[i] / day.readings;
            // The stretch from the last reading to the next midnight counts too: a single reading
            // at 06:00 on a 24-hour day gives a longest gap of 18 hours.
            day.longestGapSecs = std::max(day.longestGapSecs, dayStarts[i + 1] - lastAt[i]);
        }

    // Deviations and the time within the limits, with the limits in force at each reading.
    DeviceLimits limits = report.limitsAtStart;
    qsizetype nextChange = 0;
    std::optional<Deviation> open;
    qint64 within = 0, covered = 0;
    bool previousWithin = false;
    // Ends the open deviation at `at`; the duration is in real seconds, so a deviation across the
    // autumn change counts the extra hour.
    const auto close = [&](qint64 at) {
        open->end = QDateTime::fromSecsSinceEpoch(at, reportZone());
        open->durationSecs = at - open->start.toSecsSinceEpoch();
        report.deviations.append(*open);
        open.reset();
    };
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const Reading& reading = readings[i];
        // Applies, in list order, every change made at or before this reading, so each reading is
        // judged by the limits in force then.
        while (nextChange < report.changes.size() &&
               report.changes[nextChange].when.toSecsSinceEpoch() <= reading.at)
            apply(limits, report.changes[nextChange++], true);
        // The time from one reading to the next counts as within when the earlier reading was
        // within: readings at 0 s in, 600 s out and 1200 s in give 600 of 1200 seconds, a share of
        // 0.5.
        if (i > 0) {
            const qint64 step = reading.at - readings[i - 1].at;
            covered += step;
            if (previousWithin)
                within += step;
        }
        bool above = false;
        const bool out = beyond(limits, reading.value, above);
        previousWithin = !out;
        // A reading back within, or beyond the other limit, closes the deviation at its own time;
        // in the second case a new deviation opens at the same reading.
        if (open && (!out || above != open->above))
            close(reading.at);
        if (!out)
            continue;
        if (!open) {
            // The limit stored is the one crossed when the deviation opens; a later limit change
            // leaves it as it is.
            open = Deviation{QDateTime::fromSecsSinceEpoch(reading.at, reportZone()),
                             {},
                             0,
                             above,
                             reading.value,
                             above ? *limits.upper : *limits.lower,
                             {}};
        }
        // Holds the highest reading for a deviation above and the lowest for one below.
        open->extreme =
            above ? std::max(open->extreme, reading.value) : std::min(open->extreme, reading.value);
        // Only the first reason typed during a deviation is kept, together with its user.
        if (open->reason.isEmpty() && !reading.reason.isEmpty()) {
            open->reason = QString::fromUtf8(reading.reason);
            open->reasonBy = QString::fromUtf8(reading.reasonBy);
        }
    }
    // A deviation still open at the end keeps an invalid end and lasts up to the last reading.
    if (open) {
        open->durationSecs = readings.last().at - open->start.toSecsSinceEpoch();
        report.deviations.append(*open);
    }
    // With fewer than two readings nothing is covered, and the share stays unset.
    if (covered > 0)
        report.shareWithin = double(within) / double(covered);
    return report;
}

// Counts the trace lines that name no device, per day, from `from` on; lines with no readable day
// count under the invalid date.
UnreadableLines unreadableWithoutDevice(const LimitTrace& trace, const QDate& from) {
    UnreadableLines lines;
    for (const sensors::UnreadableTraceLine& line : trace.unreadable)
        if (line.device.isEmpty() && (!line.day.isValid() || line.day >= from))
            ++lines[line.day];
    return lines;
}

QString durationText(qint64 secs) {
    // Rounds to the nearest minute: 3929 s gives 65 minutes, "1:05 h". Hours do not wrap at 24.
    const qint64 minutes = (secs + 30) / 60;
    return QString::asprintf("%lld:%02lld h", minutes / 60, minutes % 60);
}

} // namespace haccp
