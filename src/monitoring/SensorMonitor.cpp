/*
 * Holds the sensor service for one program folder while this process owns the sensors. start takes
 * ownership and then builds the alarm monitor, the sensor station and the MQTT sensors in that
 * order, since the station reports into the alarms and MQTT feeds the station. stop tears them
 * down in reverse. Limit questions from the station are not asked at once: keepQuestion marks the
 * device, and readingStored turns the mark into one pending question per breach. A timer and every
 * stored reading recheck the connections file, so changed broker or alarm settings take effect
 * without a restart.
 */
#include "monitoring/SensorMonitor.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sensors/SensorKeys.h"
#include "settings/Connections.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QCryptographicHash>

namespace monitoring {

SensorMonitor::SensorMonitor(QString programFolder, SensorOwnership::Holder self, sensors::StoreSource prefs,
                             sensors::StoreSource firmware, MonitorSurface surface, int alarmTickMs,
                             int mailRetryMs)
    : m_programFolder(std::move(programFolder)), m_prefs(std::move(prefs)), m_firmware(std::move(firmware)),
      m_surface(std::move(surface)), m_alarmTickMs(alarmTickMs), m_mailRetryMs(mailRetryMs),
      m_ownership(m_programFolder, self) {
    connect(&m_connectionsCheck, &QTimer::timeout, this, &SensorMonitor::checkConnections);
}

SensorMonitor::~SensorMonitor() { stop(); }

QString SensorMonitor::sensorFolder() const { return paths::join(m_programFolder, sensors::kDataFolder); }

SensorMonitor::Start SensorMonitor::start(quint16 port) {
    // When another holder owns the sensors, nothing is built or started.
    if (!m_ownership.tryTake())
        return Start::OwnedElsewhere;
    // A repeated start while the station exists only calls start on the station's port again;
    // alarms and MQTT stay as they are.
    const bool takingOver = !m_station;
    if (takingOver) {
        m_alarms = std::make_unique<AlarmMonitor>(m_programFolder, m_prefs, m_surface.report, m_alarmTickMs,
                                                  m_mailRetryMs);
        sensors::SensorStation::Surface surface = m_surface;
        // Returning no answer keeps the station from waiting on a question box; the question is
        // stored later in readingStored.
        surface.askReason = [this](const QString& device, bool upper) { return keepQuestion(device, upper); };
        surface.readingStored = [this](const QString& device, double value) { readingStored(device, value); };
        m_station = std::make_unique<sensors::SensorStation>(sensorFolder(), m_prefs, m_firmware, surface);
        m_station->setScheduledBackup(m_backup);
        startMqtt();
    }
    // The server before anything that may ask: a question must never leave the port unheard.
    m_station->start(port);
    if (takingOver && !pendingReasons(sensorFolder()).isEmpty() && m_surface.questionsWaiting)
        m_surface.questionsWaiting();
    return m_station->listening() ? Start::Listening : Start::NotListening;
}

void SensorMonitor::stop() {
    m_connectionsCheck.stop();
    // First: what the broker counts as delivered still goes into the history. Stopped while still
    // reachable, because handling the last events may ask the client for its broker.
    if (m_mqtt)
        m_mqtt->stop();
    // MQTT goes first, since its callbacks use the station and the alarms.
    m_mqtt.reset();
    m_station.reset();
    m_alarms.reset();
    m_wanted.reset();
    m_askedFor.clear();
    m_ownership.release();
}

void SensorMonitor::keepListening() {
    if (m_station)
        m_station->keepListening();
}

void SensorMonitor::dailyCheck() {
    if (m_station && m_ownership.held())
        m_station->dailyCheck();
}

QString SensorMonitor::listenFailure() const { return m_station ? m_station->listenFailure() : QString(); }

std::optional<QString> SensorMonitor::keepQuestion(const QString& device, bool upper) {
    // Kept once the reading is stored, when the breach it belongs to is known.
    m_wanted = std::make_pair(device, upper);
    return std::nullopt;
}

void SensorMonitor::startMqtt() {
    m_mqtt = std::make_unique<MqttSensors>(
        [this](const QString& message) {
            if (m_station)
                m_station->process(message);
        },
        [this](const QString& line) {
            if (m_surface.appendMessageLine)
                m_surface.appendMessageLine(line);
        },
        sensorFolder());
    connect(m_mqtt.get(), &MqttSensors::connectionChanged, this,
            [this, mqtt = m_mqtt.get()](bool connected, const QDateTime& since) {
                if (m_alarms)
                    m_alarms->broker(connected, since, mqtt->config().host);
            });
    m_alarms->setRaised([this](const AlarmEvent& event, const MailText& text) {
        static const QStringList kinds{QStringLiteral("über MAX"),      QStringLiteral("unter MIN"),
                                       QStringLiteral("keine Messung"), QStringLiteral("Entwarnung"),
                                       QStringLiteral("kein Broker"),   QStringLiteral("Broker wieder da")};
        // The kind's number indexes the list, and a number past its end gives an empty text;
        // broker alarms are about this site's own connection and are not published.
        if (m_mqtt && event.kind != AlarmKind::NoBroker && event.kind != AlarmKind::BrokerBack)
            m_mqtt->publishAlarm(event.device, kinds.value(int(event.kind)), text.subject,
                                 Clock::current().now());
    });
    m_connectionsKnown = false;
    checkConnections();
    m_connectionsCheck.start(m_alarmTickMs);
}

void SensorMonitor::checkConnections() {
    if (!m_alarms || !m_mqtt)
        return;
    // The file's change stamp decides whether to reread; an unchanged stamp costs no parsing.
    const nativepaths::ChangeStamp stamp = nativepaths::changeStamp(connections::pathIn(m_programFolder));
    if (m_connectionsKnown && stamp == m_connectionsStamp)
        return;
    const bool first = !m_connectionsKnown;
    m_connectionsKnown = true;
    m_connectionsStamp = stamp;
    // On the first check only the MQTT settings are read; alarm settings are read here only after
    // a later change of the file.
    if (!first)
        m_alarms->setConfig(readAlarmConfig(m_programFolder));
    m_mqtt->configure(readMqttConfig(m_programFolder, defaultClientId()));
}

QString SensorMonitor::defaultClientId() const {
    const std::shared_ptr<SSaveIni> prefs = m_prefs ? m_prefs() : nullptr;
    QString installation = prefs ? prefs->value(prefs::kInstallationCode) : QString();
    if (installation.isEmpty())
        installation = m_programFolder;
    const QString workspace = prefs ? prefs->value(prefs::kCurrentWorkspace) : QString();
    // Gives "mehlora-" followed by the first 12 hex digits of SHA-1 of "workspace|installation",
    // so two workspaces of one installation connect with different client ids.
    return QStringLiteral("mehlora-") +
           QString::fromLatin1(
               QCryptographicHash::hash((workspace + u'|' + installation).toUtf8(), QCryptographicHash::Sha1)
                   .toHex()
                   .left(12));
}

void SensorMonitor::readingStored(const QString& device, double value) {
    // A stored reading also applies changed settings, without waiting for the timer.
    checkConnections();
    if (m_alarms)
        m_alarms->reading(device, value);
    if (m_mqtt)
        m_mqtt->publishReading(device, value, Clock::current().now());
    // A question is kept only when the station asked about this very device just before storing
    // its reading.
    if (!m_wanted || m_wanted->first != device)
        return;
    const bool upper = m_wanted->second;
    m_wanted.reset();
    QDateTime since = m_alarms ? m_alarms->breachSince(device) : QDateTime();
    if (!since.isValid())
        since = Clock::current().now();
    // Cut to the minute to match the pending-list format: a breach since 08:15:42 is kept as
    // 08:15.
    since = QDateTime(since.date(), QTime(since.time().hour(), since.time().minute()));
    const QString key = device + (upper ? u'+' : u'-');
    const PendingReason reason{device, since, upper};
    // One question per breach, however many readings it lasts.
    if (m_askedFor.value(key) == since || pendingReasons(sensorFolder()).contains(reason))
        return;
    m_askedFor.insert(key, since);
    if (!keepPendingReason(sensorFolder(), reason) && m_surface.report)
        m_surface.report(QStringLiteral("Frage nach dem Grund konnte nicht gespeichert werden: ") + device);
    else if (m_surface.questionsWaiting)
        m_surface.questionsWaiting();
}

} // namespace monitoring
