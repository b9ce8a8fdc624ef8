/*
 * Fetches one file into memory with a bounded, timed GET and passes it to atomicfile::write only
 * when the status is 200.
 */
#include "update/DownloadFile.h"

#include "platform/AtomicFile.h"
#include "platform/InternetClient.h"

#include <QUrl>

namespace update {

bool downloadFile(const QString& address, const QString& localPath, std::chrono::milliseconds timeLimit,
                  qint64 maxBytes) {
    // The address must parse in StrictMode and have a host and an http or https scheme; anything
    // else fails before any request is made.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    internet::Control control;
    control.timeLimit = timeLimit;
    control.maxBytes = maxBytes;
    // Into memory first: the status decides before anything of the old file changes.
    const internet::HttpReply reply =
        internet::Client(QStringLiteral("MFC_Downloader")).httpGet(address, control);
    return reply.ok() && reply.status == 200 && atomicfile::write(localPath, reply.body);
}

} // namespace update
