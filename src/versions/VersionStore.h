#pragma once
#include "settings/PrefsKeys.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// Earlier states of every recipe of a workspace, kept byte for byte in
// "<workspace>/Versionen/<file name>/<yyyy-MM-dd HH-mm-ss>.mlr" before the file is replaced.
// Inside the workspace, so the synchronisation carries them like any recipe.
namespace versions {

inline constexpr int kDefaultLimit = prefs::kDefaultVersionsPerRecipe;

// The workspace folder of a recipe file or picture: its folder, or the one above "Grund".
QString workspaceFolderOf(const QString& path);
// Where the versions of the recipe file named `recipeFileName` (with ".mlr") lie.
QString folderFor(const QString& workspaceFolder, const QString& recipeFileName);
// The versions folder of a recipe file or its picture.
QString folderOf(const QString& path);
// Whether the path lies in a folder whose files are never versioned ("Versionen", "ARCHIV").
bool isOutsideRecipes(const QString& path);

// "Versionen je Rezept" of the preferences; the default when it is missing or not above 0.
int limit();

// A version's file name: its save time "yyyy.MM.dd HH:mm:ss" as "yyyy-MM-dd HH-mm-ss" + ext.
QString versionName(const QDateTime& at, const QString& extension);

// The parts of a version's file name: "2026-12-07 05-00-00-3.mlr" is the third state kept of that
// second. Nothing for a name of another shape.
struct VersionName {
    QByteArray time;      // "2026-12-07 05-00-00"
    int number = 1;       // 1 without a suffix, else 2, 3, …
    QByteArray extension; // ".mlr", ".jpg", ".ini"
};
std::optional<VersionName> parseVersionName(QByteArrayView name);
// Whether `a` was kept before `b`: by time, then by number ("-10" after "-2"); names of another
// shape come first.
bool comesBefore(QByteArrayView a, QByteArrayView b);

struct Kept {
    bool ok = true;
    QString path;    // the version written or found; empty when there was nothing to keep
    QString message; // why it failed, as the baker reads it
};
// The one seam before a recipe file (".mlr"), its picture (".jpg") or a workspace file such as
// "Allergene.ini" is replaced or removed: the file as it is goes into the versions folder,
// atomically, under its own extension. A missing file keeps nothing and is ok. A recipe is named
// after its own save time, so the same state kept on two PCs is one file; other files after the
// time they are replaced. Beyond `limit` versions of its kind the oldest go.
Kept keepBeforeReplacing(const QString& path, int limit = versions::limit());
// The text when a version cannot be kept: the save stops and nothing changes.
QString failureText(const QString& path);
// Keeps the version, then writes `bytes` atomically; on a failure `message` says why.
bool replaceKeeping(const QString& path, const QByteArray& bytes, QString* message = nullptr);

struct Version {
    QString path;    // the version file, or the recipe itself for the current state
    QString savedBy; // from its line 2
    QString savedAt; // "yyyy.MM.dd HH:mm:ss" from its line 2
    QString picture; // the picture that belonged to it; empty when none
    bool current = false;
};
// The current recipe first, then its versions newest first.
std::vector<Version> listVersions(const QString& recipePath);
// Removes all but the newest `limit` versions of each kind in a versions folder; the newest stays
// whatever the limit.
void prune(const QString& folder, int limit);

// Makes the version the current recipe, saved anew by `user` now (so a synchronisation carries it
// as the newest state); the current one is kept as a version first. The file goes where its base
// recipe line says: "Grund" for a base recipe, the workspace folder otherwise; a current file in
// the other place is kept and removed. Its picture comes back too when it differs.
bool restore(const QString& recipePath, const Version& version, const QString& user, const QDateTime& now,
             QString* message = nullptr);

} // namespace versions
