#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

class SSaveIni;

// Limit questions that came up while only the service ran: kept in the data folder and asked in
// the window when it next owns the sensors, with the time of the event.
namespace monitoring {

inline const QString kPendingReasonsFile = QStringLiteral("Offene Gründe.txt");

struct PendingReason {
    QString device;
    QDateTime at; // to the minute, as the history line has it
    bool upper = false;
};

// `sensorFolder` is the history folder ("Serverdaten").
bool keepPendingReason(const QString& sensorFolder, const PendingReason& reason);
QList<PendingReason> pendingReasons(const QString& sensorFolder);

// Asks each one (Yes/No, then the reason). A reason goes into the history line of that event and,
// when it is still the device's last reading, into its last-reading key. The list is empty after.
void askPendingReasons(const QString& sensorFolder, SSaveIni& prefs);

} // namespace monitoring
