#pragma once
#include "monitoring/AlarmRules.h"
#include "monitoring/AlarmSettings.h"
#include "monitoring/MailQueue.h"
#include "sensors/SensorMessage.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

// The alarm rules fed by the stored readings and the clock, with the device limits and switches
// from the preferences, and their mails handed to the queue.
namespace monitoring {

class AlarmMonitor : public QObject {
    Q_OBJECT
public:
    // `programFolder` holds "Verbindungen.ini" and the queue folder. `report` gets every line about
    // the mails worth a look: a refused address, a mail that waits or cannot be queued.
    AlarmMonitor(const QString& programFolder, sensors::StoreSource prefs,
                 std::function<void(const QString& line)> report, int tickMs = 30'000, int retryMs = 60'000);

    void reading(const QString& device, double value);
    // Time passes: delays, silence and repeats.
    void tick();
    // The MQTT broker is reached again, or out of reach since `since`.
    void broker(bool connected, const QDateTime& since, const QString& host);
    // Every alarm as it is raised, besides its mail (a site publishes them for a head office).
    void setRaised(std::function<void(const AlarmEvent&, const MailText&)> raised) {
        m_raised = std::move(raised);
    }
    QDateTime breachSince(const QString& device) const { return m_rules.breachSince(device); }
    // New settings of [Alarm]; breaches that stand keep their start.
    void setConfig(const AlarmConfig& config);
    const AlarmConfig& config() const { return m_config; }
    MailSender& sender() { return *m_sender; }

private:
    void post(const QList<AlarmEvent>& events);
    QString workspace() const;

    AlarmConfig m_config;
    sensors::StoreSource m_prefs;
    std::function<void(const QString&)> m_report;
    std::function<void(const AlarmEvent&, const MailText&)> m_raised;
    AlarmRules m_rules;
    std::unique_ptr<MailSender> m_sender;
    QTimer m_tick;
};

} // namespace monitoring
