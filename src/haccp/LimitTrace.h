#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class SSaveIni;

// "Serverdaten/Grenzwerte.log": one line per change of a device's MIN, MAX or "Ausgeschaltet",
// appended and never rewritten, so that an inspector sees who changed a limit when.
namespace haccp {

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

// "dd.MM.yyyy#HH:mm:ss#device#what#old#new#who"; '#' cannot occur in a device or user name.
QString traceLine(const LimitChange& change);
// Lines of another form give nothing.
std::optional<LimitChange> parseTraceLine(const QString& line);

// Appends the line to `dataFolder`/Grenzwerte.log; true when it is on disk.
bool appendLimitChange(const QString& dataFolder, const LimitChange& change);
// Every change in the file, in file order; none when it is missing.
QList<LimitChange> readLimitChanges(const QString& dataFolder);

// The Mehlora user signed in at the moment, empty when none; the account of the operating system
// stands in for nobody.
void setSignedInUser(const QString& user);
QString actingUser();

// Stores a device key of section "Server Gerät" (suffix "-MIN", "-MAX" or "-Deaktiv") and, when
// the value changes, appends the change to the trace. Returns false when the store failed.
bool storeDeviceSetting(SSaveIni& prefs, const QString& dataFolder, const QString& deviceKey,
                        const QString& suffix, const QString& value);

} // namespace haccp
