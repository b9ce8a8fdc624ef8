#pragma once
#include "sharing/Endpoints.h"
#include "sharing/SharedFiles.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

// The server side of sharing: the page files on the main and the backup server, the shared list
// and its lock. Every call blocks until its transfers end; the dialog runs publishing and
// withdrawing on a worker.
namespace sharing {

struct Session {
    Endpoints endpoints;
    QString uploader;
    QString uploaderId;
    QString programFolder;
};

// How a running job reports; called on the job's thread.
struct Report {
    std::function<void(const QString&)> status;
    std::function<void(int)> progress;
    // One second of waiting for the list's lock; false when the job is to end.
    std::function<bool()> waitSecond;
    // Set when the dialog closes: transfers stop, but a taken lock is given back and a deleted
    // list is put back.
    const std::atomic<bool>* cancel = nullptr;
};

// Where the files of a recipe lie on each server.
QString mainServerPath(const QString& uploaderId, const QString& file);
QString backupServerPath(const QString& uploaderId, const QString& file);
inline const QString kListPath = QStringLiteral("/Rezepte/rezeptliste.txt");
inline const QString kLockPath = QStringLiteral("/Rezepte/sync.ini");

// A list host that does not answer within this reads as no connection.
inline constexpr std::chrono::milliseconds kListHostTimeLimit{5000};
QString readListLock(const Endpoints& endpoints);

// Anyone with the shared account can write the list: what the dialog reads of it is bounded.
inline constexpr qint64 kListMaxBytes = qint64(4) << 20;
inline constexpr int kMaxShownRecipes = 200;
inline const QString kListTooLarge =
    QStringLiteral("Die Liste auf dem Server ist größer als 4 MB, darum zeige ich keine Rezepte daraus");
inline const QString kListCut = QStringLiteral(
    "Unter diesem Namen stehen mehr als 200 Rezepte in der Liste, ich zeige nur die ersten 200");

struct Published {
    QStringList recipes;
    // Why fewer recipes are shown than the list holds; empty when nothing was left out.
    QString notice;
};
// The uploader's recipes in the shared list, at most `kMaxShownRecipes`; nothing when the list
// cannot be read. A set `cancel` stops the download.
std::optional<Published> readPublished(const Session& session, const std::atomic<bool>* cancel = nullptr);

// The three files to both servers, one status line per file; failures do not stop the rest.
void uploadFiles(const Session& session, const SharedFiles& files, const Report& report);
// Adds the recipe's entry to the shared list under its lock.
void addToList(const Session& session, const QString& recipe, const Report& report);
// Removes the uploader's entries of the recipes under the list's lock.
void withdraw(const Session& session, const QStringList& recipes, const Report& report);

inline const QString kConnectionFailed = QStringLiteral("FTP Verbindung gescheitert");
inline const QString kListUploadFailed = QStringLiteral("Beim hochladen der liste gab es einen Fehler");
inline const QString kListNotRead =
    QStringLiteral("Die Liste konnte nicht gelesen werden, darum schreibe ich nichts hinein");
inline const QString kListRestored = QStringLiteral("Die alte Liste ist wieder auf dem Server");
inline const QString kListNotRestored = QStringLiteral("Die alte Liste konnte nicht zurückgelegt werden");

} // namespace sharing
