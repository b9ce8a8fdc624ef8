#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// When a cold room becomes an e-mail: per device, a limit that is still broken after the delay,
// a sensor that stays silent, and the all-clear. One event per condition, repeated while it stands,
// never one per reading. Time comes in from the caller, so tests run hours in microseconds.
namespace monitoring {

struct AlarmTiming {
    int delayMinutes = 15;   // an open door must not page anyone
    int silenceMinutes = 30; // a dead sensor or a dead network
    int repeatHours = 4;
};

struct DeviceLimits {
    std::optional<double> lower;
    std::optional<double> upper;
    bool operator==(const DeviceLimits&) const = default;
};

enum class AlarmKind { Above, Below, Silent, AllClear, NoBroker, BrokerBack };

struct AlarmEvent {
    QString device;
    AlarmKind kind = AlarmKind::Above;
    double value = 0; // the latest reading
    DeviceLimits limits;
    QDateTime since; // start of the breach or of the silence; the moment of the all-clear reading
    bool repeated = false;
    bool operator==(const AlarmEvent&) const = default;
};

class AlarmRules {
public:
    explicit AlarmRules(AlarmTiming timing = {}) : m_timing(timing) {}
    // New settings; breaches that stand keep their start.
    void setTiming(AlarmTiming timing) { m_timing = timing; }

    // A stored reading with the device's limits at that moment. Gives the all-clear when the
    // device was alarmed and is back in range; breaches wait for `tick`.
    QList<AlarmEvent> reading(const QString& device, double value, const DeviceLimits& limits,
                              const QDateTime& now);
    // A device known from earlier runs: silence counts from its last reading.
    void seed(const QString& device, const QDateTime& lastReading);
    // Delays that ran out, silence, repeats. Switched-off devices raise nothing.
    QList<AlarmEvent> tick(const QDateTime& now, const QSet<QString>& switchedOff = {});
    // When the device's standing breach began; invalid while it is within its limits.
    QDateTime breachSince(const QString& device) const;

    // The MQTT broker that brings readings, named `broker`: out of reach since `since` is an alarm
    // once it lasts longer than the silence of a sensor; its return gives the all-clear.
    void brokerLost(const QString& broker, const QDateTime& since);
    QList<AlarmEvent> brokerBack(const QDateTime& now);

private:
    enum class Breach { None, Above, Below };
    struct Device {
        QDateTime lastReading; // the moments in UTC
        double value = 0;
        DeviceLimits limits;
        Breach breach = Breach::None;
        QDateTime breachSince;
        QDateTime breachSent; // invalid until the breach was mailed
        QDateTime silentSent; // invalid until the silence was mailed
        bool seen = false;    // a reading arrived in this run
    };
    AlarmEvent eventOf(const QString& name, const Device& device, AlarmKind kind, const QDateTime& since,
                       bool repeated) const;

    AlarmTiming m_timing;
    QHash<QString, Device> m_devices;
    QString m_broker;
    QDateTime m_brokerLost; // invalid while the broker is reached
    QDateTime m_brokerSent; // invalid until the loss was mailed
};

} // namespace monitoring
