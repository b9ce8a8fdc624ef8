#pragma once
#include "monitoring/AlarmMonitor.h"
#include "monitoring/SensorOwnership.h"
#include "sensors/SensorStation.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <memory>

class SSaveIni;

// The sensor server without a window: the window's server, readings and daily check on the data
// folder, the alarm mails, and the ownership of the port. Qt Core only: it runs with no display.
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
    bool owns() const { return m_ownership.held(); }
    bool listening() const { return m_station && m_station->listening(); }
    AlarmMonitor* alarms() { return m_alarms.get(); }

Q_SIGNALS:
    void serverStarted(quint16 port, bool listening);

private:
    void tryToOwn();
    // The preferences, read again when the window changed the file (limits, switched-off devices).
    std::shared_ptr<SSaveIni> currentPrefs();

    QString m_dataFolder;
    ServicePeriods m_periods;
    SensorOwnership m_ownership;
    std::shared_ptr<SSaveIni> m_prefs;
    std::shared_ptr<SSaveIni> m_firmware;
    std::unique_ptr<AlarmMonitor> m_alarms;
    std::unique_ptr<sensors::SensorStation> m_station;
    QTimer m_ownershipTimer;
    QTimer m_relistenTimer;
    QTimer m_dailyTimer;
};

// `mehlora --sensoren [DATENORDNER]`: runs until SIGTERM or SIGINT. No QApplication, no display.
int runSensorService(int argc, char** argv);

} // namespace monitoring
