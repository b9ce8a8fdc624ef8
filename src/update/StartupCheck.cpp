/*
 * Runs the start-up version check and the firmware-list download against the update host, each
 * with a time limit. StartupCheck records in m_hostSilent whether the version check reached the
 * host at all. newerVersion sets the flag and downloadFirmwareList reads and clears it, so
 * newerVersion must be called first for the skip to work.
 */
#include "update/StartupCheck.h"

#include "platform/InternetClient.h"
#include "update/DownloadFile.h"
#include "update/Version.h"

namespace update {

namespace {
// Tells apart a host that did not answer from one that answered with an error.
std::optional<QString> fetchVersion(const UpdateHost& host, std::chrono::milliseconds timeLimit,
                                    bool* answered) {
    internet::Control control;
    control.timeLimit = timeLimit;
    const internet::HttpReply reply = internet::Client(QStringLiteral("HTTPGET"))
                                          .httpGet(host.url(QStringLiteral("/version.txt")), control);
    // Every outcome except NoConnection counts as answered, even an HTTP error; a null pointer
    // skips this report.
    if (answered)
        *answered = reply.outcome != internet::Outcome::NoConnection;
    if (!reply.success())
        return std::nullopt;
    return QString::fromLatin1(reply.body);
}
} // namespace

std::optional<QString> fetchVersionText(const UpdateHost& host, std::chrono::milliseconds timeLimit) {
    return fetchVersion(host, timeLimit, nullptr);
}

bool isNewerVersionAvailable(const UpdateHost& host, const QString& runningVersion,
                             std::chrono::milliseconds timeLimit) {
    const std::optional<QString> offered = fetchVersionText(host, timeLimit);
    return offered && isNewer(*offered, runningVersion);
}

std::optional<UpdateHost> StartupCheck::newerVersion(const QString& programFolder,
                                                     const QString& runningVersion) {
    // Cleared first, so that a missing address never leaves a silent mark from an earlier call.
    m_hostSilent = false;
    const std::optional<UpdateHost> host = readUpdateHost(programFolder);
    if (!host)
        return std::nullopt;
    bool answered = false;
    const std::optional<QString> offered = fetchVersion(*host, kStartTimeLimit, &answered);
    m_hostSilent = !answered;
    if (offered && isNewer(*offered, runningVersion))
        return host;
    return std::nullopt;
}

bool StartupCheck::downloadFirmwareList(const QString& programFolder, const QString& path) {
    // The flag is used up here, so a later call asks the host again.
    const bool skip = m_hostSilent;
    m_hostSilent = false;
    const std::optional<UpdateHost> host = readUpdateHost(programFolder);
    if (skip || !host)
        return false;
    return downloadFile(host->url(QStringLiteral("/UpdateController.ini")), path, kStartTimeLimit);
}

} // namespace update
