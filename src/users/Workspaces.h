#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// One workspace of "gruppe.ini".
struct gruppe {
    QString workspaceName;
    QString reservedText; // never read or written
    QString backupFolder; // as the folder chooser gave it; empty when there is none
};

namespace users {

inline const QString kWorkspaceFileName = QStringLiteral("gruppe.ini");
inline const QString kDeletedFolderName = QStringLiteral("DEL");
inline const QString kDuplicateWorkspaceMessage = QStringLiteral("Diese Gruppe gibt es schon");
inline const QString kCannotCreateMessage = QStringLiteral("konnte ich nicht anlegen unter\r");

// "gruppe.ini" as read: the usable workspaces, those whose name cannot be a folder name (left
// out, but written back), and the bytes behind a line too long to read (written back unchanged).
struct WorkspaceList {
    std::vector<gruppe> entries;
    std::vector<gruppe> refused;
    QByteArray unread;
};

WorkspaceList readWorkspaceList(const QString& programFolder);
// The usable entries of "gruppe.ini" in file order; a missing file gives none.
std::vector<gruppe> readWorkspaceFile(const QString& programFolder);
// Replaces "gruppe.ini" with two lines per entry, then the refused entries and the unread bytes;
// false when it cannot be written.
bool writeWorkspaceFile(const QString& programFolder, const WorkspaceList& list);
bool writeWorkspaceFile(const QString& programFolder, const std::vector<gruppe>& entries);
// Adds "Gruppe#" + name and "Backuppfad#" at the end of "gruppe.ini", every byte before them
// unchanged (a last line without its end gets one); false when it cannot be written.
bool appendWorkspaceLines(const QString& programFolder, const QString& name);
// The backup folder of the first workspace of that name, ending in "/", or empty.
QString backupFolderOf(const QString& programFolder, const QString& workspace);

// Why a name cannot be a workspace (it must be a single folder name); empty when it can.
QString unsafeWorkspaceNameMessage(const QString& name);
// The message-area line for a workspace name from a file that was left out.
QString refusedWorkspaceLine(const QString& name, const QString& fileName);
// One such line for every refused entry of the list.
QStringList refusedWorkspaceLines(const WorkspaceList& list);

// Creates the recipe root, the workspace folder with "Grund" and "DEL", and with a backup folder the
// same below its "KW-Rezepte". Only the workspace folder's failure is reported. An unsafe name
// creates nothing and gives false.
bool createWorkspaceFolders(const QString& programFolder, const QString& name, const QString& backupFolder);

// The "+" of the settings dialog after the name was typed: refuses unsafe and taken names with a
// message, creates the folders and appends the workspace, which inherits `backupFolder`.
bool addWorkspace(std::vector<gruppe>& list, const QString& name, const QString& backupFolder,
                  const QString& programFolder);

} // namespace users
