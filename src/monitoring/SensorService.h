#pragma once
#include "monitoring/SensorMonitor.h"
#include "platform/NativePaths.h"

#include <QObject>
#include <QTimer>
#include <memory>

class SSaveIni;

// The sensor monitoring without a window: the same monitor a window runs, with the journal for a
// surface, its own timers, and the wait for a window or another service that owns the sensors.
// Qt Core only: it runs with no display.
namespace monitoring {

struct ServicePeriods {
    int ownershipMs = 30'000; // a window that ends hands the sensors over within a minute
    int relistenMs = 30 * 60'000;
    int dailyMs = 5 * 3600'000;
    int alarmTickMs = 30'000;
    int mailRetryMs = 60'000;
};

class SensorService : public QObject {
    Q_OBJECT
public:
    // `dataFolder` holds "Prefs.ini", "Serverdaten" and the lock; it is the working folder.
    explicit SensorService(QString dataFolder, ServicePeriods periods = {});
    ~SensorService() override;

    // Takes the sensors when nobody else holds them, else keeps trying.
    void start();
    // Closes the server; every acknowledged reading is on disk already.
    void stop();
    bool owns() const { return m_monitor.owns(); }
    bool listening() const { return m_monitor.listening(); }
    AlarmMonitor* alarms() { return m_monitor.alarms(); }
    MqttSensors* mqtt() { return m_monitor.mqtt(); }

Q_SIGNALS:
    void serverStarted(quint16 port, bool listening);
    // The port cannot be listened on: the service ends with a failure, so that systemd acts.
    void failed(const QString& reason);

private:
    void tryToOwn();
    // The preferences, read again when the window changed the file (limits, switched-off devices).
    std::shared_ptr<SSaveIni> currentPrefs();
    std::shared_ptr<SSaveIni> currentFirmware();

    QString m_dataFolder;
    ServicePeriods m_periods;
    std::shared_ptr<SSaveIni> m_prefs;
    std::shared_ptr<SSaveIni> m_firmware;
    nativepaths::ChangeStamp m_firmwareStamp;
    SensorMonitor m_monitor;
    QTimer m_ownershipTimer;
    QTimer m_relistenTimer;
    QTimer m_dailyTimer;
    bool m_toldWaiting = false;
};

// The command line option that starts the program as the sensor service.
inline constexpr char kServiceOption[] = "--sensoren";

// `mehlora --sensoren [DATENORDNER]`: runs until SIGTERM or SIGINT. No QApplication, no display.
int runSensorService(int argc, char** argv);

} // namespace monitoring
