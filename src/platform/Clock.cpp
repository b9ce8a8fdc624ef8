/*
 * Holds the clock that `Clock::current` returns: the system clock, unless a test installs another
 * one. It also tells apart the two rounds of the hour that repeats when summer time ends, by
 * moving one real hour forward or back and comparing the wall times.
 */
#include "platform/Clock.h"

#include <QTimeZone>

namespace {
const SystemClock kSystemClock;
const Clock* gClock = &kSystemClock;
} // namespace

const Clock& Clock::current() { return *gClock; }

void Clock::install(const Clock* clock) { gClock = clock ? clock : &kSystemClock; }

namespace {
// The same wall time one real hour earlier or later, in the time's own zone.
QDateTime shifted(const QDateTime& time, qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch() + secs, time.timeZone());
}
} // namespace

// In the repeated hour, 02:30 +02:00 plus one hour is 02:30 +01:00, the same wall time, so it gets
// " MESZ". 02:30 +01:00 minus one hour reads 02:30 as well, so it gets " MEZ".
QString repeatedHourMark(const QDateTime& time) {
    if (!time.isValid())
        return {};
    const QTime wall = time.time();
    if (shifted(time, 3600).time() == wall)
        return QStringLiteral(" MESZ");
    if (shifted(time, -3600).time() == wall)
        return QStringLiteral(" MEZ");
    return {};
}

QDateTime inRepeatedHour(const QDateTime& time, QStringView mark) {
    const QString current = repeatedHourMark(time).trimmed();
    // Outside the repeated hour, or already on the named round, the time is returned unchanged.
    if (current.isEmpty() || mark == current)
        return time;
    if (mark == u"MEZ")
        return shifted(time, 3600);
    if (mark == u"MESZ")
        return shifted(time, -3600);
    return time;
}
