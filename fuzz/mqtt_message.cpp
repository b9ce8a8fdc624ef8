// A message from anything on the broker (first line the topic, the rest the payload) under every
// format: a reading is a plausible temperature of a device whose name can be a file name, and what
// goes on into the readings is one sensor message of one line.
#include "FuzzSupport.h"
#include "monitoring/MqttSensors.h"
#include "sensors/Fields.h"
#include "sensors/SensorMessage.h"

#include <cmath>

using namespace fuzzsupport;
using namespace monitoring;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const qsizetype end = bytes.indexOf('\n');
    const QString topic = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    const QByteArray payload = end < 0 ? QByteArray() : bytes.mid(end + 1);
    const QHash<QString, QString> names{{QStringLiteral("kuehl1"), QStringLiteral("Kühlraum 1")}};
    for (MqttFormat format : {MqttFormat::Number, MqttFormat::Tasmota, MqttFormat::Shelly, MqttFormat::Zigbee2Mqtt,
                              MqttFormat::Mehlora})
        for (int level : {0, 1, 2}) {
            const MqttMessageResult result = readMqttMessage(topic, payload, {QStringLiteral("#"), format, level}, names);
            require(result.readings.isEmpty() || result.refusal.isEmpty(), "a reading and a refusal");
            for (const MqttReading& reading : result.readings) {
                require(sensors::isAcceptableDeviceName(reading.device), "a device name that cannot be one");
                require(std::isfinite(reading.celsius) && reading.celsius >= kLowestCelsius &&
                            reading.celsius <= kHighestCelsius,
                        "an implausible temperature");
            }
        }

    QStringList fed;
    MqttSensors sensors([&fed](const QString& message) { fed.append(message); }, {});
    MqttConfig config;
    config.subscriptions = {{QStringLiteral("#"), MqttFormat::Zigbee2Mqtt, 0}, {QStringLiteral("#"), MqttFormat::Number, 1}};
    sensors.configure(config);
    sensors.handle(topic, payload, 1);
    sensors.handle(topic, payload, 1);
    require(fed.size() <= 1, "a message stored twice");
    for (const QString& message : fed) {
        require(!message.contains(u'\n') && !message.contains(u'\r'), "a line break in a sensor message");
        require(sensors::field(message, 1) == QStringLiteral("login"), "a message that is no reading");
        require(sensors::isAcceptableDeviceName(sensors::field(message, 3)), "an odd device in a message");
    }
    return 0;
}
