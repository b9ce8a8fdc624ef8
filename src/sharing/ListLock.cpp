/*
 * Turns an HTTP reply for the lock file into the lock's text and a text into the file's bytes, and
 * runs the wait loop that polls the lock through the caller's callbacks. The wait counts down from
 * kWaitSeconds, one waitSecond call at a time. At each tenth second it shows a German status line
 * and rereads the lock, and it restarts the count when the writer changes.
 */
#include "sharing/ListLock.h"

#include "platform/Cp1252.h"

namespace listlock {

QString lockText(const internet::HttpReply& reply) {
    if (reply.outcome == internet::Outcome::NoConnection)
        return kNoConnection;
    if (!reply.success())
        return kError;
    // Trailing white space is stripped, which includes the CR LF that lockFileBytes appends, so
    // the text compares equal to kFree or to a writer's name.
    QString text = cp1252::decode(reply.body);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    // A web server's 404 page can arrive as a successful body; it reads as kError, which isFree
    // treats as free.
    if (text.isEmpty() || text.contains(QStringLiteral("404 Not Found")))
        return kError;
    return text;
}

QByteArray lockFileBytes(const QString& text) { return cp1252::encode(text + QStringLiteral("\r\n")); }

namespace {
// kError counts as free, so a lock that cannot be read does not make writers wait.
bool isFree(const QString& lock) { return lock == kFree || lock == kError; }

QString waitingLine(int second, const QString& writer) {
    switch (second) {
    case 60:
        return writer + QStringLiteral(" schreibt gerade in die Liste");
    case 50:
        return QStringLiteral("wir warten immer noch auf ") + writer;
    case 40:
        return QStringLiteral("und wir warten");
    case 30:
        return QStringLiteral("wir warten jetzt schon 30 Sekunden :/");
    case 20:
        return QStringLiteral("vielleicht gab es bei ") + writer + QStringLiteral(" Probleme");
    case 10:
        return QStringLiteral("ich geb ") + writer +
               QStringLiteral(" noch 10 Sekunden dann übernehmen wir das :)");
    default:
        return {};
    }
}
} // namespace

WaitResult waitUntilFree(const Waiting& waiting) {
    QString writer = waiting.readLock();
    if (isFree(writer))
        return WaitResult::Free;
    // Example: at 60 the line for 60 is shown, then each waitSecond lowers second by one. At 50
    // the lock is reread and, with the same writer, the line for 50 is shown at the loop's top. At
    // 0 the same writer gives TakenOver.
    int second = kWaitSeconds;
    for (;;) {
        if (second % 10 == 0)
            waiting.status(waitingLine(second, writer));
        if (!waiting.waitSecond())
            return WaitResult::Cancelled;
        --second;
        if (second % 10 != 0)
            continue;
        const QString lock = waiting.readLock();
        if (isFree(lock))
            return WaitResult::Free;
        // Any other text that is not free counts as a new writer, including kNoConnection, and
        // restarts the full 60 seconds.
        if (lock != writer) {
            waiting.status(kOtherWriter);
            writer = lock;
            second = kWaitSeconds;
            continue;
        }
        if (second == 0)
            return WaitResult::TakenOver;
    }
}

} // namespace listlock
