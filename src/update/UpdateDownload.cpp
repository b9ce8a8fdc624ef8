/*
 * Downloads the updater and the program build for this processor. Each file is hashed as it
 * streams to disk, and then its ".sig" file is fetched and checked. downloadUpdate runs fetch for
 * both files in order: downloadOne writes and hashes the file, and checkSignature sets flags on
 * the shared DownloadOutcome. Progress goes out through the DownloadReport callbacks. When any
 * refusal flag is set, both local files are deleted, and closingMessage turns the outcome into the
 * final text.
 */
#include "update/UpdateDownload.h"

#include "platform/InternetClient.h"
#include "platform/Paths.h"
#include "sharing/StatusList.h"
#include "update/Signature.h"
#include "update/Version.h"

#include <QFile>
#include <QFileInfo>

namespace update {

namespace {
const QString kAgent = QStringLiteral("HTTPGET");
// A signature file has four short lines.
constexpr qint64 kMaxSignatureBytes = 4096;

QString tooLargeText(qint64 maxBytes) {
    // Whole megabytes, rounded down: 536870912 bytes gives 512.
    return QStringLiteral("Die Datei ist größer als %1 MB und wurde nicht heruntergeladen.")
        .arg(maxBytes / (1024 * 1024));
}

// The failure in German for the log; never the host's address.
QString failureText(const internet::Result& result) {
    if (result.outcome == internet::Outcome::NoConnection)
        return QStringLiteral("Keine Verbindung zum Updateserver.");
    // Statuses from 400 up are named; any other failure gets the generic text.
    if (result.status >= 400)
        return QStringLiteral("Der Updateserver meldet den Fehler %1.").arg(result.status);
    return QStringLiteral("Die Datei konnte nicht heruntergeladen oder gespeichert werden.");
}

// One file of the update, hashed as it arrives; on failure the local file is gone, so that no
// older copy is taken for the new one.
bool downloadOne(const UpdateHost& host, const QString& path, const QString& localPath,
                 const QString& firstLine, const DownloadReport& report, FileHash& hash,
                 DownloadOutcome& outcome) {
    report.log(firstLine);
    report.log(QStringLiteral("Anfrage gesendet. Warte auf Antwort ..."));
    bool found = false;
    // Starts at -1 so that the first progress report, even at 0 bytes, is shown.
    qint64 shown = -1;
    internet::Control control;
    control.maxBytes = host.maxBytes;
    // Each received chunk goes into the hash in arrival order, so the file need not be read again
    // for its hash.
    control.received = [&](const char* data, qint64 size) { hash.add(data, size); };
    control.progress = [&](qint64 done, qint64 total) {
        // The first report with a known size or any bytes counts as the file being found; reports
        // with an unchanged byte count are skipped.
        if (!found && (total > 0 || done > 0)) {
            found = true;
            report.log(QStringLiteral("Datei gefunden. Download beginnt ..."));
        }
        if (found && done != shown) {
            shown = done;
            report.progress(percentOf(done, total));
            report.counter(counterText(done, total));
        }
    };
    const internet::Result result =
        internet::Client(kAgent).httpGetToFile(host.url(path), localPath, control);
    report.progress(0);
    if (!result.ok()) {
        // The partial file is removed on every failure, the size limit included.
        QFile::remove(localPath);
        if (result.outcome == internet::Outcome::TooLarge) {
            outcome.tooLarge = true;
            report.log(tooLargeText(host.maxBytes));
        } else {
            report.log(failureText(result));
        }
        return false;
    }
    // A download that ended without any progress report still logs the found line, so the log
    // reads the same either way.
    if (!found)
        report.log(QStringLiteral("Datei gefunden. Download beginnt ..."));
    // The final counter uses the size on disk for both values, so it shows 100 %.
    const qint64 size = QFileInfo(localPath).size();
    report.counter(counterText(size, size));
    return true;
}

// The host's signature for the file: it must verify with the configured key, name this file,
// and carry a version newer than the running one, so that an older signed build offered
// under a newer "/version.txt" is refused.
void checkSignature(const UpdateHost& host, const QString& path, const QByteArray& fileHash,
                    qint64 runningNumber, const DownloadReport& report, DownloadOutcome& outcome) {
    internet::Control control;
    control.maxBytes = kMaxSignatureBytes;
    const internet::HttpReply text =
        internet::Client(kAgent).httpGet(host.url(path + QStringLiteral(".sig")), control);
    const std::optional<SignatureFile> signature =
        text.success() && text.status == 200 ? parseSignatureFile(text.body) : std::nullopt;
    const std::optional<SignedRelease> release =
        signature && host.publicKey ? verifySignature(*signature, fileHash, *host.publicKey) : std::nullopt;
    // path.mid(1) drops the leading "/", so "/Mehlora.exe" must be signed as "Mehlora.exe".
    if (!release || release->file != path.mid(1)) {
        report.log(QStringLiteral("Die Signatur der Datei fehlt oder ist ungültig."));
        outcome.badSignature = true;
    } else if (release->number <= runningNumber) {
        report.log(QStringLiteral("Die signierte Version %1 ist nicht neuer als die laufende.")
                       .arg(release->version));
        outcome.notNewer = true;
    }
}
} // namespace

QString programPathFor(const QString& architecture) {
    return architecture == QLatin1String("x86_64") ? QStringLiteral("/Mehlora.exe")
                                                   : QStringLiteral("/Mehlorax32.exe");
}

QString announcement(const QString& versionText) {
    QString text = versionText;
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return QStringLiteral("Neue Version gefunden\r\n\r\n") + text +
           QStringLiteral("\r\n\r\nWillst du sie installieren?");
}

QString withLogLine(const QString& log, const QString& line) { return statuslist::withLine(log, line, 10); }

// Example: 524288 of 2097152 bytes gives 25; done * 100 is computed in 64 bits.
int percentOf(qint64 done, qint64 size) { return size > 0 ? int(done * 100 / size) : 0; }

QString counterText(qint64 done, qint64 size) {
    return QString::asprintf("%i %% (%i / %i kBytes)", percentOf(done, size), int(done / 1024),
                             int(size / 1024));
}

DownloadOutcome downloadUpdate(const UpdateHost& host, const QString& programFolder,
                               const QString& architecture, const QString& runningVersion,
                               const DownloadReport& report) {
    DownloadOutcome outcome;
    const qint64 runningNumber = versionNumber(runningVersion);
    const QString updater = paths::join(programFolder, kUpdaterFile);
    const QString program = paths::join(programFolder, kNewProgramFile);
    // failure is the weight added to errorCount: 1 for the updater and 10 for the program, so 11
    // means that neither arrived.
    const auto fetch = [&](const QString& path, const QString& localPath, const QString& firstLine,
                           int failure) {
        FileHash hash;
        if (!downloadOne(host, path, localPath, firstLine, report, hash, outcome)) {
            outcome.errorCount += failure;
            return;
        }
        report.log(QStringLiteral("Download abgeschlossen."));
        report.progress(100);
        // finish is called once, and only for a file that downloaded; the signature check then
        // needs just the hash.
        checkSignature(host, path, hash.finish(), runningNumber, report, outcome);
    };
    fetch(QStringLiteral("/Updater.exe"), updater,
          QStringLiteral("Vorgang initialisiert. Suche nach Updater wird gestartet ..."), 1);
    // The program is fetched even when the updater failed.
    fetch(programPathFor(architecture), program,
          QStringLiteral("Vorgang initialisiert. Suche nach Mehlora wird gestartet ..."), 10);
    report.progress(0);
    // A refusal takes priority over download errors: both files are deleted, whichever one caused
    // it.
    if (outcome.refused()) {
        QFile::remove(updater);
        QFile::remove(program);
        report.log(QStringLiteral("Die heruntergeladenen Dateien wurden gelöscht."));
    } else if (outcome.errorCount == 0) {
        report.log(QStringLiteral("Alle Downloads abgeschlossen."));
        report.waitBeforeClosing();
        report.progress(100);
    }
    return outcome;
}

QString closingMessage(const DownloadOutcome& outcome, const UpdateHost& host, const QString& programFolder) {
    // When several flags are set, the order decides the message: signature, then version, then
    // size, then failed downloads. An errorCount of 10 alone gives no message.
    if (outcome.badSignature)
        return kBadSignature;
    if (outcome.notNewer)
        return kNotNewer;
    if (outcome.tooLarge)
        return kTooLarge.arg(host.maxBytes / (1024 * 1024));
    if (outcome.errorCount == 1)
        return kUpdaterMissing + paths::join(programFolder, kNewProgramFile);
    if (outcome.errorCount == 11)
        return kNothingDownloaded;
    return {};
}

} // namespace update
