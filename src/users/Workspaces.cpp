/*
 * Keeps the workspace list in a file of two lines per entry, a name line and a backup-folder line,
 * and creates each workspace's folders below "KW-Rezepte" and on the backup side.
 * readWorkspaceList sorts entries into accepted and refused, by whether the name can be a folder
 * name. writeWorkspaceFile writes both groups back together with the bytes left unread, and
 * refusedWorkspaceLines turns the refused ones into message-area text. addWorkspace checks a new
 * name for safety and duplicates, then creates its folders.
 */
#include "users/Workspaces.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"
#include "users/AnsiLines.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace users {

namespace {
const QString kNameLabel = QStringLiteral("Gruppe#");
const QString kBackupLabel = QStringLiteral("Backuppfad#");

// Creates a workspace folder with "Grund" and "DEL"; false when the folder itself could not be
// created (for instance because it exists).
bool createWorkspaceTree(const QString& folder) {
    // Only the workspace folder's own mkdir decides the result. "Grund" and "DEL" are still
    // attempted, so an existing workspace gets any subfolder it lacks.
    const bool created = QDir().mkdir(folder);
    QDir().mkdir(paths::join(folder, Catalogue::kBaseFolderName));
    QDir().mkdir(paths::join(folder, kDeletedFolderName));
    return created;
}
} // namespace

WorkspaceList readWorkspaceList(const QString& programFolder) {
    const ansilines::Lines file = ansilines::read(paths::join(programFolder, kWorkspaceFileName), 2);
    WorkspaceList list;
    list.unread = file.unread;
    for (qsizetype i = 0; i < file.lines.size(); i += 2) {
        gruppe entry;
        // The label is cut off by its length alone, e.g. "Gruppe#Lager" gives "Lager".
        entry.workspaceName = file.lines[i].mid(kNameLabel.size());
        // An odd number of lines leaves the last entry with an empty backup folder.
        if (i + 1 < file.lines.size())
            entry.backupFolder = file.lines[i + 1].mid(kBackupLabel.size());
        // A name from the file becomes a folder below "KW-Rezepte" like a typed one.
        (paths::isSafeName(entry.workspaceName) ? list.entries : list.refused).push_back(entry);
    }
    return list;
}

std::vector<gruppe> readWorkspaceFile(const QString& programFolder) {
    return readWorkspaceList(programFolder).entries;
}

bool writeWorkspaceFile(const QString& programFolder, const WorkspaceList& list) {
    QStringList lines;
    // Accepted entries are written first, then the refused ones, so refused names survive a
    // rewrite but move behind the others.
    for (const auto* entries : {&list.entries, &list.refused}) {
        for (const gruppe& entry : *entries) {
            lines.append(kNameLabel + entry.workspaceName);
            lines.append(kBackupLabel + entry.backupFolder);
        }
    }
    return atomicfile::write(paths::join(programFolder, kWorkspaceFileName),
                             ansilines::bytes(lines, list.unread));
}

bool writeWorkspaceFile(const QString& programFolder, const std::vector<gruppe>& entries) {
    // This overload writes no refused entries and no unread bytes.
    return writeWorkspaceFile(programFolder, WorkspaceList{entries, {}, {}});
}

bool appendWorkspaceLines(const QString& programFolder, const QString& name) {
    const QString path = paths::join(programFolder, kWorkspaceFileName);
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else if (file.exists())
        return false; // never replace a file that could not be read
    // An unterminated last line first gets CRLF, so the new name starts a line of its own.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    // The new entry has no backup folder: its second line is the label alone.
    bytes +=
        cp1252::encode(kNameLabel + name + QStringLiteral("\r\n") + kBackupLabel + QStringLiteral("\r\n"));
    return atomicfile::write(path, bytes);
}

QString backupFolderOf(const QString& programFolder, const QString& workspace) {
    for (const gruppe& entry : readWorkspaceFile(programFolder)) {
        if (entry.workspaceName != workspace)
            continue;
        // Only the first entry with an equal name counts. No match and an empty folder both give
        // an empty string.
        return entry.backupFolder.isEmpty() ? QString() : paths::withTrailingSlash(entry.backupFolder);
    }
    return {};
}

QString unsafeWorkspaceNameMessage(const QString& name) {
    // A safe name yields an empty message, which addWorkspace reads as no objection.
    if (paths::isSafeName(name))
        return {};
    return QStringLiteral("Der Name \"") + name +
           QStringLiteral("\" kann kein Arbeitsbereich sein.\rEr darf nicht leer, \".\" oder \"..\" sein "
                          "und weder / noch \\ noch Steuerzeichen enthalten.");
}

QString refusedWorkspaceLine(const QString& name, const QString& fileName) {
    return QStringLiteral("Arbeitsbereich \"") + paths::printable(name) + QStringLiteral("\" aus ") +
           fileName + QStringLiteral(" übersprungen: kein gültiger Ordnername");
}

QStringList refusedWorkspaceLines(const WorkspaceList& list) {
    QStringList lines;
    // Each refused entry gives one line naming the workspace file.
    for (const gruppe& entry : list.refused)
        lines.append(refusedWorkspaceLine(entry.workspaceName, kWorkspaceFileName));
    return lines;
}

bool createWorkspaceFolders(const QString& programFolder, const QString& name, const QString& backupFolder) {
    if (!paths::isSafeName(name))
        return false;
    const QString root = paths::join(programFolder, Catalogue::kRecipesFolderName);
    // The recipes folder is created first, because each mkdir makes only one level.
    QDir().mkdir(root);
    const QString folder = paths::join(root, name);
    if (!createWorkspaceTree(folder))
        Prompter::current().message(kCannotCreateMessage + folder);
    // The backup side's "KW-Rezepte" itself is left to the synchronisation.
    if (!backupFolder.isEmpty())
        createWorkspaceTree(paths::join(paths::join(backupFolder, Catalogue::kRecipesFolderName), name));
    return true;
}

bool addWorkspace(std::vector<gruppe>& list, const QString& name, const QString& backupFolder,
                  const QString& programFolder) {
    const QString unsafe = unsafeWorkspaceNameMessage(name);
    if (!unsafe.isEmpty()) {
        Prompter::current().message(unsafe);
        return false;
    }
    for (const gruppe& entry : list) {
        // The comparison is exact, so a name that differs only in case is accepted.
        if (entry.workspaceName == name) {
            Prompter::current().message(kDuplicateWorkspaceMessage);
            return false;
        }
    }
    // The entry is appended even when folder creation reported an error. Writing the workspace
    // file is left to the caller.
    createWorkspaceFolders(programFolder, name, backupFolder);
    list.push_back({name, QString(), backupFolder});
    return true;
}

} // namespace users
