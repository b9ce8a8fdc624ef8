#include "monitoring/SensorMonitor.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sensors/SensorKeys.h"

namespace monitoring {

SensorMonitor::SensorMonitor(QString programFolder, SensorOwnership::Holder self, sensors::StoreSource prefs,
                             sensors::StoreSource firmware, MonitorSurface surface, int alarmTickMs,
                             int mailRetryMs)
    : m_programFolder(std::move(programFolder)), m_prefs(std::move(prefs)), m_firmware(std::move(firmware)),
      m_surface(std::move(surface)), m_alarmTickMs(alarmTickMs), m_mailRetryMs(mailRetryMs),
      m_ownership(m_programFolder, self) {}

SensorMonitor::~SensorMonitor() { stop(); }

QString SensorMonitor::sensorFolder() const { return paths::join(m_programFolder, sensors::kDataFolder); }

SensorMonitor::Start SensorMonitor::start(quint16 port) {
    if (!m_ownership.tryTake())
        return Start::OwnedElsewhere;
    const bool takingOver = !m_station;
    if (takingOver) {
        m_alarms = std::make_unique<AlarmMonitor>(m_programFolder, m_prefs, m_surface.report, m_alarmTickMs,
                                                  m_mailRetryMs);
        sensors::SensorStation::Surface surface = m_surface;
        surface.askReason = [this](const QString& device, bool upper) { return keepQuestion(device, upper); };
        surface.readingStored = [this](const QString& device, double value) { readingStored(device, value); };
        m_station = std::make_unique<sensors::SensorStation>(sensorFolder(), m_prefs, m_firmware, surface);
        m_station->setScheduledBackup(m_backup);
    }
    m_port = port;
    // The server before anything that may ask: a question must never leave the port unheard.
    m_station->start(port);
    if (takingOver && !pendingReasons(sensorFolder()).isEmpty() && m_surface.questionsWaiting)
        m_surface.questionsWaiting();
    return m_station->listening() ? Start::Listening : Start::NotListening;
}

void SensorMonitor::stop() {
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

void SensorMonitor::readingStored(const QString& device, double value) {
    if (m_alarms)
        m_alarms->reading(device, value);
    if (!m_wanted || m_wanted->first != device)
        return;
    const bool upper = m_wanted->second;
    m_wanted.reset();
    QDateTime since = m_alarms ? m_alarms->breachSince(device) : QDateTime();
    if (!since.isValid())
        since = Clock::current().now();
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
