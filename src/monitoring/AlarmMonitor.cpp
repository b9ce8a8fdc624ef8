/*
 * Ties the alarm rules to the stored preferences, the clock and the mail sender. The constructor
 * seeds the rules with each device's last stored reading, so that silence which began in an
 * earlier run still counts. It then lets queued mails go and starts the tick timer. Each reading
 * takes its limits from the preferences and then runs a tick, and each tick gathers the
 * switched-off devices. Every event the rules return passes through post, which builds the text,
 * calls the raised callback and queues the mail.
 */
#include "monitoring/AlarmMonitor.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sensors/Fields.h"
#include "sensors/HistoryTable.h"
#include "sensors/SensorKeys.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

namespace monitoring {

namespace {
// The result of getValue is not checked; a value it leaves untouched comes back as an empty
// string.
QString stored(const SSaveIni& prefs, const QString& key) {
    QString value;
    prefs.getValue(prefs::kSectionDevices, key, value);
    return value;
}
} // namespace

AlarmMonitor::AlarmMonitor(const QString& programFolder, sensors::StoreSource prefs,
                           std::function<void(const QString&)> report, int tickMs, int retryMs)
    : m_config(readAlarmConfig(programFolder)), m_prefs(std::move(prefs)), m_report(std::move(report)),
      m_rules(m_config.timing),
      m_sender(std::make_unique<MailSender>(m_config, paths::join(programFolder, kQueueFolder), retryMs)) {
    // Devices known from earlier runs: a sensor that never speaks again is an alarm too.
    if (const std::shared_ptr<SSaveIni> store = m_prefs ? m_prefs() : nullptr) {
        // Chopping this combined suffix from a key gives the device name that the rules are keyed
        // by, the same name that reading and tick use.
        const QString lastKey = sensors::kHistorySuffix + sensors::kLastSuffix;
        const auto section = store->sections().find(prefs::kSectionDevices);
        if (section != store->sections().end())
            for (const auto& entry : section->second)
                if (entry.first.endsWith(lastKey)) {
                    // Fields 1 and 2 are date and time, read in local time to the minute; an entry
                    // that does not parse seeds nothing.
                    const QDateTime last = QDateTime::fromString(sensors::field(entry.second, 1) + u' ' +
                                                                     sensors::field(entry.second, 2),
                                                                 QStringLiteral("dd.MM.yyyy HH:mm"));
                    if (last.isValid())
                        m_rules.seed(entry.first.chopped(lastKey.size()), last);
                }
    }
    // The sender emits notes on its worker thread; with this as context, the lambda runs queued on
    // the monitor's thread.
    connect(m_sender.get(), &MailSender::note, this, [this](const QString& line) {
        if (m_report)
            m_report(line);
    });
    m_sender->kick(); // mails left from an earlier run
    connect(&m_tick, &QTimer::timeout, this, &AlarmMonitor::tick);
    m_tick.start(tickMs);
}

// The rules keep their devices and breach starts, so a changed delay counts from the original
// start of a standing breach.
void AlarmMonitor::setConfig(const AlarmConfig& config) {
    m_config = config;
    m_rules.setTiming(m_config.timing);
    m_sender->setConfig(m_config);
}

// Limits are read anew at each reading, so a changed min or max counts from the next value;
// without a store they stay empty and nothing breaches.
void AlarmMonitor::reading(const QString& device, double value) {
    DeviceLimits limits;
    if (const std::shared_ptr<SSaveIni> store = m_prefs ? m_prefs() : nullptr) {
        const QString key = device + sensors::kHistorySuffix;
        limits.lower = sensors::limitValue(stored(*store, key + sensors::kMinSuffix));
        limits.upper = sensors::limitValue(stored(*store, key + sensors::kMaxSuffix));
    }
    post(m_rules.reading(device, value, limits, Clock::current().nowUtc()));
    // A reading is a moment too: a delay that ran out is seen now, not at the next tick.
    tick();
}

// An entry that does not parse as a non-zero integer leaves its device on, and the set is rebuilt
// on each tick.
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
    post(m_rules.tick(Clock::current().nowUtc(), switchedOff));
}

// Losing the broker mails nothing here; the NoBroker alarm comes from a later tick once the loss
// outlasts the silence time.
void AlarmMonitor::broker(bool connected, const QDateTime& since, const QString& host) {
    if (connected)
        post(m_rules.brokerBack(since));
    else
        m_rules.brokerLost(host, since);
}

QString AlarmMonitor::workspace() const {
    const std::shared_ptr<SSaveIni> store = m_prefs ? m_prefs() : nullptr;
    return store ? store->value(prefs::kCurrentWorkspace) : QString();
}

// Events go out in the order the rules return them, and tick's events are sorted by device name. A
// failed queueing is reported with the last atomic-file failure text.
void AlarmMonitor::post(const QList<AlarmEvent>& events) {
    for (const AlarmEvent& event : events) {
        const MailText text = alarmText(event, workspace());
        qInfo().noquote() << QStringLiteral("Alarm:") << text.subject;
        if (m_raised)
            m_raised(event, text);
        // Without a mail server the rules still follow every device, so that the first alarm after
        // the settings are filled in is right; nothing is queued for nobody.
        if (m_config.sends() && !m_sender->post(text, Clock::current().now()) && m_report)
            m_report(QStringLiteral("Alarm-Mail konnte nicht in die Warteschlange: ") + text.subject +
                     QStringLiteral(" (") + atomicfile::lastFailureText() + u')');
    }
}

} // namespace monitoring
