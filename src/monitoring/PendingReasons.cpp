#include "monitoring/PendingReasons.h"

#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "sensors/HistoryTable.h"
#include "sensors/Fields.h"
#include "sensors/HistoryFile.h"
#include "sensors/SensorKeys.h"
#include "sensors/SensorMessage.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QFile>

namespace monitoring {

namespace {
const QString kStampFormat = QStringLiteral("dd.MM.yyyy#HH:mm");

QString listPath(const QString& sensorFolder) { return paths::join(sensorFolder, kPendingReasonsFile); }

// The history line of the event without a reason gets `reason` as its third field.
QString withReason(const QString& line, const QString& reason) {
    QStringList fields = line.split(u'#');
    if (fields.size() > 2)
        fields[2] = reason;
    return fields.join(u'#');
}

// The reading of that minute without a reason whose value broke the limit (another reading of
// the same minute may be back in range).
bool isEventLine(const QString& line, const QString& stamp, const std::optional<double>& limit, bool upper) {
    if (!line.startsWith(stamp + u'#') || !sensors::field(line, 3).isEmpty())
        return false;
    if (!limit)
        return true;
    const float value = static_cast<float>(numbers::readDecimal(sensors::field(line, 8)));
    return upper ? value > static_cast<float>(*limit) : value < static_cast<float>(*limit);
}
} // namespace

bool keepPendingReason(const QString& sensorFolder, const PendingReason& reason) {
    // Device names hold no "#": the reading's fields are split at it.
    return sensors::appendLineToFile(listPath(sensorFolder), reason.device + u'#' +
                                                                  reason.at.toString(kStampFormat) + u'#' +
                                                                  (reason.upper ? u'1' : u'0')) == sensors::kAppended;
}

QList<PendingReason> pendingReasons(const QString& sensorFolder) {
    QFile file(listPath(sensorFolder));
    QList<PendingReason> list;
    if (!file.open(QIODevice::ReadOnly))
        return list;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QDateTime at = QDateTime::fromString(sensors::field(line, 2) + u'#' + sensors::field(line, 3), kStampFormat);
        if (at.isValid() && sensors::isAcceptableDeviceName(sensors::field(line, 1)))
            list.append({sensors::field(line, 1), at, sensors::field(line, 4) == u"1"});
    }
    return list;
}

void askPendingReasons(const QString& sensorFolder, SSaveIni& prefs) {
    const QList<PendingReason> list = pendingReasons(sensorFolder);
    if (list.isEmpty())
        return;
    // Taken off first: a window closed during a question must not ask it twice.
    QFile::remove(listPath(sensorFolder));
    for (const PendingReason& pending : list) {
        const QString question = sensors::reasonQuestion(pending.device, pending.upper) +
                                 QStringLiteral("\r\nam ") + pending.at.toString(QStringLiteral("dd.MM.yyyy")) +
                                 QStringLiteral(" um ") + pending.at.toString(QStringLiteral("HH:mm"));
        const std::optional<QString> reason = sensors::askForReason(question);
        if (!reason || reason->isEmpty())
            continue;
        const QString stamp = pending.at.toString(kStampFormat);
        const QString limitKey =
            pending.device + sensors::kHistorySuffix + (pending.upper ? sensors::kMaxSuffix : sensors::kMinSuffix);
        QString limitText;
        prefs.getValue(prefs::kSectionDevices, limitKey, limitText);
        const std::optional<double> limit = sensors::limitValue(limitText);
        const QString path = paths::join(sensorFolder, pending.device + sensors::kHistorySuffix);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            file.close();
            for (qsizetype i = lines.size() - 1; i >= 0; --i)
                if (isEventLine(lines[i], stamp, limit, pending.upper)) {
                    lines[i] = withReason(lines[i], *reason);
                    atomicfile::write(path, lines.join(u'\n').toUtf8());
                    break;
                }
        }
        // Later readings of that day reuse the reason on record.
        const QString key = pending.device + sensors::kHistorySuffix + sensors::kLastSuffix;
        QString last;
        prefs.getValue(prefs::kSectionDevices, key, last);
        if (isEventLine(last, stamp, limit, pending.upper))
            prefs.setValue(prefs::kSectionDevices, key, withReason(last, *reason), true);
    }
}

} // namespace monitoring
