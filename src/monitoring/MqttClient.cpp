/*
 * Drives one libmosquitto handle through start, a network thread and stop, and turns
 * libmosquitto's callbacks into Qt signals. start builds and configures the handle, registers the
 * static callbacks with this object as their user data, and launches run on m_network. run
 * connects and loops until stopped, waiting between failed attempts with a doubling delay. The
 * callbacks run on the network thread and reach the owner only through queued invocations, so
 * every signal is emitted on the thread the client lives in. stop must end the thread before the
 * handle is destroyed, then flushes those queued calls so nothing received is lost.
 */
#include "monitoring/MqttClient.h"

#include "monitoring/MqttPayload.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <mosquitto.h>

namespace monitoring {

namespace {
// Passed to every connect as the keep-alive interval in seconds.
constexpr int kKeepAliveSeconds = 30;
// The certificate directory used when no CA file is configured; mosquitto_tls_set gets either the
// file or this directory, never both.
constexpr char kSystemCertificates[] = "/etc/ssl/certs";

// Codes 1 to 5 are the MQTT 3.1.1 CONNACK refusals; 4 (bad user name or password) and 5 (not
// authorised) both read as a refused login, and any other code falls back to libmosquitto's own
// text.
QString connackText(int rc) {
    switch (rc) {
    case 1:
        return QStringLiteral("Protokollversion abgelehnt");
    case 2:
        return QStringLiteral("Client ID abgelehnt");
    case 3:
        return QStringLiteral("Broker nicht verfügbar");
    case 4:
    case 5:
        return QStringLiteral("Anmeldung abgelehnt");
    default:
        return QString::fromUtf8(mosquitto_connack_string(rc));
    }
}
} // namespace

// libmosquitto must be initialised once per process before any handle exists; call_once keeps that
// to the first client, even with clients built on several threads.
MqttClient::MqttClient(QObject* parent) : QObject(parent) {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Stopping ends the network thread first, whose callbacks still hold this object as their user
// data.
MqttClient::~MqttClient() { stop(); }

// A running connection is stopped first, so start also serves to reconnect with new settings. On
// each failure fail destroys the handle and leaves it null, after which stop and publish return at
// once.
bool MqttClient::start(const MqttConfig& config, QString* reason) {
    stop();
    const auto fail = [&](const QString& text) {
        if (reason)
            *reason = text;
        if (m_mosquitto)
            mosquitto_destroy(m_mosquitto);
        m_mosquitto = nullptr;
        return false;
    };
    const QByteArray id = config.clientId.toUtf8();
    // clean_session false asks the broker to keep this id's subscriptions and unacknowledged QoS 1
    // messages between connections; `this` becomes the `self` every callback receives.
    m_mosquitto = mosquitto_new(id.constData(), /*clean_session*/ false, this);
    if (!m_mosquitto)
        return fail(QStringLiteral("MQTT: Client ID fehlt oder ungültig"));
    mosquitto_int_option(m_mosquitto, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // The network thread is this class's own, not libmosquitto's: it also retries a broker that
    // refused the very first connection, which libmosquitto's own loop gives up on.
    mosquitto_threaded_set(m_mosquitto, true);
    // Used by mosquitto_loop_forever once connected: waits from 1 s doubling up to 60 s.
    mosquitto_reconnect_delay_set(m_mosquitto, 1, 60, true);
    // The password is passed only with a user; an empty one is sent as none.
    if (!config.user.isEmpty() &&
        mosquitto_username_pw_set(
            m_mosquitto, config.user.toUtf8().constData(),
            config.password.isEmpty() ? nullptr : config.password.toUtf8().constData()) != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("MQTT: Benutzer oder Passwort ungültig"));
    if (config.tls) {
        const QByteArray caFile = config.caFile.toUtf8();
        // A named but unreadable CA file is refused here, with its path in the reason.
        if (!config.caFile.isEmpty() && !QFileInfo(config.caFile).isReadable())
            return fail(QStringLiteral("MQTT: CA Datei nicht lesbar: ") + config.caFile);
        const int rc =
            mosquitto_tls_set(m_mosquitto, caFile.isEmpty() ? nullptr : caFile.constData(),
                              caFile.isEmpty() ? kSystemCertificates : nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("MQTT: TLS nicht einzurichten: ") +
                        QString::fromUtf8(mosquitto_strerror(rc)));
    }
    // Kept as UTF-8 copies because onConnect subscribes to all of them again on every connect,
    // from the network thread.
    m_filters.clear();
    for (const MqttSubscription& subscription : config.subscriptions)
        m_filters.append(subscription.filter.toUtf8());
    mosquitto_connect_callback_set(m_mosquitto, &MqttClient::onConnect);
    mosquitto_subscribe_callback_set(m_mosquitto, &MqttClient::onSubscribe);
    mosquitto_disconnect_callback_set(m_mosquitto, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(m_mosquitto, &MqttClient::onMessage);
    // stop left both flags set; they are reset before the thread exists, so run cannot see a stale
    // stop.
    m_stopping = false;
    m_finished = false;
    // The host travels as a QByteArray by value, so the thread owns its own copy.
    m_network = std::thread(&MqttClient::run, this, config.host.toUtf8(), config.port);
    return true;
}

void MqttClient::run(QByteArray host, int port) {
    int delay = 1;
    // Set on every way out of run; stop polls it to know when the thread has ended.
    const auto finished = qScopeGuard([this] { m_finished = true; });
    for (;;) {
        {
            // Read under m_stopLock because stop sets it under the same lock.
            const std::lock_guard<std::mutex> lock(m_stopLock);
            if (m_stopping)
                return;
        }
        // Only starts the connection; the broker's answer arrives later through onConnect.
        if (mosquitto_connect_async(m_mosquitto, host.constData(), port, kKeepAliveSeconds) ==
            MOSQ_ERR_SUCCESS) {
            // Runs until asked to stop, reconnecting by itself once it was connected.
            mosquitto_loop_forever(m_mosquitto, 1000, 1);
            delay = 1;
        } else {
            // A connect that cannot even be started is reported as an unanswering broker, then
            // retried after the wait.
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT connectionChanged(false, QStringLiteral("Broker antwortet nicht")); },
                Qt::QueuedConnection);
        }
        std::unique_lock<std::mutex> lock(m_stopLock);
        // The predicate ends the wait early on a stop, also one that came before the wait began.
        // Waits run 1, 2, 4, 8, 16, 32, 60, 60 … seconds.
        if (m_stopSignal.wait_for(lock, std::chrono::seconds(delay), [this] { return m_stopping; }))
            return;
        delay = std::min(delay * 2, 60);
    }
}

// Does nothing without a handle. Otherwise wakes run out of its wait, then repeats the disconnect
// every 20 ms until run has returned.
void MqttClient::stop() {
    if (!m_mosquitto)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    // Said again until the thread has ended: a connection it was just starting would otherwise
    // run on as if nobody had asked.
    while (m_network.joinable() && !m_finished) {
        mosquitto_disconnect(m_mosquitto);
        std::unique_lock<std::mutex> lock(m_stopLock);
        m_stopSignal.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (m_network.joinable())
        m_network.join();
    // Destroyed only after the join, so no callback can still reach it.
    mosquitto_destroy(m_mosquitto);
    m_mosquitto = nullptr;
    // Cleared here too, whatever the callbacks last set.
    m_connected = false;
    // What arrived before the end is acknowledged at the broker: it must be handled, not dropped.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// QoS 1, no message id kept. mosquitto_threaded_set in start lets this be called from the owner's
// thread while the loop runs on m_network.
bool MqttClient::publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (!m_mosquitto)
        return false;
    return mosquitto_publish(m_mosquitto, nullptr, topic.toUtf8().constData(), int(payload.size()),
                             payload.constData(), 1, retain) == MOSQ_ERR_SUCCESS;
}

void MqttClient::onConnect(mosquitto* mosq, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    if (rc != 0) {
        // The German reason is built on the network thread and captured by value into the queued
        // call.
        QMetaObject::invokeMethod(
            client, [client, text = connackText(rc)] { Q_EMIT client->connectionChanged(false, text); },
            Qt::QueuedConnection);
        return;
    }
    // Connected counts from the moment every subscription stands: nothing sent before is missed.
    client->m_subscribing = int(client->m_filters.size());
    // Each filter at QoS 1; onSubscribe counts the acknowledgements down.
    for (const QByteArray& filter : client->m_filters)
        mosquitto_subscribe(mosq, nullptr, filter.constData(), 1);
    // With no filters no SUBACK ever comes, so the countdown is finished by hand: 0 becomes -1,
    // which still counts as done.
    if (client->m_filters.isEmpty())
        onSubscribe(mosq, self, 0, 0, nullptr);
}

// Only the acknowledgement that brings the count to 0 or below reports connected: with two filters
// 2 → 1 returns, 1 → 0 emits connectionChanged(true). The granted QoS values are not checked.
void MqttClient::onSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* client = static_cast<MqttClient*>(self);
    if (--client->m_subscribing > 0)
        return;
    client->m_connected = true;
    QMetaObject::invokeMethod(
        client, [client] { Q_EMIT client->connectionChanged(true, QString()); }, Qt::QueuedConnection);
}

void MqttClient::onDisconnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MqttClient*>(self);
    client->m_connected = false;
    // rc 0 is a disconnect this client asked for through stop; any other code is reported as a
    // lost connection.
    if (rc == 0)
        return; // asked for
    QMetaObject::invokeMethod(
        client, [client] { Q_EMIT client->connectionChanged(false, QStringLiteral("Verbindung verloren")); },
        Qt::QueuedConnection);
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* client = static_cast<MqttClient*>(self);
    // Topic and payload are copied here because libmosquitto's message is only valid during the
    // callback.
    const QString topic = QString::fromUtf8(message->topic);
    // Beyond what a reading may be, one byte more than the bound is enough to refuse it.
    const QByteArray payload(static_cast<const char*>(message->payload),
                             std::min<int>(message->payloadlen, int(kMaxPayloadBytes) + 1));
    const int mid = message->mid;
    QMetaObject::invokeMethod(
        client, [client, topic, payload, mid] { Q_EMIT client->message(topic, payload, mid); },
        Qt::QueuedConnection);
}

} // namespace monitoring
