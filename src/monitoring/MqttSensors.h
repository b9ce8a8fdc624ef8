#pragma once
#include "monitoring/MqttClient.h"
#include "monitoring/MqttPayload.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <functional>

// Sensors that publish to an MQTT broker, fed into the readings exactly as a sensor over TCP is;
// and this site's own readings and alarms published for a head office. The owner of the sensors
// is the one client.
namespace monitoring {

class MqttSensors : public QObject {
    Q_OBJECT
public:
    // `feed` takes a sensor message as the TCP server hands it on; `log` takes a German line for
    // the journal or the message area.
    // Devices heard without a Mehlora name are noted in `sensorFolder` (empty: nowhere).
    MqttSensors(std::function<void(const QString& message)> feed,
                std::function<void(const QString& line)> log, QString sensorFolder = {},
                QObject* parent = nullptr);
    ~MqttSensors() override;

    // Connects with the settings, or takes new ones: only a change of broker, account or
    // subscriptions makes a new connection; new device names count from the next message.
    void configure(const MqttConfig& config);
    void stop();
    bool isConnected() const { return m_client.isConnected(); }
    const MqttConfig& config() const { return m_config; }
    // Messages refused since the start (too large, no number, no temperature of this world, a
    // device name that cannot be one).
    int refusedCount() const { return m_refused; }
    // Readings handed on since the start.
    int readingCount() const { return m_readings; }

    // A reading stored here, for the head office: retained, so that it finds the last one at once.
    void publishReading(const QString& device, double celsius, const QDateTime& at);
    void publishAlarm(const QString& device, const QString& kind, const QString& text, const QDateTime& at);
    // Whether a device's readings came from another site (and go out again from nowhere).
    bool isFromAnotherSite(const QString& device) const { return m_remoteDevices.contains(device); }
    // One message as the client hands it over.
    void handle(const QString& topic, const QByteArray& payload, int mid);

Q_SIGNALS:
    // The broker is reached, or lost since `since`.
    void connectionChanged(bool connected, const QDateTime& since);

private:
    bool seenBefore(const QString& topic, const QByteArray& payload, int mid);
    QString topicOf(const QString& device, const QString& leaf) const;

    std::function<void(const QString&)> m_feed;
    std::function<void(const QString&)> m_log;
    MqttConfig m_config;
    MqttClient m_client;
    QSet<QByteArray> m_recent; // (mid, topic, payload) of the latest messages
    QQueue<QByteArray> m_recentOrder;
    QSet<QString> m_remoteDevices;
    QHash<QString, QDateTime> m_refusalSaid; // topic → when its last refusal was logged: once an hour each
    QString m_sensorFolder;
    QSet<QString> m_heard; // devices noted as heard without a name
    int m_refused = 0;
    int m_readings = 0;
    bool m_wasConnected = false;
    QString m_connectionSaid;
};

// A site or device name as one level of a topic: without "/", "+", "#" and control characters.
bool isTopicLevel(const QString& text);

} // namespace monitoring
