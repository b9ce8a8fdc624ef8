#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Section [MQTT] of "Verbindungen.ini": the broker, the account, what to subscribe to and how each
// topic's messages become readings, the Mehlora names of the devices, and what this site publishes.
namespace monitoring {

enum class MqttFormat {
    Number,      // "4.5"
    Tasmota,     // tele/<name>/SENSOR: {"DS18B20":{"Temperature":4.5},"TempUnit":"C"}
    Shelly,      // <id>/status/temperature:0: {"id":0,"tC":4.5,"tF":40.1}
    Zigbee2Mqtt, // zigbee2mqtt/<friendly name>: {"temperature":4.5}
    Mehlora,     // mehlora/<Betrieb>/<Gerät>/Messwert, as another site publishes it
};

struct MqttSubscription {
    QString filter;
    MqttFormat format = MqttFormat::Number;
    // The topic level (from 1) that names the device; 0 for the format's own rule.
    int level = 0;
    bool operator==(const MqttSubscription&) const = default;
};

struct MqttConfig {
    QString host;
    int port = 1883;
    bool tls = false;
    QString user;
    QString password;
    QString caFile; // empty: the system's certificates
    QString clientId;
    QList<MqttSubscription> subscriptions;
    QHash<QString, QString> devices; // the device as its topic names it → its Mehlora device name
    QString site;                    // the Betrieb under which this site publishes; empty: nothing
    bool publish = false;
    QStringList problems; // settings that could not be read, one German line each

    bool isSet() const { return !host.isEmpty(); }
    bool publishes() const { return publish && !site.isEmpty(); }
    // Everything but the device names: a change here means a new connection.
    bool sameConnection(const MqttConfig& other) const;
};

// From "Verbindungen.ini" in the program folder. Without a broker nothing is set; the client id
// defaults to one made of the workspace and the installation, so that window and service keep one
// session at the broker.
MqttConfig readMqttConfig(const QString& programFolder, const QString& defaultClientId);
// "mqtt://host:1883" or "mqtts://host:8883" into the config; false for anything else.
bool parseBroker(const QString& text, MqttConfig& config);
// One subscription line: "Filter;Format[;Ebene]".
std::optional<MqttSubscription> parseSubscription(const QString& line);
QString formatName(MqttFormat format);

// The value of "Geräte", one line per device: "kuehl1=Kühlraum 1" (the device as its topic names it,
// then its Mehlora name), and back.
QHash<QString, QString> parseDeviceNames(const QString& text);
QString deviceNamesText(const QHash<QString, QString>& names);
// Writes the device names into "Verbindungen.ini" (owner-only, every other setting kept); false
// with the German reason when it cannot.
bool saveDeviceNames(const QString& programFolder, const QHash<QString, QString>& names, QString* reason);

// Devices heard on the broker without a Mehlora name of their own, one per line in the data folder,
// so that the settings offer them for naming whoever owns the sensors.
inline const QString kHeardDevicesFile = QStringLiteral("MQTT-Geräte.txt");
QStringList heardDevices(const QString& sensorFolder);

} // namespace monitoring
