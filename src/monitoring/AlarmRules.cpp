/*
 * Turns readings, clock ticks and broker loss into alarm events, keeping one state record per
 * device name. A reading records value, limits and breach kind, and can only give the all-clear.
 * Tick decides when a breach has outlasted the delay or a device its silence, and stamps the
 * sending time, so each condition mails once and then once per repeat period. Events carry local
 * times.
 */
#include "monitoring/AlarmRules.h"

#include <algorithm>

namespace monitoring {

// The moments are kept in UTC: a tick compares them for every device, and each comparison of local
// times asks the system for the time zone again.
AlarmEvent AlarmRules::eventOf(const QString& name, const Device& device, AlarmKind kind,
                               const QDateTime& since, bool repeated) const {
    // The event carries the device's latest value and limits, not those from when the condition
    // began.
    return {name, kind, device.value, device.limits, since.toLocalTime(), repeated};
}

QList<AlarmEvent> AlarmRules::reading(const QString& device, double value, const DeviceLimits& limits,
                                      const QDateTime& at) {
    const QDateTime now = at.toUTC();
    Device& d = m_devices[device];
    Breach breach = Breach::None;
    // The upper limit is checked first, and a value equal to a limit is in range.
    if (limits.upper && value > *limits.upper)
        breach = Breach::Above;
    else if (limits.lower && value < *limits.lower)
        breach = Breach::Below;

    // Taken before silentSent is cleared, so a device mailed as silent that returns in range gets
    // its all-clear.
    const bool wasAlarmed = d.breachSent.isValid() || d.silentSent.isValid();
    d.lastReading = now;
    d.value = value;
    d.limits = limits;
    d.seen = true;
    // The sensor speaks again: the silence is over whatever it says.
    d.silentSent = QDateTime();

    QList<AlarmEvent> events;
    // A new breach kind restarts the delay and clears the sent mark. With upper limit 5, readings
    // of 6 at 10:00 and 7 at 10:05 keep the start at 10:00, while a reading of 4 ends the breach.
    if (breach != d.breach) {
        d.breach = breach;
        d.breachSince = now;
        d.breachSent = QDateTime();
    }
    // A breach that ended inside its delay gives no mail, and a silent device that returns out of
    // range gets none either.
    if (breach == Breach::None && wasAlarmed)
        events.append(eventOf(device, d, AlarmKind::AllClear, now, false));
    return events;
}

void AlarmRules::seed(const QString& device, const QDateTime& lastReading) {
    Device& d = m_devices[device];
    // A reading from this run wins over stored ones, and among stored ones the latest is kept.
    if (!d.seen && (!d.lastReading.isValid() || lastReading > d.lastReading))
        d.lastReading = lastReading.toUTC();
}

QDateTime AlarmRules::breachSince(const QString& device) const {
    const auto it = m_devices.constFind(device);
    return it == m_devices.constEnd() || it->breach == Breach::None ? QDateTime()
                                                                    : it->breachSince.toLocalTime();
}

void AlarmRules::brokerLost(const QString& broker, const QDateTime& since) {
    m_broker = broker;
    if (!m_brokerLost.isValid())
        m_brokerLost = since.toUTC();
}

QList<AlarmEvent> AlarmRules::brokerBack(const QDateTime& now) {
    QList<AlarmEvent> events;
    if (m_brokerSent.isValid())
        events.append({m_broker, AlarmKind::BrokerBack, 0, {}, now, false});
    m_brokerLost = QDateTime();
    m_brokerSent = QDateTime();
    return events;
}

QList<AlarmEvent> AlarmRules::tick(const QDateTime& at, const QSet<QString>& switchedOff) {
    const QDateTime now = at.toUTC();
    // The defaults of 15, 30 and 4 give 900, 1800 and 14400 seconds; a repeat below one hour
    // counts as one hour.
    const qint64 delay = qint64(m_timing.delayMinutes) * 60;
    const qint64 silence = qint64(m_timing.silenceMinutes) * 60;
    const qint64 repeat = qint64(std::max(1, m_timing.repeatHours)) * 3600;
    QList<AlarmEvent> events;
    if (m_brokerLost.isValid()) {
        // The loss must exceed the silence time strictly. Lost at 10:00 with a silence of 30
        // minutes, a tick at 10:30 sends nothing, while one at 10:31 sends.
        if (!m_brokerSent.isValid() && m_brokerLost.secsTo(now) > silence) {
            events.append({m_broker, AlarmKind::NoBroker, 0, {}, m_brokerLost.toLocalTime(), false});
            m_brokerSent = now;
        } else if (m_brokerSent.isValid() && m_brokerSent.secsTo(now) >= repeat) {
            events.append({m_broker, AlarmKind::NoBroker, 0, {}, m_brokerLost.toLocalTime(), true});
            m_brokerSent = now;
        }
    }
    QStringList names = m_devices.keys();
    names.sort(); // mails go out in a fixed order
    for (const QString& name : names) {
        // Skipped devices keep their state, so their marks neither advance nor clear.
        if (switchedOff.contains(name))
            continue;
        Device& d = m_devices[name];
        if (d.breach != Breach::None) {
            const AlarmKind kind = d.breach == Breach::Above ? AlarmKind::Above : AlarmKind::Below;
            // Here the delay counts as reached with >=. The first mail carries the breach start,
            // and repeats count from the last mail.
            if (!d.breachSent.isValid() && d.breachSince.secsTo(now) >= delay) {
                events.append(eventOf(name, d, kind, d.breachSince, false));
                d.breachSent = now;
            } else if (d.breachSent.isValid() && d.breachSent.secsTo(now) >= repeat) {
                events.append(eventOf(name, d, kind, d.breachSince, true));
                d.breachSent = now;
            }
        }
        // Checked beside the breach, so a breaching device that falls quiet raises both alarms. A
        // seeded device can go silent without any reading in this run.
        if (d.lastReading.isValid() && d.lastReading.secsTo(now) > silence) {
            if (!d.silentSent.isValid()) {
                events.append(eventOf(name, d, AlarmKind::Silent, d.lastReading, false));
                d.silentSent = now;
            } else if (d.silentSent.secsTo(now) >= repeat) {
                events.append(eventOf(name, d, AlarmKind::Silent, d.lastReading, true));
                d.silentSent = now;
            }
        }
    }
    return events;
}

} // namespace monitoring
