#include "monitoring/PendingReasons.h"

#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "sensors/Fields.h"
#include "sensors/HistoryFile.h"
#include "sensors/HistoryTable.h"
#include "sensors/SensorKeys.h"
#include "sensors/SensorMessage.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QFile>

namespace monitoring {

namespace {
const QString kStampFormat = QStringLiteral("dd.MM.yyyy#HH:mm");

QString listPath(const QString& sensorFolder) { return paths::join(sensorFolder, kPendingReasonsFile); }

QString lineOf(const PendingReason& reason) {
    // Device names hold no "#": the reading's fields are split at it.
    return reason.device + u'#' + reason.at.toString(kStampFormat) + u'#' + (reason.upper ? u'1' : u'0');
}

std::optional<PendingReason> parseLine(const QString& line) {
    const QDateTime at =
        QDateTime::fromString(sensors::field(line, 2) + u'#' + sensors::field(line, 3), kStampFormat);
    const QString upper = sensors::field(line, 4);
    if (!at.isValid() || !sensors::isAcceptableDeviceName(sensors::field(line, 1)) ||
        (upper != u"1" && upper != u"0") || !sensors::field(line, 5).isEmpty())
        return std::nullopt;
    return PendingReason{sensors::field(line, 1), at, upper == u"1"};
}

// The history line with `reason` and its author as fields 3 and 4.
QString withReason(const QString& line, const QString& reason, const QString& who) {
    QStringList fields = line.split(u'#');
    if (fields.size() > 3) {
        fields[2] = reason;
        fields[3] = who;
    }
    return fields.join(u'#');
}

bool breaks(const QString& line, const std::optional<double>& limit, bool upper) {
    if (!limit)
        return true;
    const float value = static_cast<float>(numbers::readDecimal(sensors::field(line, 8)));
    return upper ? value > static_cast<float>(*limit) : value < static_cast<float>(*limit);
}

// The reading at the breach's start without a reason whose value broke the limit (another reading
// of the same minute may be back in range).
bool isEventLine(const QString& line, const QString& stamp, const std::optional<double>& limit, bool upper) {
    return line.startsWith(stamp + u'#') && sensors::field(line, 3).isEmpty() && breaks(line, limit, upper);
}

// Rewrites the list without the answered question; lines that could not be read stay byte for byte.
bool removeFromList(const QString& sensorFolder, const PendingReason& answered) {
    QFile file(listPath(sensorFolder));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    lines.removeIf([&](const QByteArray& line) {
        return line.isEmpty() || parseLine(QString::fromUtf8(line)) == answered;
    });
    if (lines.isEmpty())
        return QFile::remove(listPath(sensorFolder));
    return atomicfile::write(listPath(sensorFolder), lines.join('\n') + '\n');
}

void storeReason(const QString& sensorFolder, SSaveIni& prefs, const PendingReason& pending,
                 const QString& reason, const QString& who) {
    const QString stamp = pending.at.toString(kStampFormat);
    const QString limitKey = pending.device + sensors::kHistorySuffix +
                             (pending.upper ? sensors::kMaxSuffix : sensors::kMinSuffix);
    QString limitText;
    prefs.getValue(prefs::kSectionDevices, limitKey, limitText);
    const std::optional<double> limit = sensors::limitValue(limitText);
    // The one rewrite of a history file: the answer belongs to the reading that started the breach.
    const QString path = paths::join(sensorFolder, pending.device + sensors::kHistorySuffix);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        file.close();
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (isEventLine(lines[i], stamp, limit, pending.upper)) {
                lines[i] = withReason(lines[i], reason, who);
                atomicfile::write(path, lines.join(u'\n').toUtf8());
                break;
            }
    }
    // While the breach stands, later readings of that day take the reason on record.
    const QString key = pending.device + sensors::kHistorySuffix + sensors::kLastSuffix;
    QString last;
    prefs.getValue(prefs::kSectionDevices, key, last);
    if (sensors::field(last, 1) == sensors::field(stamp, 1) && sensors::field(last, 3).isEmpty() &&
        breaks(last, limit, pending.upper))
        prefs.setValue(prefs::kSectionDevices, key, withReason(last, reason, who), true);
}
} // namespace

bool keepPendingReason(const QString& sensorFolder, const PendingReason& reason) {
    return sensors::appendLineToFile(listPath(sensorFolder), lineOf(reason)) == sensors::kAppended;
}

PendingList parsePendingReasons(const QByteArray& bytes) {
    PendingList list;
    // Line by line as the rewrite reads them, so both see the same questions: a byte-order mark
    // that starts a line is no part of it, wherever an editor left it.
    for (const QByteArray& bytesOfLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(bytesOfLine);
        if (line.isEmpty())
            continue;
        if (const std::optional<PendingReason> reason = parseLine(line))
            list.reasons.append(*reason);
        else
            ++list.unreadable;
    }
    return list;
}

PendingList readPendingReasons(const QString& sensorFolder) {
    QFile file(listPath(sensorFolder));
    return file.open(QIODevice::ReadOnly) ? parsePendingReasons(file.readAll()) : PendingList();
}

QList<PendingReason> pendingReasons(const QString& sensorFolder) {
    return readPendingReasons(sensorFolder).reasons;
}

void askPendingReasons(const QString& sensorFolder, SSaveIni& prefs, const AskWho& askWho) {
    QList<PendingReason> skipped; // the list could not be rewritten: asked once only
    for (;;) {
        // Read anew each time: readings that arrive while a box stands may add questions.
        QList<PendingReason> list = pendingReasons(sensorFolder);
        list.removeIf([&](const PendingReason& r) { return skipped.contains(r); });
        if (list.isEmpty())
            return;
        const PendingReason pending = list.first();
        const QString question = sensors::reasonQuestion(pending.device, pending.upper) +
                                 QStringLiteral("\r\nam ") +
                                 pending.at.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" um ") +
                                 pending.at.toString(QStringLiteral("HH:mm"));
        if (Prompter::current().question(question)) {
            std::optional<QString> who = askWho ? askWho() : std::optional<QString>(QString());
            if (!who)
                return; // nobody logged in: the question waits for the next start
            const std::optional<QString> reason = sensors::askForReason();
            if (reason && !reason->isEmpty())
                storeReason(sensorFolder, prefs, pending, *reason, *who);
        }
        if (!removeFromList(sensorFolder, pending))
            skipped.append(pending);
    }
}

} // namespace monitoring
