/*
 * Reads and writes the [MQTT] settings of the connections file. readMqttConfig loads it through
 * SSaveIni, parses broker URL, account, subscription lines and device names, and records each
 * unreadable setting as a German line in problems rather than failing. Subscription lines are
 * checked with isFilter and the kFormats table, which also gives formatName its names. Device
 * names travel as "device=name" lines; saveDeviceNames replaces only that key and writes the whole
 * file back owner-only.
 */
#include "monitoring/MqttConfig.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "settings/Connections.h"
#include "settings/SSaveIni.h"

#include <QFile>
#include <QUrl>

namespace monitoring {

namespace {
struct FormatName {
    MqttFormat format;
    const char* name;
};
// The one table for both directions: parseSubscription matches these names case-insensitively,
// formatName returns them.
constexpr FormatName kFormats[] = {{MqttFormat::Number, "Zahl"},
                                   {MqttFormat::Tasmota, "Tasmota"},
                                   {MqttFormat::Shelly, "Shelly"},
                                   {MqttFormat::Zigbee2Mqtt, "Zigbee2MQTT"},
                                   {MqttFormat::Mehlora, "Mehlora"}};

// A filter the broker takes: levels apart, "+" a whole level, "#" only as the last one.
bool isFilter(const QString& filter) {
    // The size counts UTF-16 units, not the UTF-8 bytes the broker receives.
    if (filter.isEmpty() || filter.size() > 1024)
        return false;
    // Empty levels are kept, so "a//b" and "/a" pass.
    const QStringList levels = filter.split(u'/');
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const QString& level = levels[i];
        // "a/+/b" and "a/#" pass; "a/b+", "#/a" and "a/#x" fail.
        if ((level.contains(u'+') && level != u"+") ||
            (level.contains(u'#') && (level != u"#" || i + 1 < levels.size())))
            return false;
        for (QChar c : level)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return false;
    }
    return true;
}
} // namespace

// Empty for a format not in kFormats.
QString formatName(MqttFormat format) {
    for (const FormatName& f : kFormats)
        if (f.format == format)
            return QString::fromLatin1(f.name);
    return {};
}

bool MqttConfig::sameConnection(const MqttConfig& other) const {
    // The device names and problems are the only fields left out.
    return host == other.host && port == other.port && tls == other.tls && user == other.user &&
           password == other.password && caFile == other.caFile && clientId == other.clientId &&
           subscriptions == other.subscriptions && site == other.site && publish == other.publish;
}

bool parseBroker(const QString& text, MqttConfig& config) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"mqtt" && scheme != u"mqtts") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != u"/") || url.hasQuery())
        return false;
    config.tls = scheme == u"mqtts";
    config.host = url.host();
    config.port = url.port(config.tls ? 8883 : 1883);
    return config.port > 0;
}

std::optional<MqttSubscription> parseSubscription(const QString& line) {
    const QStringList parts = line.split(u';');
    // "kuehl/+/temp; Tasmota; 2" gives that filter, Tasmota and level 2; without the third part
    // the level stays 0.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    MqttSubscription subscription;
    subscription.filter = parts[0].trimmed();
    if (!isFilter(subscription.filter))
        return std::nullopt;
    bool known = false;
    for (const FormatName& f : kFormats)
        if (parts[1].trimmed().compare(QString::fromLatin1(f.name), Qt::CaseInsensitive) == 0) {
            subscription.format = f.format;
            known = true;
        }
    if (!known)
        return std::nullopt;
    if (parts.size() == 3) {
        bool number = false;
        subscription.level = parts[2].trimmed().toInt(&number);
        // The level must be 1 to 32.
        if (!number || subscription.level < 1 || subscription.level > 32)
            return std::nullopt;
    }
    return subscription;
}

QHash<QString, QString> parseDeviceNames(const QString& text) {
    QHash<QString, QString> names;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // The last "=" splits, so the device may contain "=" but the name may not: "a=b=Kühlraum"
        // gives device "a=b". A line without "=" or starting with it is skipped; a later line for
        // the same device replaces the earlier one.
        const qsizetype equals = line.lastIndexOf(u'=');
        if (equals <= 0)
            continue;
        const QString device = line.left(equals).trimmed();
        const QString name = line.mid(equals + 1).trimmed();
        if (!device.isEmpty() && !name.isEmpty())
            names.insert(device, name);
    }
    return names;
}

QString deviceNamesText(const QHash<QString, QString>& names) {
    QStringList devices = names.keys();
    // Sorted, so the same names always give the same text.
    devices.sort();
    QStringList lines;
    for (const QString& device : devices)
        lines.append(device + u'=' + names.value(device));
    return lines.join(u'\n');
}

bool saveDeviceNames(const QString& programFolder, const QHash<QString, QString>& names, QString* reason) {
    const QString path = connections::pathIn(programFolder);
    SSaveIni store(path);
    // A missing file starts empty; an existing one that cannot be read is refused, since writing
    // would drop every other setting.
    if (!store.load() && QFile::exists(path)) {
        if (reason)
            *reason = QStringLiteral("Die Datei \"Verbindungen.ini\" ist nicht lesbar.");
        return false;
    }
    store.setValue(connections::kMqttDevices.section, connections::kMqttDevices.key, deviceNamesText(names),
                   false);
    // Cleared first so lastFailureText describes this write alone.
    atomicfile::clearLastError();
    if (atomicfile::writeOwnerOnly(path, store.toBytes()))
        return true;
    if (reason)
        *reason = atomicfile::lastFailureText();
    return false;
}

QStringList heardDevices(const QString& sensorFolder) {
    QFile file(paths::join(sensorFolder, kHeardDevicesFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList devices;
    // At most 1 MiB is read; lines are trimmed, blanks and repeats dropped, first order kept. No
    // file gives an empty list.
    for (const QString& line : QString::fromUtf8(file.read(1 << 20)).split(u'\n', Qt::SkipEmptyParts))
        if (!devices.contains(line.trimmed()) && !line.trimmed().isEmpty())
            devices.append(line.trimmed());
    return devices;
}

MqttConfig readMqttConfig(const QString& programFolder, const QString& defaultClientId) {
    MqttConfig config;
    SSaveIni store(connections::pathIn(programFolder));
    // Every early return leaves the host empty, so isSet is false.
    if (!store.load())
        return config;
    using namespace connections;
    const QString broker = store.value(kMqttBroker).trimmed();
    if (broker.isEmpty())
        return config;
    if (!parseBroker(broker, config)) {
        config.problems.append(
            QStringLiteral("MQTT: Broker nicht lesbar (mqtt://Host:1883 oder mqtts://Host:8883): ") + broker);
        // parseBroker may have set the host before refusing the port.
        config.host.clear();
        return config;
    }
    config.user = store.value(kMqttUser).trimmed();
    config.password = store.value(kMqttPassword);
    config.caFile = store.value(kMqttCaFile).trimmed();
    config.clientId = store.value(kMqttClientId).trimmed();
    if (config.clientId.isEmpty())
        config.clientId = defaultClientId;
    // Problem numbers count among the non-empty lines, whitespace-only lines included.
    const QStringList lines = store.value(kMqttSubscriptions).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        if (const std::optional<MqttSubscription> subscription = parseSubscription(lines[i]))
            config.subscriptions.append(*subscription);
        else
            config.problems.append(
                QStringLiteral("MQTT: Abonnement %1 nicht lesbar (Filter;Format[;Ebene]): ").arg(i + 1) +
                lines[i].trimmed());
    }
    config.devices = parseDeviceNames(store.value(kMqttDevices));
    config.site = store.value(kMqttSite).trimmed();
    // Only exactly "1" turns publishing on.
    config.publish = store.value(kMqttPublish).trimmed() == u"1";
    return config;
}

} // namespace monitoring
