/*
 * Connects MQTT sensors to the reading feed and publishes this site's own readings and alarms.
 * Messages from the client pass a duplicate check and reach the first subscription whose filter
 * matches. That subscription either refuses the message, with rate-limited logging, or hands each
 * reading to `feed` as a TCP-style sensor line. configure restarts the client only when the
 * connection settings change, and connection changes are signalled and logged only when they
 * differ from the last state. The publish methods skip devices whose readings came from another
 * site.
 */
#include "monitoring/MqttSensors.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sensors/HistoryFile.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace monitoring {

namespace {
constexpr qsizetype kRecentMessages = 4096;

// Rounds to two decimals: 4.567 becomes "4.57".
QString valueText(double celsius) { return QString::number(std::round(celsius * 100.0) / 100.0); }
} // namespace

bool isTopicLevel(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c == u'/' || c == u'+' || c == u'#' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

MqttSensors::MqttSensors(std::function<void(const QString&)> feed, std::function<void(const QString&)> log,
                         QString sensorFolder, QObject* parent)
    : QObject(parent), m_feed(std::move(feed)), m_log(std::move(log)),
      m_sensorFolder(std::move(sensorFolder)) {
    // Loads the names already noted on disk, so each unnamed device is appended to the heard file
    // at most once over restarts.
    const QStringList heard = heardDevices(m_sensorFolder);
    m_heard = QSet<QString>(heard.begin(), heard.end());
    connect(&m_client, &MqttClient::message, this, &MqttSensors::handle);
    // The signal fires only when the connected state flips; the log line is compared as text, so a
    // changed reason while still disconnected is logged again.
    connect(&m_client, &MqttClient::connectionChanged, this, [this](bool connected, const QString& reason) {
        if (connected != m_wasConnected) {
            m_wasConnected = connected;
            Q_EMIT connectionChanged(connected, Clock::current().now());
        }
        // Said when it changes, not at every try of the reconnecting loop.
        const QString line = connected
                                 ? QStringLiteral("MQTT: verbunden mit ") + m_config.host
                                 : QStringLiteral("MQTT: keine Verbindung zum Broker ") + m_config.host +
                                       (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')');
        if (line != m_connectionSaid && m_log)
            m_log(line);
        m_connectionSaid = line;
    });
}

MqttSensors::~MqttSensors() { stop(); }

void MqttSensors::configure(const MqttConfig& config) {
    // Problems in the settings are logged on every call, even when no reconnect follows.
    const bool reconnect = !config.sameConnection(m_config);
    m_config = config;
    if (m_log)
        for (const QString& problem : config.problems)
            m_log(problem);
    if (!reconnect)
        return;
    m_client.stop();
    // Cleared so the first state after the restart is both signalled and logged.
    m_wasConnected = false;
    m_connectionSaid.clear();
    if (!config.isSet())
        return;
    QString reason;
    if (!m_client.start(config, &reason) && m_log)
        m_log(reason);
    // Not reached yet: silent for longer than the alarm's patience, this is an alarm too.
    Q_EMIT connectionChanged(false, Clock::current().now());
}

void MqttSensors::stop() { m_client.stop(); }

// The message id, topic and payload are hashed with NUL separators, so fields cannot run into one
// another. Only the latest 4096 keys are kept, evicted oldest first, so a repeat from further back
// counts as new.
bool MqttSensors::seenBefore(const QString& topic, const QByteArray& payload, int mid) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(mid) + '\0' + topic.toUtf8() + '\0');
    hash.addData(payload);
    const QByteArray key = hash.result();
    if (m_recent.contains(key))
        return true;
    m_recent.insert(key);
    m_recentOrder.enqueue(key);
    if (m_recentOrder.size() > kRecentMessages)
        m_recent.remove(m_recentOrder.dequeue());
    return false;
}

void MqttSensors::handle(const QString& topic, const QByteArray& payload, int mid) {
    // A message the broker sends again because our acknowledgement got lost: already stored.
    if (seenBefore(topic, payload, mid))
        return;
    // Only the first matching subscription decides; a message is never read under two formats.
    for (const MqttSubscription& subscription : m_config.subscriptions) {
        if (!topicMatches(subscription.filter, topic))
            continue;
        // What this site publishes itself comes back to it through a wide filter: not a reading.
        if (m_config.publishes() && topic.startsWith(QStringLiteral("mehlora/")) &&
            (subscription.format != MqttFormat::Mehlora || topic.section(u'/', 1, 1) == m_config.site))
            return;
        const MqttMessageResult result = readMqttMessage(topic, payload, subscription, m_config.devices);
        if (!result.refusal.isEmpty()) {
            ++m_refused;
            const QDateTime now = Clock::current().now();
            const auto said = m_refusalSaid.constFind(topic);
            // Each topic is logged at most once an hour, but m_refused counts every refusal.
            if (m_log && (said == m_refusalSaid.cend() || said->secsTo(now) >= 3600)) {
                m_refusalSaid.insert(topic, now);
                // The topic shown without characters that could break the line.
                QString shown = topic.left(200);
                for (QChar& c : shown)
                    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                        c = u'?';
                m_log(QStringLiteral("MQTT-Meldung abgelehnt (") + shown + QStringLiteral("): ") +
                      result.refusal + QStringLiteral(" – abgelehnt bisher: ") + QString::number(m_refused));
            }
            return;
        }
        for (const MqttReading& reading : result.readings) {
            // Devices from other sites are marked so that publishReading and publishAlarm do not
            // send them out again.
            if (subscription.format == MqttFormat::Mehlora)
                m_remoteDevices.insert(reading.device);
            else if (const bool named = !m_config.devices.key(reading.device).isEmpty();
                     !named && !m_sensorFolder.isEmpty() && !m_heard.contains(reading.device)) {
                m_heard.insert(reading.device);
                sensors::appendLineToFile(paths::join(m_sensorFolder, kHeardDevicesFile), reading.device);
            }
            ++m_readings;
            // Gives, for example, "login#Thermometer#Kühlraum 1#4.57#0#mqtt:broker" to the station
            // as if a TCP sensor had sent it.
            m_feed(QStringLiteral("login#Thermometer#") + reading.device + u'#' + valueText(reading.celsius) +
                   QStringLiteral("#0#mqtt:") + m_config.host);
        }
        return;
    }
}

QString MqttSensors::topicOf(const QString& device, const QString& leaf) const {
    return QStringLiteral("mehlora/") + m_config.site + u'/' + device + u'/' + leaf;
}

void MqttSensors::publishReading(const QString& device, double celsius, const QDateTime& at) {
    if (!m_config.publishes() || isFromAnotherSite(device) || !isTopicLevel(m_config.site) ||
        !isTopicLevel(device))
        return;
    // The time keeps the local offset, so the ISO text carries it, for example "+01:00".
    QJsonObject payload{
        {QStringLiteral("temperature"), std::round(celsius * 100.0) / 100.0},
        {QStringLiteral("time"), at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate)}};
    // Retained, so a new subscriber gets the last reading at once; alarms below are not retained.
    m_client.publish(topicOf(device, QStringLiteral("Messwert")),
                     QJsonDocument(payload).toJson(QJsonDocument::Compact), true);
}

void MqttSensors::publishAlarm(const QString& device, const QString& kind, const QString& text,
                               const QDateTime& at) {
    if (!m_config.publishes() || isFromAnotherSite(device) || !isTopicLevel(m_config.site) ||
        !isTopicLevel(device))
        return;
    QJsonObject payload{
        {QStringLiteral("art"), kind},
        {QStringLiteral("text"), text},
        {QStringLiteral("time"), at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate)}};
    m_client.publish(topicOf(device, QStringLiteral("Alarm")),
                     QJsonDocument(payload).toJson(QJsonDocument::Compact), false);
}

} // namespace monitoring
