#pragma once
#include "monitoring/MqttConfig.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct mosquitto;
struct mosquitto_message;

// The one MQTT client of the program, on libmosquitto: a persistent session (clean session off,
// QoS 1), so that the broker keeps what sensors publish while nobody is connected; reconnects
// with waits growing up to a minute, also when the broker was away from the start. The network
// runs on a thread of its own; everything it hears is handed to the thread that owns the client.
namespace monitoring {

class MqttClient : public QObject {
    Q_OBJECT
public:
    explicit MqttClient(QObject* parent = nullptr);
    ~MqttClient() override;

    // Starts connecting and keeps trying; false (with the reason in German) when the settings
    // cannot be used at all.
    bool start(const MqttConfig& config, QString* reason);
    // Disconnects. Every message the broker counts as delivered reaches `message` before it returns.
    void stop();
    bool isConnected() const { return m_connected; }
    // QoS 1; false when it cannot even be queued.
    bool publish(const QString& topic, const QByteArray& payload, bool retain);

Q_SIGNALS:
    // `mid` with topic and payload tells a message the broker sends again after a lost
    // acknowledgement apart from a new one.
    void message(const QString& topic, const QByteArray& payload, int mid);
    void connectionChanged(bool connected, const QString& reason);

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);

    void run(QByteArray host, int port);

    mosquitto* m_mosquitto = nullptr;
    QList<QByteArray> m_filters;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_subscribing{0}; // subscriptions not yet confirmed by the broker
    std::thread m_network;
    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
    std::atomic<bool> m_finished{true};
};

} // namespace monitoring
