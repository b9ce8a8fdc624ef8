/*
 * Writes and reads the trace of limit changes. traceLine turns a change into one '#'-separated
 * line, appendLimitChange appends it to the data folder's trace file, and readLimitTrace splits
 * the file back into changes and lines it could not read. storeDeviceSetting writes the new device
 * value first and the trace line after it, and takes the value back when the line cannot be
 * written, so the stored limits and the trace agree.
 */
#include "sensors/LimitTrace.h"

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

namespace sensors {
namespace {
// Shared by traceLine and parseTraceLine, so that every written date and time reads back.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// Any suffix other than the MIN and MAX ones is recorded as the switch.
QString whatOf(const QString& suffix) {
    if (suffix == kMinSuffix)
        return kWhatMin;
    if (suffix == kMaxSuffix)
        return kWhatMax;
    return kWhatSwitchedOff;
}

// '#' would shift the fields of the line; line ends would split it.
QString clean(QString text) {
    // Control characters include tab, CR and LF, so a value spread over lines still gives one line
    // of seven fields.
    for (QChar& c : text)
        if (c == u'#' || c.category() == QChar::Other_Control)
            c = u' ';
    return text;
}

// "HH:mm:ss", or with the mark of the repeated autumn hour.
std::optional<QDateTime> timeOf(const QDate& date, const QString& field) {
    // Only the first blank splits time and mark: "02:30:00 MEZ" gives 02:30:00 and "MEZ". An
    // unmarked time is the plain local time.
    const qsizetype blank = field.indexOf(u' ');
    const QTime time = QTime::fromString(blank < 0 ? field : field.left(blank), kTimeFormat);
    if (!time.isValid())
        return std::nullopt;
    const QDateTime when(date, time);
    if (blank < 0)
        return when;
    const QStringView mark = QStringView(field).mid(blank + 1);
    // Any other mark makes the line unreadable. A marked time goes with its mark to
    // inRepeatedHour, and parseTraceLine still checks the result for validity.
    if (mark != u"MESZ" && mark != u"MEZ")
        return std::nullopt;
    return inRepeatedHour(when, mark);
}
} // namespace

QString traceLine(const LimitChange& change) {
    // Date and time use formats without '#', and clean treats the other five fields, so the line
    // always splits back into exactly seven fields.
    return QStringList{change.when.toString(kDateFormat),
                       change.when.toString(kTimeFormat) + repeatedHourMark(change.when),
                       clean(change.device),
                       clean(change.what),
                       clean(change.oldValue),
                       clean(change.newValue),
                       clean(change.who)}
        .join(u'#');
}

std::optional<LimitChange> parseTraceLine(const QString& line) {
    const QStringList fields = line.trimmed().split(u'#');
    // Empty fields still count: "07.03.2024#05:04:00#a.dat#MIN##3.0#root" has an empty old value
    // and is read. Only the device must not be empty.
    if (fields.size() != 7)
        return std::nullopt;
    const QDate date = QDate::fromString(fields[0], kDateFormat);
    if (!date.isValid() || fields[2].isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> when = timeOf(date, fields[1]);
    if (!when || !when->isValid())
        return std::nullopt;
    return LimitChange{*when, fields[2], fields[3], fields[4], fields[5], fields[6]};
}

LimitTrace readLimitTrace(const QByteArray& bytes) {
    LimitTrace trace;
    QDate lastDay;
    // Lines are cut on the bytes and decoded one by one, so a broken byte sequence spoils only its
    // own line. A CR before the LF falls to trimmed.
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype pos = start; pos < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        const QString line = QString::fromUtf8(bytes.constData() + pos, end - pos);
        pos = end + 1;
        if (line.trimmed().isEmpty())
            continue;
        if (std::optional<LimitChange> change = parseTraceLine(line)) {
            lastDay = change->when.date();
            trace.changes.append(std::move(*change));
            continue;
        }
        // split always gives at least one field, so fields[0] exists even without any '#'.
        const QStringList fields = line.trimmed().split(u'#');
        UnreadableTraceLine unreadable{QDate::fromString(fields[0], kDateFormat),
                                       fields.size() > 2 ? fields[2] : QString()};
        // Before the first readable line, lastDay is still invalid.
        if (!unreadable.day.isValid())
            unreadable.day = lastDay;
        trace.unreadable.append(unreadable);
    }
    return trace;
}

bool appendLimitChange(const QString& dataFolder, const LimitChange& change) {
    if (!QDir().mkpath(dataFolder))
        return false;
    // Only kAppended counts as written.
    return appendLineToFile(paths::join(dataFolder, kTraceFile), traceLine(change)) == kAppended;
}

LimitTrace readLimitChanges(const QString& dataFolder) {
    QFile file(paths::join(dataFolder, kTraceFile));
    // A missing or unreadable file gives no changes and no unreadable lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLimitTrace(file.readAll());
}

QString systemAccount() {
    // The name of the effective user from the account database. Without one, the USER variable is
    // used, which may be empty too.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString storedDeviceSetting(const SSaveIni& prefs, const QString& deviceKey, const QString& suffix) {
    QString value;
    prefs.getValue(prefs::kSectionDevices, deviceKey + suffix, value);
    // A switch never set reads as off.
    if (suffix == kSwitchedOffSuffix && value.isEmpty())
        value = QStringLiteral("0");
    return value;
}

bool storeDeviceSetting(SSaveIni& prefs, const QString& dataFolder, const QString& deviceKey,
                        const QString& suffix, const QString& value, const QString& who) {
    // The normalised old value is compared, so storing "0" for a switch never set writes neither
    // the key nor a trace line, yet reports true.
    const QString old = storedDeviceSetting(prefs, deviceKey, suffix);
    if (old == value)
        return true;
    // An empty value reads as a missing one: no limit, switched on.
    QString before;
    // The raw stored text, which may be empty where old reads "0", so that taking the change back
    // restores the key exactly.
    prefs.getValue(prefs::kSectionDevices, deviceKey + suffix, before);
    // A failed write leaves both the key and the trace untouched.
    if (!prefs.setValue(prefs::kSectionDevices, deviceKey + suffix, value, true))
        return false;
    if (appendLimitChange(dataFolder, {Clock::current().now(), deviceKey, whatOf(suffix), old, value, who}))
        return true;
    // The trace line is missing, so the earlier text goes back. This write's own result is not
    // checked.
    prefs.setValue(prefs::kSectionDevices, deviceKey + suffix, before, true);
    return false;
}

} // namespace sensors
