#pragma once
#include "sensors/EasySocket.h"
#include "sensors/SensorCheck.h"
#include "sensors/SensorMessage.h"

#include <memory>

namespace sensors {

// What the main window owns of the sensor monitoring: the server, the reading processor and the
// daily check, with the window's lamp, status line and message area behind a surface.
class SensorStation {
public:
    struct Surface : SensorSurface {
        // Green with the network icon when listening, red with the alarm light otherwise.
        std::function<void(bool listening)> showServerState;
        std::function<void()> restartSplashTimer;
    };

    SensorStation(QString dataFolder, StoreSource prefs, StoreSource firmware, Surface surface);
    ~SensorStation();

    // Replaces any running server by one on `port`; gives the local address text.
    QString start(quint16 port);
    void stop();
    bool listening() const;
    // Why the server does not listen (German); empty while it does.
    QString listenFailure() const;
    void keepListening();
    void dailyCheck();
    // A message from elsewhere than the server (a sensor on an MQTT broker), handled as the server
    // hands a message on: with its sender as the last field.
    QString process(const QString& message) { return m_readings.processSensorMessage(message); }

    // What runs after the daily check: the scheduled backup of the sensor data, once it exists.
    void setScheduledBackup(std::function<void()> start) { m_backup = std::move(start); }

private:
    StoreSource m_prefs;
    Surface m_surface;
    SensorReadings m_readings;
    std::unique_ptr<EasySocket> m_server;
    std::function<void()> m_backup;
};

} // namespace sensors
