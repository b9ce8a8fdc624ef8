#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class SSaveIni;

// Limit questions wait in the data folder, one per breach, until someone at the window answers
// them: the service keeps every one, the window asks them after the reading was stored and
// answered, so that no question box ever holds up a sensor.
namespace monitoring {

inline const QString kPendingReasonsFile = QStringLiteral("Offene Gründe.txt");

struct PendingReason {
    QString device;
    QDateTime at; // the start of the breach, to the minute, as the history line has it
    bool upper = false;
    bool operator==(const PendingReason&) const = default;
};

struct PendingList {
    QList<PendingReason> reasons;
    int unreadable = 0; // lines that are not a question; they stay in the file
};

// `sensorFolder` is the history folder ("Serverdaten").
bool keepPendingReason(const QString& sensorFolder, const PendingReason& reason);
PendingList readPendingReasons(const QString& sensorFolder);
PendingList parsePendingReasons(const QByteArray& bytes);
QList<PendingReason> pendingReasons(const QString& sensorFolder);

// Who typed a reason: the name of a Mehlora user who logged in for it, nothing when the login was
// cancelled (the question then waits).
using AskWho = std::function<std::optional<QString>()>;

// Asks the waiting questions one by one (Yes/No, who, then the reason), also those kept while it
// asks. A reason and its author go into the history line of the breach's start and, while the
// breach stands, into the device's last-reading key. A question leaves the file when it was
// answered; a cancelled login leaves it and every later one for the next start.
void askPendingReasons(const QString& sensorFolder, SSaveIni& prefs, const AskWho& askWho = {});

} // namespace monitoring
