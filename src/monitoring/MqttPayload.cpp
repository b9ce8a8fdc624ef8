/*
 * Turns one MQTT message into temperature readings or a German reason for refusing it.
 * readMqttMessage first checks the payload size. For the JSON formats it then parses the payload,
 * limits its nesting with depthOf, and lets temperaturesOf pick the temperature fields of the
 * subscription's format. deviceOfTopic names the device from the topic, and each value is checked
 * for being a number, a plausible temperature and an acceptable device name before it becomes a
 * reading. topicMatches is the filter test the caller runs before any of this.
 */
#include "monitoring/MqttPayload.h"

#include "sensors/SensorMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace monitoring {

namespace {
// Counts nested levels: a scalar is 0 and {"a":{"b":[1]}} is 3; the recursion visits every value,
// so the cost grows with the whole document.
int depthOf(const QJsonValue& value) {
    if (value.isObject()) {
        int deepest = 0;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            deepest = std::max(deepest, depthOf(it.value()));
        return deepest + 1;
    }
    if (value.isArray()) {
        int deepest = 0;
        for (const QJsonValue& item : value.toArray())
            deepest = std::max(deepest, depthOf(item));
        return deepest + 1;
    }
    return 0;
}

// Converts 212 °F as (212 − 32) × 5 / 9 = 100 °C.
double celsiusOf(double value, bool fahrenheit) { return fahrenheit ? (value - 32.0) * 5.0 / 9.0 : value; }

// A number as a JSON value or as a text of one ("4.5"); nothing for anything else.
std::optional<double> numberOf(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// One temperature field found in a message; present stays true even when the field held no number,
// so the caller refuses it as "keine Zahl".
struct Found {
    QString suffix; // a sensor of several in one message ("DS18B20-2")
    std::optional<double> celsius;
    bool present = false; // the field was there, whatever it held
};

// Returns an empty list when the format's field is absent, so a message without a temperature is
// neither a reading nor a refusal.
QList<Found> temperaturesOf(const QJsonObject& object, MqttFormat format) {
    QList<Found> found;
    switch (format) {
    case MqttFormat::Tasmota: {
        const bool fahrenheit = object.value(QStringLiteral("TempUnit")).toString() == u"F";
        QStringList sensors;
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.value().isObject() && it.value().toObject().contains(QStringLiteral("Temperature")))
                sensors.append(it.key());
        // The suffix is given only when several sensor objects carry "Temperature": two sensors
        // become "kuehl1 DS18B20-1" and "kuehl1 DS18B20-2", while one sensor keeps the bare device
        // name.
        for (const QString& sensor : sensors) {
            const std::optional<double> value =
                numberOf(object.value(sensor).toObject().value(QStringLiteral("Temperature")));
            found.append({sensors.size() > 1 ? sensor : QString(),
                          value ? std::optional<double>(celsiusOf(*value, fahrenheit)) : std::nullopt, true});
        }
        break;
    }
    case MqttFormat::Shelly: {
        // "tC" wins when a message carries both Celsius and Fahrenheit.
        if (object.contains(QStringLiteral("tC")))
            found.append({QString(), numberOf(object.value(QStringLiteral("tC"))), true});
        else if (object.contains(QStringLiteral("tF"))) {
            const std::optional<double> value = numberOf(object.value(QStringLiteral("tF")));
            found.append(
                {QString(), value ? std::optional<double>(celsiusOf(*value, true)) : std::nullopt, true});
        }
        break;
    }
    case MqttFormat::Zigbee2Mqtt:
    case MqttFormat::Mehlora:
        if (object.contains(QStringLiteral("temperature")))
            found.append({QString(), numberOf(object.value(QStringLiteral("temperature"))), true});
        break;
    case MqttFormat::Number:
        break;
    }
    return found;
}

bool plausible(double celsius) {
    return std::isfinite(celsius) && celsius >= kLowestCelsius && celsius <= kHighestCelsius;
}
} // namespace

bool topicMatches(const QString& filter, const QString& topic) {
    const QStringList want = filter.split(u'/');
    const QStringList have = topic.split(u'/');
    // "#" matches the rest, including nothing: "a/#" matches both "a" and "a/b/c". "+" matches
    // exactly one level, so "+/x" matches "a/x" but not "x".
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i] == u"#")
            return true;
        if (i >= have.size() || (want[i] != u"+" && want[i] != have[i]))
            return false;
    }
    // Without this check, the filter "a/b" would also match the topic "a/b/c".
    return want.size() == have.size();
}

QString deviceOfTopic(const QString& topic, const MqttSubscription& subscription) {
    const QStringList levels = topic.split(u'/');
    // The subscription's level counts from 1, so level 2 of "tele/kuehl1/SENSOR" is "kuehl1"; a
    // level past the end gives an empty name.
    if (subscription.level > 0)
        return levels.value(subscription.level - 1);
    switch (subscription.format) {
    case MqttFormat::Tasmota:
        return levels.value(1);
    case MqttFormat::Shelly:
        return levels.value(0);
    case MqttFormat::Zigbee2Mqtt:
        // The friendly name, which may hold "/" itself.
        return levels.mid(1).join(u'/');
    case MqttFormat::Mehlora:
        // "mehlora/site/device/leaf" becomes "site: device"; any other depth gives an empty
        // device.
        return levels.size() == 4 ? levels[1] + QStringLiteral(": ") + levels[2] : QString();
    case MqttFormat::Number:
        break;
    }
    return topic;
}

MqttMessageResult readMqttMessage(const QString& topic, const QByteArray& payload,
                                  const MqttSubscription& subscription,
                                  const QHash<QString, QString>& devices) {
    MqttMessageResult result;
    // Checked before parsing, so an oversized payload is never parsed or scanned for depth.
    if (payload.size() > kMaxPayloadBytes) {
        result.refusal = QStringLiteral("zu groß (mehr als %1 Bytes)").arg(kMaxPayloadBytes);
        return result;
    }
    const QString device = deviceOfTopic(topic, subscription);
    // Looks the id up in `devices` and falls back to the id itself when it has no Mehlora name.
    const auto nameOf = [&](const QString& suffix) {
        const QString id = suffix.isEmpty() ? device : device + u' ' + suffix;
        return devices.value(id, id);
    };
    QList<Found> found;
    if (subscription.format == MqttFormat::Number) {
        bool ok = false;
        // A plain payload such as " 4.5 " is read as 4.5; text that is not a number still yields a
        // Found, which is then refused as "keine Zahl".
        const double value = QString::fromUtf8(payload).trimmed().toDouble(&ok);
        found.append({QString(), ok ? std::optional<double>(value) : std::nullopt, true});
    } else {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            result.refusal = QStringLiteral("kein JSON-Objekt");
            return result;
        }
        if (depthOf(document.object()) > kMaxJsonDepth) {
            result.refusal = QStringLiteral("JSON zu tief verschachtelt");
            return result;
        }
        found = temperaturesOf(document.object(), subscription.format);
    }
    // The first sensor that fails ends the loop with a refusal, even if earlier sensors of the
    // same message were already appended.
    for (const Found& f : found) {
        const QString name = nameOf(f.suffix);
        if (!f.celsius) {
            result.refusal = QStringLiteral("keine Zahl");
            return result;
        }
        if (!plausible(*f.celsius)) {
            result.refusal = QStringLiteral("unplausibler Wert ") + QString::number(*f.celsius);
            return result;
        }
        if (!sensors::isAcceptableDeviceName(name)) {
            result.refusal = QStringLiteral("ungültiger Gerätename");
            return result;
        }
        result.readings.append({name, *f.celsius});
    }
    return result;
}

} // namespace monitoring
