#include "monitoring/AlarmMonitor.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sensors/Fields.h"
#include "sensors/HistoryTable.h"
#include "sensors/SensorKeys.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

namespace monitoring {

namespace {
QString stored(const SSaveIni& prefs, const QString& key) {
    QString value;
    prefs.getValue(prefs::kSectionDevices, key, value);
    return value;
}
} // namespace

AlarmMonitor::AlarmMonitor(AlarmConfig config, const QString& dataFolder, sensors::StoreSource prefs,
                           int tickMs, int retryMs)
    : m_config(config), m_prefs(std::move(prefs)), m_rules(config.timing),
      m_sender(std::make_unique<MailSender>(config, paths::join(dataFolder, kQueueFolder), retryMs)) {
    // Devices known from earlier runs: a sensor that never speaks again is an alarm too.
    if (const std::shared_ptr<SSaveIni> store = m_prefs ? m_prefs() : nullptr) {
        const QString lastKey = sensors::kHistorySuffix + sensors::kLastSuffix;
        const auto section = store->sections().find(prefs::kSectionDevices);
        if (section != store->sections().end())
            for (const auto& entry : section->second)
                if (entry.first.endsWith(lastKey)) {
                    const QDateTime last = QDateTime::fromString(sensors::field(entry.second, 1) + u' ' +
                                                                     sensors::field(entry.second, 2),
                                                                 QStringLiteral("dd.MM.yyyy HH:mm"));
                    if (last.isValid())
                        m_rules.seed(entry.first.chopped(lastKey.size()), last);
                }
    }
    m_sender->kick(); // mails left from an earlier run
    connect(&m_tick, &QTimer::timeout, this, &AlarmMonitor::tick);
    m_tick.start(tickMs);
}

void AlarmMonitor::reading(const QString& device, double value) {
    DeviceLimits limits;
    if (const std::shared_ptr<SSaveIni> store = m_prefs ? m_prefs() : nullptr) {
        const QString key = device + sensors::kHistorySuffix;
        limits.lower = sensors::limitValue(stored(*store, key + sensors::kMinSuffix));
        limits.upper = sensors::limitValue(stored(*store, key + sensors::kMaxSuffix));
    }
    post(m_rules.reading(device, value, limits, Clock::current().now()));
}

void AlarmMonitor::tick() {
    QSet<QString> switchedOff;
    if (const std::shared_ptr<SSaveIni> store = m_prefs ? m_prefs() : nullptr) {
        const QString suffix = sensors::kHistorySuffix + sensors::kSwitchedOffSuffix;
        const auto section = store->sections().find(prefs::kSectionDevices);
        if (section != store->sections().end())
            for (const auto& entry : section->second)
                if (entry.first.endsWith(suffix) && entry.second.trimmed().toInt() != 0)
                    switchedOff.insert(entry.first.chopped(suffix.size()));
    }
    post(m_rules.tick(Clock::current().now(), switchedOff));
}

QString AlarmMonitor::workspace() const {
    const std::shared_ptr<SSaveIni> store = m_prefs ? m_prefs() : nullptr;
    return store ? store->value(prefs::kCurrentWorkspace) : QString();
}

void AlarmMonitor::post(const QList<AlarmEvent>& events) {
    for (const AlarmEvent& event : events) {
        const MailText text = alarmText(event, workspace());
        qInfo().noquote() << QStringLiteral("Alarm:") << text.subject;
        if (!m_sender->post(text, Clock::current().now()))
            qWarning().noquote() << QStringLiteral("Alarm-Mail konnte nicht in die Warteschlange:")
                                 << text.subject;
    }
}

} // namespace monitoring
