/*
 * Ties the sensor server to the reading processor. start builds a fresh server whose messages go
 * to SensorReadings. It sets the server's idle time and peer filter from the preferences and then
 * listens. dailyCheck runs the reported check with whatever backup step was set before. The
 * preferences source is called anew on each start and check, so a store replaced in the meantime
 * is the one that is read.
 */
#include "sensors/SensorStation.h"

#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

namespace sensors {

SensorStation::SensorStation(QString dataFolder, StoreSource prefs, StoreSource firmware, Surface surface)
    : m_prefs(prefs), m_surface(surface),
      m_readings(std::move(dataFolder), prefs, std::move(firmware), surface) {}

SensorStation::~SensorStation() = default;

QString SensorStation::start(quint16 port) {
    // The old server is destroyed first, so two servers never exist at the same time.
    m_server.reset(); // closing a server closes its clients too
    if (m_surface.stopLampAnimation)
        m_surface.stopLampAnimation();
    m_server = std::make_unique<EasySocket>(
        port, [this](const QString& message) { return m_readings.processSensorMessage(message); },
        [](const QString&) {});
    QString allowed;
    // Without a preferences store the allowed-network text stays empty and no idle time is set.
    if (const std::shared_ptr<SSaveIni> prefs = m_prefs ? m_prefs() : nullptr) {
        prefs->getValue(prefs::kAllowedNetworks.section, prefs::kAllowedNetworks.key, allowed);
        int idleMinutes = 0;
        // A missing key, or a value of zero or below, leaves the server's own idle time. Minutes
        // become seconds, so 5 gives 300.
        if (prefs->getIntValue(prefs::kSensorIdleMinutes.section, prefs::kSensorIdleMinutes.key,
                               idleMinutes) &&
            idleMinutes > 0)
            m_server->setIdleSeconds(qint64(idleMinutes) * 60);
    }
    m_server->setPeerFilter(PeerFilter::withAllowedNetworks(allowed), [this](const QString& peer) {
        if (m_surface.appendMessageLine)
            m_surface.appendMessageLine(QStringLiteral("Sensor-Verbindung abgelehnt: ") + peer);
    });
    // The result only drives the state shown on the surface; listenFailure tells the reason later.
    const bool ok = m_server->ensureListening();
    if (m_surface.showServerState)
        m_surface.showServerState(ok);
    // The address text is returned even when listening failed.
    return localIPv4Text();
}

void SensorStation::stop() { m_server.reset(); }

bool SensorStation::listening() const { return m_server && m_server->isListening(); }

QString SensorStation::listenFailure() const {
    return !m_server ? QString() : m_server->isListening() ? QString() : m_server->listenFailure();
}

void SensorStation::keepListening() {
    if (m_server)
        m_server->ensureListening();
}

void SensorStation::dailyCheck() {
    const std::shared_ptr<SSaveIni> prefs = m_prefs ? m_prefs() : nullptr;
    if (!prefs)
        return;
    // m_backup is empty until setScheduledBackup is called, and the check then skips that step.
    checkSensorsReported(*prefs, {m_surface.restartSplashTimer, m_backup});
}

} // namespace sensors
