#include "update/UpdateDownload.h"

#include "platform/InternetClient.h"
#include "platform/Paths.h"
#include "sharing/StatusList.h"
#include "update/Signature.h"

#include <QFile>
#include <QFileInfo>

namespace update {

namespace {
const QString kAgent = QStringLiteral("HTTPGET");

// The failure in German for the log; never the host's address.
QString failureText(const internet::Result& result) {
    if (result.outcome == internet::Outcome::NoConnection)
        return QStringLiteral("Keine Verbindung zum Updateserver.");
    if (result.status >= 400)
        return QStringLiteral("Der Updateserver meldet den Fehler %1.").arg(result.status);
    return QStringLiteral("Die Datei konnte nicht heruntergeladen oder gespeichert werden.");
}

// One file of the update; on failure the local file is gone, so that no older copy is taken
// for the new one.
bool downloadOne(const UpdateHost& host, const QString& path, const QString& localPath,
                 const QString& firstLine, const DownloadReport& report) {
    report.log(firstLine);
    report.log(QStringLiteral("Anfrage gesendet. Warte auf Antwort ..."));
    bool found = false;
    qint64 shown = -1;
    internet::Control control;
    control.progress = [&](qint64 done, qint64 total) {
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
        QFile::remove(localPath);
        report.log(failureText(result));
        return false;
    }
    if (!found)
        report.log(QStringLiteral("Datei gefunden. Download beginnt ..."));
    const qint64 size = QFileInfo(localPath).size();
    report.counter(counterText(size, size));
    return true;
}

bool signatureVerifies(const UpdateHost& host, const QString& path, const QString& localPath) {
    const internet::HttpReply signature =
        internet::Client(kAgent).httpGet(host.url(path + QStringLiteral(".sig")));
    return signature.success() && signature.status == 200 &&
           verifyFileSignature(localPath, signature.body, host.publicKey);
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

int percentOf(qint64 done, qint64 size) { return size > 0 ? int(done * 100 / size) : 0; }

QString counterText(qint64 done, qint64 size) {
    return QString::asprintf("%i %% (%i / %i kBytes)", percentOf(done, size), int(done / 1024),
                             int(size / 1024));
}

DownloadOutcome downloadUpdate(const UpdateHost& host, const QString& programFolder,
                               const QString& architecture, const DownloadReport& report) {
    DownloadOutcome outcome;
    const QString updater = paths::join(programFolder, kUpdaterFile);
    const QString program = paths::join(programFolder, kNewProgramFile);
    const auto fetch = [&](const QString& path, const QString& localPath, const QString& firstLine,
                           int failure) {
        if (!downloadOne(host, path, localPath, firstLine, report)) {
            outcome.errorCount += failure;
            return;
        }
        report.log(QStringLiteral("Download abgeschlossen."));
        report.progress(100);
        if (!signatureVerifies(host, path, localPath)) {
            report.log(QStringLiteral("Die Signatur der Datei fehlt oder ist ungültig."));
            outcome.badSignature = true;
        }
    };
    fetch(QStringLiteral("/Updater.exe"), updater,
          QStringLiteral("Vorgang initialisiert. Suche nach Updater wird gestartet ..."), 1);
    fetch(programPathFor(architecture), program,
          QStringLiteral("Vorgang initialisiert. Suche nach Mehlora wird gestartet ..."), 10);
    report.progress(0);
    if (outcome.badSignature) {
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

QString closingMessage(const DownloadOutcome& outcome, const QString& programFolder) {
    if (outcome.badSignature)
        return kBadSignature;
    if (outcome.errorCount == 1)
        return kUpdaterMissing + paths::join(programFolder, kNewProgramFile);
    if (outcome.errorCount == 11)
        return kNothingDownloaded;
    return {};
}

} // namespace update
