#pragma once
#include "platform/InternetClient.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The lock file "sync.ini" of the shared list: "OK" when nobody writes the list, otherwise the
// name of the writer. Writers wait for it, and take it over from a writer who keeps it too long.
namespace listlock {

inline const QString kFree = QStringLiteral("OK");
inline const QString kError = QStringLiteral("ERROR");
inline const QString kNoConnection = QStringLiteral("Keine verbindung");

// The lock as read over HTTP: trailing white space removed; a missing file or an empty answer
// reads as "ERROR", no answer at all as "Keine verbindung".
QString lockText(const internet::HttpReply& reply);
// The file's bytes: the text as its one line.
QByteArray lockFileBytes(const QString& text);

inline constexpr int kWaitSeconds = 60;

struct Waiting {
    std::function<QString()> readLock;
    std::function<void(const QString&)> status;
    // Lets one second pass; false when the wait is to end at once.
    std::function<bool()> waitSecond;
};

enum class WaitResult { Free, TakenOver, Cancelled };

// Waits until the lock reads free, reading it every 10 seconds, for at most 60 seconds of one
// writer; a new writer starts the 60 seconds again.
WaitResult waitUntilFree(const Waiting& waiting);

inline const QString kOtherWriter = QStringLiteral("Traurig aber war jetzt warten jetzt auf einen anderen");

} // namespace listlock
