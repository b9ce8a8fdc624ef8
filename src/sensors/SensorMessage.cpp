#include "sensors/SensorMessage.h"

#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "sensors/Fields.h"
#include "sensors/HistoryFile.h"
#include "sensors/SensorKeys.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QDir>

namespace sensors {

namespace {
constexpr int kThermometerIcon = 65;
constexpr int kDeviceIcon = 34;

QString stored(const SSaveIni* store, const QString& section, const QString& key) {
    QString value;
    if (store)
        store->getValue(section, key, value);
    return value;
}

bool holdsLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }
} // namespace

bool isAcceptableDeviceName(const QString& name) {
    if (!paths::isSafeName(name))
        return false;
    // The settings store trims keys, drops a byte-order mark at the start of a line, and reads '"',
    // '=', '[' and ']' as syntax.
    if (name.trimmed() != name)
        return false;
    // The history file's name must fit the file system (found by fuzzing: a longer name lost
    // every reading without a word).
    if ((name + kHistorySuffix).toUtf8().size() > 255)
        return false;
    // A "#" would split the history line; a name from an MQTT topic could bring one.
    for (QChar c : name)
        if (c == u'"' || c == u'=' || c == u'[' || c == u']' || c == u'#' || c == QChar(0xFEFF))
            return false;
    return true;
}

SensorReadings::SensorReadings(QString dataFolder, StoreSource prefs, StoreSource firmware,
                               SensorSurface surface)
    : m_dataFolder(std::move(dataFolder)), m_prefs(std::move(prefs)), m_firmware(std::move(firmware)),
      m_surface(std::move(surface)) {}

QString SensorReadings::historyPath(const QString& device) const {
    return paths::join(m_dataFolder, device + kHistorySuffix);
}

QString SensorReadings::processSensorMessage(const QString& text) {
    if (field(text, 1) != kLoginField)
        return {};
    const QString name = field(text, 3);
    if (!isAcceptableDeviceName(name)) {
        if (m_surface.appendMessageLine)
            m_surface.appendMessageLine(QStringLiteral("Sensor abgelehnt, ungültiger Gerätename: ") +
                                        paths::printable(name));
        return {};
    }
    // A line break would split the history line and could reach the settings file as syntax.
    if (holdsLineBreak(text)) {
        if (m_surface.appendMessageLine)
            m_surface.appendMessageLine(QStringLiteral("Sensor abgelehnt, Meldung mit Zeilenumbruch: ") +
                                        name);
        return {};
    }

    if (m_surface.stopLampAnimation)
        m_surface.stopLampAnimation();
    if (m_surface.setLampIcon)
        m_surface.setLampIcon(field(text, 2) == kThermometerType ? kThermometerIcon : kDeviceIcon);

    if (!QDir(m_dataFolder).exists() && !QDir().mkpath(m_dataFolder)) {
        if (m_surface.setStatusLine)
            m_surface.setStatusLine(QStringLiteral("Konnte keine Verzeichnis für Daten erstellen"));
        return {};
    }

    const float value = static_cast<float>(numbers::readDecimal(field(text, 4)));
    const QString stamp = readingStamp(Clock::current().now());
    const QString today = stamp.left(10);

    const std::shared_ptr<SSaveIni> prefs = m_prefs ? m_prefs() : nullptr;
    const QString key = name + kHistorySuffix;
    const QString min = stored(prefs.get(), prefs::kSectionDevices, key + kMinSuffix);
    const QString max = stored(prefs.get(), prefs::kSectionDevices, key + kMaxSuffix);
    const QString last = stored(prefs.get(), prefs::kSectionDevices, key + kLastSuffix);
    const bool reportedToday = field(last, 1) == today;
    const QString reasonOnRecord = field(last, 3);
    const QString authorOnRecord = field(last, 4);

    const auto askReason = [this](const QString& device, bool upper) {
        return m_surface.askReason ? m_surface.askReason(device, upper) : std::nullopt;
    };
    QString reason;
    QString author; // who gave a reason on record
    // The two rules differ on purpose: above the maximum the operator is asked once the device
    // has already reported today, below the minimum on the first report of a new day.
    if (!max.isEmpty() && value > static_cast<float>(numbers::readDecimal(max)) && reportedToday) {
        if (!reasonOnRecord.isEmpty()) {
            reason = reasonOnRecord;
            author = authorOnRecord;
        } else {
            reason = askReason(name, true).value_or(reason);
        }
    }
    if (!min.isEmpty() && static_cast<float>(numbers::readDecimal(min)) > value) {
        if (!reportedToday) {
            reason = askReason(name, false).value_or(reason);
            author.clear();
        } else if (!reasonOnRecord.isEmpty()) {
            reason = reasonOnRecord;
            author = authorOnRecord;
        }
    }

    const QString line = today + u'#' + stamp.mid(11) + u'#' + historyField(reason) + u'#' +
                         historyField(author) + u'#' + text;
    if (m_surface.setStatusLine)
        m_surface.setStatusLine(QString());
    appendLineToFile(historyPath(name), line);
    if (prefs)
        prefs->setValue(prefs::kSectionDevices, key + kLastSuffix, line, true);
    if (m_surface.readingStored)
        m_surface.readingStored(name, value);
    return firmwareReply(field(text, 2), field(text, 5));
}

QString reasonQuestion(const QString& device, bool upper) {
    return QStringLiteral("Temperaturabweichung erkannt.\r\n\n") + QString(12, u' ') + device +
           QStringLiteral("\r\n\nMöchten Sie einen Grund angeben?\r\n") +
           (upper ? QStringLiteral("Maximal Wert Überschritten")
                  : QStringLiteral("Minimal Wert Überschritten"));
}

QString historyField(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'#')
            c = u' ';
    return text;
}

std::optional<QString> askForReason() {
    // No caption and visible text: the window prompter shows the program's text-entry window.
    const std::optional<QString> reason = Prompter::current().enterText(
        QString(), QStringLiteral("Geben Sie den Grund für die Abweichung an:"), QString(), false);
    if (!reason)
        return std::nullopt;
    return historyField(*reason);
}

QString SensorReadings::firmwareReply(const QString& type, const QString& version) const {
    const std::shared_ptr<SSaveIni> firmware = m_firmware ? m_firmware() : nullptr;
    const QString offered = stored(firmware.get(), type, kFirmwareVersionKey);
    if (versionNumber(offered) > versionNumber(version))
        return stored(firmware.get(), type, kFirmwareUrlKey);
    return QStringLiteral("OK");
}

} // namespace sensors
