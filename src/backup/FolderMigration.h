#pragma once
#include "recipes/Catalogue.h"

#include <QByteArray>
#include <QString>
#include <functional>

// "/ALTZUNEU": an old recipe tree (files without extension, one folder per workspace, "Grund" for
// base recipes) converted into the recipe file format in a parallel tree "KW-Rezepte-NEW", which
// then takes the place of the program's "KW-Rezepte" where it can.
namespace migration {
inline const QString kOldRoot = Catalogue::kRecipesFolderName;
inline const QString kNewRoot = QStringLiteral("KW-Rezepte-NEW");

// What the run shows: lines in the main window's message area, and a chance for the window to
// handle waiting events between recipes.
struct MigrationSurface {
    std::function<void(const QString& text, bool replace)> message;
    std::function<void()> keepResponsive;
};

// The old base folder for the chosen folder: the part before its first "KW-Rezepte", ending in "/".
QString oldBaseFolder(const QString& chosen);

// The recipe file an old recipe becomes; `stamp` is the old file's last-write time (UTC) as
// "yyyy.MM.dd HH:mm:ss".
QByteArray convertedRecipe(const QByteArray& oldBytes, const QString& stamp);
// Reads the old recipe and writes the new one whole; nothing is written when the old one cannot
// be read. False when nothing was written.
bool convertOldRecipe(const QString& oldPath, const QString& newPath, const QString& stamp,
                      const MigrationSurface& surface);

// Converts the recipes and copies the pictures of one workspace: `base` is the old base folder,
// `folderName` the workspace folder's name in the old tree, `workspace` its name in the new one.
void migrateWorkspaceFolder(const QString& base, const QString& folderName, const QString& workspace,
                            const MigrationSurface& surface);

// The whole command; false when the folder chooser was cancelled.
bool migrateOldRecipeFolders(const QString& programFolder, const MigrationSurface& surface);
} // namespace migration
