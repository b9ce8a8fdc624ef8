#pragma once
#include "monitoring/MqttConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a message of a subscribed topic says: the temperatures in it and the devices they belong
// to, or why it is refused. Messages come from anything on the broker: a payload too large, JSON
// nested too deep, a value that is no number or no temperature of this world, and a device name
// that could become a path are refused, never stored.
namespace monitoring {

inline constexpr qsizetype kMaxPayloadBytes = 4096;
inline constexpr int kMaxJsonDepth = 8;
inline constexpr double kLowestCelsius = -100.0;
inline constexpr double kHighestCelsius = 200.0;

struct MqttReading {
    QString device; // the Mehlora device name
    double celsius = 0;
    bool operator==(const MqttReading&) const = default;
};

struct MqttMessageResult {
    QList<MqttReading> readings;
    // Why nothing was taken, in German; empty also for a message that is simply no reading
    // (a Zigbee2MQTT battery report, say).
    QString refusal;
};

// `devices` maps the device as the topic names it to its Mehlora name.
MqttMessageResult readMqttMessage(const QString& topic, const QByteArray& payload,
                                  const MqttSubscription& subscription,
                                  const QHash<QString, QString>& devices);

// Whether a topic matches a subscription's filter ("+" one level, "#" the rest).
bool topicMatches(const QString& filter, const QString& topic);

// The device as a topic names it under a subscription ("kuehl1" of "tele/kuehl1/SENSOR").
QString deviceOfTopic(const QString& topic, const MqttSubscription& subscription);

} // namespace monitoring
