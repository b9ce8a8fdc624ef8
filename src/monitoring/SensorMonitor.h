#pragma once
#include "monitoring/AlarmMonitor.h"
#include "monitoring/MqttSensors.h"
#include "monitoring/PendingReasons.h"
#include "monitoring/SensorOwnership.h"
#include "platform/NativePaths.h"
#include "sensors/SensorStation.h"

#include <QObject>
#include <QTimer>
#include <memory>

// Whoever owns the sensors, the window or the service, looks after them the same way: the server
// first, then the sensors of an MQTT broker, history, limits, kept limit questions and e-mail
// alarms. Only the surface differs: a
// window shows lamp, status line and message area and asks the questions; the service writes its
// journal and keeps the questions for a window.
namespace monitoring {

struct MonitorSurface : sensors::SensorStation::Surface {
    // A limit question is waiting (kept in the data folder). Called after the reading was stored
    // and before the sensor gets its answer: whoever asks must do so later, not from inside it.
    std::function<void()> questionsWaiting;
    // A line about the alarm mails worth a look: a refused address, a mail that waits.
    std::function<void(const QString& line)> report;
};

class SensorMonitor : public QObject {
    Q_OBJECT
public:
    // `programFolder` holds "Prefs.ini", "Verbindungen.ini", "Serverdaten", the alarm mail queue
    // and the lock. `prefs` and `firmware` give the stores at the moment a reading arrives.
    // `self` says whether a window or the service looks after the sensors here.
    SensorMonitor(QString programFolder, SensorOwnership::Holder self, sensors::StoreSource prefs,
                  sensors::StoreSource firmware, MonitorSurface surface, int alarmTickMs = 30'000,
                  int mailRetryMs = 60'000);
    ~SensorMonitor() override;

    enum class Start { Listening, NotListening, OwnedElsewhere };
    // Takes the sensors unless another process owns them and starts (or keeps) the server on `port`.
    Start start(quint16 port);
    // Closes the server and hands the sensors back; every answered reading is on disk already.
    void stop();

    bool owns() const { return m_ownership.held(); }
    bool listening() const { return m_station && m_station->listening(); }
    void keepListening();
    void dailyCheck();
    void setScheduledBackup(std::function<void()> start) { m_backup = std::move(start); }
    // Where the sensors are looked after when not here ("im Sensor-Dienst (Prozess 4711)").
    QString holderText() const { return m_ownership.holderText(); }
    SensorOwnership::Holder holderElsewhere() const { return m_ownership.holderElsewhere(); }
    // Why the server does not listen (German); empty while it does.
    QString listenFailure() const;
    QString sensorFolder() const;
    AlarmMonitor* alarms() { return m_alarms.get(); }
    MqttSensors* mqtt() { return m_mqtt.get(); }
    // Reads "Verbindungen.ini" again when it changed: [Alarm] and [MQTT] count from now on.
    void checkConnections();

private:
    std::optional<QString> keepQuestion(const QString& device, bool upper);
    void readingStored(const QString& device, double value);
    void startMqtt();
    // One session at the broker for window and service alike: made of the workspace and the
    // installation.
    QString defaultClientId() const;

    QString m_programFolder;
    sensors::StoreSource m_prefs;
    sensors::StoreSource m_firmware;
    MonitorSurface m_surface;
    int m_alarmTickMs;
    int m_mailRetryMs;
    SensorOwnership m_ownership;
    std::unique_ptr<AlarmMonitor> m_alarms;
    std::unique_ptr<sensors::SensorStation> m_station;
    std::unique_ptr<MqttSensors> m_mqtt;
    QTimer m_connectionsCheck;
    nativepaths::ChangeStamp m_connectionsStamp;
    bool m_connectionsKnown = false;
    std::function<void()> m_backup;
    // The question asked for during the reading being processed, kept once it is stored.
    std::optional<std::pair<QString, bool>> m_wanted;
    // The breach each device's last kept question belongs to: one question per breach.
    QHash<QString, QDateTime> m_askedFor;
};

} // namespace monitoring
