#pragma once
#include "monitoring/AlarmRules.h"
#include "monitoring/AlarmSettings.h"
#include "monitoring/MailQueue.h"
#include "sensors/SensorMessage.h"

#include <QObject>
#include <QTimer>
#include <memory>

// The alarm rules fed by the stored readings and the clock, with the device limits and switches
// from the preferences, and their mails handed to the queue.
namespace monitoring {

class AlarmMonitor : public QObject {
    Q_OBJECT
public:
    AlarmMonitor(AlarmConfig config, const QString& dataFolder, sensors::StoreSource prefs, int tickMs = 30'000,
                 int retryMs = 60'000);

    void reading(const QString& device, double value);
    // Time passes: delays, silence and repeats.
    void tick();
    MailSender& sender() { return *m_sender; }

private:
    void post(const QList<AlarmEvent>& events);
    QString workspace() const;

    AlarmConfig m_config;
    sensors::StoreSource m_prefs;
    AlarmRules m_rules;
    std::unique_ptr<MailSender> m_sender;
    QTimer m_tick;
};

} // namespace monitoring
