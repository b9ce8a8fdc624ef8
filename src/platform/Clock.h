#pragma once
#include <QDateTime>

// Local time as the program sees it; tests install a clock of their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same moment in UTC: for comparing moments, which in local time asks the system for the
    // time zone each time.
    virtual QDateTime nowUtc() const { return now().toUTC(); }

    static const Clock& current();
    // Not owned; nullptr restores the system clock.
    static void install(const Clock* clock);
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime time) : m_time(std::move(time)) {}
    QDateTime now() const override { return m_time; }
    void set(const QDateTime& time) { m_time = time; }
    void advanceSeconds(qint64 seconds) { m_time = m_time.addSecs(seconds); }

private:
    QDateTime m_time;
};

// The hour that comes twice when summer time ends reads the same on both rounds: " MESZ" marks
// a time of its first round, " MEZ" of its second; any other time gets nothing.
QString repeatedHourMark(const QDateTime& time);
// The round of a time in that hour that a mark ("MESZ" or "MEZ") names; other times as they are.
QDateTime inRepeatedHour(const QDateTime& time, QStringView mark);
