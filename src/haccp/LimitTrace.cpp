/*
 * Writes and reads the trace of limit changes, one '#'-separated line per change, and tells who
 * made each. storeDeviceSetting is the path for writes: it reads the old value, stores the new one
 * and, when the two differ, appends a line built by traceLine. readLimitChanges turns the file
 * back into changes through parseTraceLine. The acting user is the one last given to
 * setSignedInUser, kept in one string for the whole process.
 */
#include "haccp/LimitTrace.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sensors/HistoryFile.h"
#include "sensors/SensorKeys.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QDir>
#include <QFile>
#include <pwd.h>
#include <unistd.h>

namespace haccp {
namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QString& signedInUser() {
    // Empty until setSignedInUser gives a name.
    static QString user;
    return user;
}

// The name of the effective user from the password database, or $USER when no entry is found.
QString systemAccount() {
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// Any suffix other than the MIN and MAX ones is traced as the switch.
QString whatOf(const QString& suffix) {
    if (suffix == sensors::kMinSuffix)
        return kWhatMin;
    if (suffix == sensors::kMaxSuffix)
        return kWhatMax;
    return kWhatSwitchedOff;
}

// '#' would shift the fields of the line; line ends would split it.
QString clean(QString text) {
    for (QChar& c : text)
        if (c == u'#' || c.category() == QChar::Other_Control)
            c = u' ';
    return text;
}
} // namespace

// The time is written without a zone and read back as local time. Each text is cleaned, so the
// line always splits back into seven fields.
QString traceLine(const LimitChange& change) {
    return QStringList{change.when.toString(kDateFormat), change.when.toString(kTimeFormat),
                       clean(change.device), clean(change.what), clean(change.oldValue),
                       clean(change.newValue), clean(change.who)}
        .join(u'#');
}

std::optional<LimitChange> parseTraceLine(const QString& line) {
    // Trimming drops the '\r' of a "\r\n" line end; exactly seven fields and a non-empty device
    // are needed.
    const QStringList fields = line.trimmed().split(u'#');
    if (fields.size() != 7)
        return std::nullopt;
    const QDate date = QDate::fromString(fields[0], kDateFormat);
    const QTime time = QTime::fromString(fields[1], kTimeFormat);
    if (!date.isValid() || !time.isValid() || fields[2].isEmpty())
        return std::nullopt;
    return LimitChange{QDateTime(date, time), fields[2], fields[3], fields[4], fields[5], fields[6]};
}

bool appendLimitChange(const QString& dataFolder, const LimitChange& change) {
    if (!QDir().mkpath(dataFolder))
        return false;
    return sensors::appendLineToFile(paths::join(dataFolder, kTraceFile), traceLine(change)) ==
           sensors::kAppended;
}

QList<LimitChange> readLimitChanges(const QString& dataFolder) {
    QList<LimitChange> changes;
    QFile file(paths::join(dataFolder, kTraceFile));
    if (!file.open(QIODevice::ReadOnly))
        return changes;
    // Lines that do not parse, the empty one after the last line end among them, are left out.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (std::optional<LimitChange> change = parseTraceLine(QString::fromUtf8(line)))
            changes.append(*change);
    return changes;
}

void setSignedInUser(const QString& user) { signedInUser() = user; }

QString actingUser() { return signedInUser().isEmpty() ? systemAccount() : signedInUser(); }

bool storeDeviceSetting(SSaveIni& prefs, const QString& dataFolder, const QString& deviceKey,
                        const QString& suffix, const QString& value) {
    QString old;
    prefs.getValue(prefs::kSectionDevices, deviceKey + suffix, old);
    // A switch never set reads as off.
    if (suffix == sensors::kSwitchedOffSuffix && old.isEmpty())
        old = QStringLiteral("0");
    const bool stored = prefs.setValue(prefs::kSectionDevices, deviceKey + suffix, value, true);
    // A change is traced only when the text differs; the flag returned is that of the store alone.
    if (old != value)
        appendLimitChange(dataFolder, {Clock::current().now(), deviceKey, whatOf(suffix), old, value,
                                       actingUser()});
    return stored;
}

} // namespace haccp
