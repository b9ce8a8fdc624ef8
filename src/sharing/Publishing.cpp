/*
 * Carries out the server side of sharing: uploading a recipe's three files to both FTP servers,
 * reading the uploader's entries from the shared list, and adding or removing entries under the
 * list's lock. Every list change goes through changeList. It waits on the lock with
 * listlock::waitUntilFree, writes the uploader's name into the lock, then downloads, changes and
 * uploads the list, and finally writes kFree back. Local copies of the lock and the list are kept
 * in the temporary folder, which localFile creates on demand. Status and progress go out through
 * the Report callbacks, and controlOf hands the report's cancel flag to each transfer.
 */
#include "sharing/Publishing.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "recipes/RecipeFile.h"
#include "sharing/ListLock.h"
#include "sharing/SharedList.h"

#include <QDir>
#include <QFile>

namespace sharing {

namespace {
using internet::Outcome;

const QString kFtpAgent = QStringLiteral("HServer");
const QString kHttpAgent = QStringLiteral("HTTPGET");

// The temporary folder is created on every call, so callers need not create it; a failed mkpath
// only shows later, as a failed write or download.
QString localFile(const Session& session, const QString& name) {
    const QString folder = temporaryFolder(session.programFolder);
    QDir().mkpath(folder);
    return paths::join(folder, name);
}

QString errorText(const internet::Result& result) {
    switch (result.outcome) {
    case Outcome::NoConnection:
        return QStringLiteral("Keine Verbindung zum Server");
    case Outcome::NotFound:
        return QStringLiteral("Die Datei gibt es auf dem Server nicht");
    case Outcome::Cancelled:
        return QStringLiteral("Abgebrochen");
    default:
        return QStringLiteral("Die Übertragung ist fehlgeschlagen");
    }
}

// Only the cancel flag is carried over; the time and size limits keep the Control defaults.
internet::Control controlOf(const Report& report) {
    internet::Control control;
    control.cancel = report.cancel;
    return control;
}

// An FTP put that reports a failed connection in the status list.
bool put(const internet::FtpServer& server, const QString& remote, const QString& local, const Report& report,
         const internet::Control& control, internet::Result* outcome = nullptr) {
    // An unset server is skipped without any transfer and without touching *outcome, so a caller's
    // preset result stays as it was.
    if (!server.isSet())
        return false;
    const internet::Result result = internet::Client(kFtpAgent).ftpPut(server, remote, local, control);
    if (result.outcome == Outcome::NoConnection)
        report.status(kConnectionFailed);
    if (outcome)
        *outcome = result;
    return result.ok();
}

// The lock text is written to a local sync.ini first; the upload is tried only when that local
// write succeeded.
bool writeListLock(const Session& session, const QString& text, const Report& report,
                   const internet::Control& control) {
    const QString local = localFile(session, QStringLiteral("sync.ini"));
    return atomicfile::write(local, listlock::lockFileBytes(text)) &&
           put(session.endpoints.main, kLockPath, local, report, control);
}

// One change of the shared list under its lock. The server's list is only replaced by one made
// from a complete download, or created when the server has none; a failed upload puts the
// downloaded list back.
void changeList(const Session& session, const Report& report, const QString& preparing,
                const std::function<QByteArray(const QByteArray&)>& change, const QString& done) {
    // Only a cancelled wait returns before the lock is taken; Free and TakenOver both go on to
    // write the uploader's name into the lock.
    const listlock::WaitResult waited = listlock::waitUntilFree(
        {[&] { return readListLock(session.endpoints); }, report.status, report.waitSecond});
    if (waited == listlock::WaitResult::Cancelled)
        return;
    report.status(preparing);
    writeListLock(session, session.uploader, report, controlOf(report));

    // Whatever happens below, the lock is given back and the list is not left missing.
    const internet::Control uncancelled;
    const QString oldList = localFile(session, QStringLiteral("rezeptliste.old"));
    const internet::Result got = internet::Client(kFtpAgent).ftpGet(session.endpoints.main, kListPath,
                                                                    oldList, true, controlOf(report));
    // NotFound means the server has no list yet, so the change starts from empty bytes and creates
    // the list. Any other failure, cancel included, leaves the server's list untouched.
    if (got.ok() || got.outcome == Outcome::NotFound) {
        QByteArray old;
        if (got.ok()) {
            QFile file(oldList);
            if (file.open(QIODevice::ReadOnly))
                old = file.readAll();
        }
        const QString newList = localFile(session, QStringLiteral("rezeptliste.txt"));
        internet::Result sent;
        // sent keeps this preset error when atomicfile::write fails and put is never called.
        sent.error = QStringLiteral("local");
        const bool uploaded =
            atomicfile::write(newList, change(old)) &&
            put(session.endpoints.main, kListPath, newList, report, controlOf(report), &sent);
        if (uploaded) {
            report.status(done);
        } else {
            report.status(kListUploadFailed);
            report.status(errorText(sent));
            // The old list is put back only when one was downloaded; when the server had none,
            // there is nothing to restore.
            if (got.ok()) {
                internet::Result restored;
                if (put(session.endpoints.main, kListPath, oldList, report, uncancelled, &restored))
                    report.status(kListRestored);
                else
                    report.status(kListNotRestored + QStringLiteral(": ") + errorText(restored));
            }
        }
    } else {
        report.status(kListNotRead);
    }
    // Every path after the wait ends here, so the lock returns to kFree. The release uses the
    // uncancelled control, so a closing dialog cannot stop it.
    writeListLock(session, listlock::kFree, report, uncancelled);
}
} // namespace

// Example: uploader ID "u1" and file "Brot.html" give "/WordPress_01/Rezepte/u1/Brot.html".
QString mainServerPath(const QString& uploaderId, const QString& file) {
    return QStringLiteral("/WordPress_01/Rezepte/") + uploaderId + u'/' + file;
}

QString backupServerPath(const QString& uploaderId, const QString& file) {
    return QStringLiteral("/Rezepte/") + uploaderId + u'/' + file;
}

// The lock is read over HTTP from the list host, but changeList writes it over FTP to the main
// server at kLockPath.
QString readListLock(const Endpoints& endpoints) {
    internet::Control control;
    control.timeLimit = kListHostTimeLimit;
    return listlock::lockText(
        internet::Client(kHttpAgent).httpGet(endpoints.listHost + QStringLiteral("/sync.ini"), control));
}

// The maxBytes limit makes an oversized list come back as TooLarge. That case gives an empty
// recipe list with kListTooLarge as its notice rather than nothing.
std::optional<Published> readPublished(const Session& session, const std::atomic<bool>* cancel) {
    const QString oldList = localFile(session, QStringLiteral("rezeptliste.old"));
    internet::Control control;
    control.cancel = cancel;
    control.maxBytes = kListMaxBytes;
    const internet::Result got =
        internet::Client(kFtpAgent).ftpGet(session.endpoints.main, kListPath, oldList, false, control);
    if (got.outcome == Outcome::TooLarge)
        return Published{{}, kListTooLarge};
    if (!got.ok())
        return std::nullopt;
    QFile file(oldList);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Published published;
    // One more than kMaxShownRecipes is asked for, so a longer list can be told from one of
    // exactly 200. With 201 found, the last is dropped and kListCut is set; with 200 found, all
    // are shown.
    published.recipes =
        sharedlist::recipesOf(file.read(kListMaxBytes), session.uploaderId, kMaxShownRecipes + 1);
    if (published.recipes.size() > kMaxShownRecipes) {
        published.recipes.removeLast();
        published.notice = kListCut;
    }
    return published;
}

void uploadFiles(const Session& session, const SharedFiles& files, const Report& report) {
    struct Server {
        const internet::FtpServer& server;
        QString (*path)(const QString&, const QString&);
        int progress;
    };
    // progress is the starting percentage: the main server reports 20, 30 and 40, the backup 50,
    // 60 and 70, one step of 10 per file.
    const Server servers[] = {{session.endpoints.main, mainServerPath, 20},
                              {session.endpoints.backup, backupServerPath, 50}};
    const std::pair<QString, QString> uploads[] = {{files.recipe, recipefile::kExtension},
                                                   {files.page, kPageExtension},
                                                   {files.picture, kPreviewExtension}};
    for (const Server& server : servers) {
        // Comparing the starting progress picks out the first server, so only the backup gets the
        // heading line.
        if (server.progress != servers[0].progress)
            report.status(QStringLiteral("Sicherungs Kopie...."));
        int progress = server.progress;
        for (const auto& [local, extension] : uploads) {
            // Cancel is checked before each file; once it is set, the remaining files and the
            // final "Daten hoch geladen" line are skipped.
            if (report.cancel && report.cancel->load())
                return;
            if (extension == kPreviewExtension)
                report.status(QStringLiteral("Lade Bild Hoch... Das kann etwas dauern"));
            const QString remote = server.path(session.uploaderId, files.name + extension);
            // A failed file is only reported; the loop goes on with the next file and the next
            // server.
            const bool sent = put(server.server, remote, local, report, controlOf(report));
            report.status(files.name + extension +
                          (sent ? QStringLiteral(" copiert") : QStringLiteral(" error..")));
            report.progress(progress);
            progress += 10;
        }
    }
    report.status(QStringLiteral("Daten hoch geladen"));
}

void addToList(const Session& session, const QString& recipe, const Report& report) {
    const QString entry = sharedlist::entry(session.uploaderId, recipe);
    changeList(
        session, report, QStringLiteral("Bereite schreiben in die Liste vor"),
        [&](const QByteArray& old) {
            // This runs inside the change, so 70 is reported only once the list was downloaded or
            // found missing.
            report.progress(70);
            return sharedlist::withEntry(old, entry);
        },
        QStringLiteral("Dein Rezept ist in der Liste aufgenommen"));
    // 100 and "Fertig" are reported after changeList returns, whether the list was changed, failed
    // or the wait was cancelled.
    report.progress(100);
    report.status(QStringLiteral("Fertig"));
}

void withdraw(const Session& session, const QStringList& recipes, const Report& report) {
    changeList(
        session, report, QStringLiteral("Bereite löschen vor"),
        [&](const QByteArray& old) {
            // Each removed entry gets its own status line, so duplicates of one entry are reported
            // once each.
            const sharedlist::Removal removal = sharedlist::withoutRecipes(old, session.uploaderId, recipes);
            for (const QString& line : removal.removed)
                report.status(line + QStringLiteral(" gelöscht"));
            return removal.list;
        },
        QStringLiteral("löschen beendet"));
}

} // namespace sharing
