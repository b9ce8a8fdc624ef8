#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class SSaveIni;

// "Serverdaten/Grenzwerte.log": one line per change of a device's MIN, MAX or "Ausgeschaltet",
// appended and never rewritten, so that an inspector sees who changed a limit when.
namespace sensors {

inline const QString kTraceFile = QStringLiteral("Grenzwerte.log");
inline const QString kWhatMin = QStringLiteral("MIN");
inline const QString kWhatMax = QStringLiteral("MAX");
inline const QString kWhatSwitchedOff = QStringLiteral("Ausgeschaltet");

struct LimitChange {
    QDateTime when; // local time
    QString device; // history file name with ".dat"
    QString what;   // kWhatMin, kWhatMax or kWhatSwitchedOff
    QString oldValue;
    QString newValue;
    QString who;
};

// A line of the trace that could not be read, with what could still be made out of it.
struct UnreadableTraceLine {
    QDate day;      // its own date, or the date of the readable line before it; invalid when none
    QString device; // empty when not readable
};

struct LimitTrace {
    QList<LimitChange> changes; // in file order
    QList<UnreadableTraceLine> unreadable;
};

// "dd.MM.yyyy#HH:mm:ss#device#what#old#new#who"; '#' cannot occur in a device or user name. A time
// in the hour that comes twice in autumn carries " MESZ" or " MEZ".
QString traceLine(const LimitChange& change);
// Lines of another form give nothing.
std::optional<LimitChange> parseTraceLine(const QString& line);
// Every line of a trace file; blank lines are neither changes nor unreadable.
LimitTrace readLimitTrace(const QByteArray& bytes);

// Appends the line to `dataFolder`/Grenzwerte.log; true when it is on disk.
bool appendLimitChange(const QString& dataFolder, const LimitChange& change);
// The trace file of `dataFolder`; empty when it is missing.
LimitTrace readLimitChanges(const QString& dataFolder);

// The account of the operating system: who a record names where no Mehlora user can sign in (the
// sensor service without a display).
QString systemAccount();

// Stores a device key of section "Server Gerät" (suffix "-MIN", "-MAX" or "-Deaktiv") and, when
// the value changes, appends the change by `who` to the trace. A change whose trace line cannot be
// written is taken back: no limit changes without its line. False when nothing was changed.
bool storeDeviceSetting(SSaveIni& prefs, const QString& dataFolder, const QString& deviceKey,
                        const QString& suffix, const QString& value, const QString& who);

// The stored text of a device key; a switch never set reads "0".
QString storedDeviceSetting(const SSaveIni& prefs, const QString& deviceKey, const QString& suffix);

} // namespace sensors
