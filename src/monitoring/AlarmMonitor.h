#pragma once
#include "monitoring/AlarmRules.h"
#include "monitoring/AlarmSettings.h"
#include "monitoring/MailQueue.h"
#include "platform/NativePaths.h"
#include "sensors/SensorMessage.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

// The alarm rules fed by the stored readings and the clock, with the device limits and switches
// from the preferences, and their mails handed to the queue. Section [Alarm] of "Verbindungen.ini"
// is read again whenever the file changes; breaches that stand are kept across the change.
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
    QDateTime breachSince(const QString& device) const { return m_rules.breachSince(device); }
    const AlarmConfig& config() const { return m_config; }
    MailSender& sender() { return *m_sender; }

private:
    void post(const QList<AlarmEvent>& events);
    void reloadConfigIfChanged();
    QString workspace() const;

    QString m_programFolder;
    QString m_connectionsPath;
    nativepaths::ChangeStamp m_connectionsStamp;
    AlarmConfig m_config;
    sensors::StoreSource m_prefs;
    std::function<void(const QString&)> m_report;
    AlarmRules m_rules;
    std::unique_ptr<MailSender> m_sender;
    QTimer m_tick;
};

} // namespace monitoring
