#pragma once
#include <QDateTime>
#include <QString>

// Deleting never destroys a recipe: file and picture move into the workspace's "ARCHIV" folder.
namespace recipearchive {

// The first free name of archive folder + name + extension, then name + "1" + extension, "2", ...
QString numberedArchiveName(const QString& archiveFolder, const QString& name, const QString& extension);

struct Outcome {
    enum class Status {
        Moved,       // archived and removed from its place
        NotRecipe,   // not a recipe file: it stays, nothing is shown
        NotArchived, // the archive copy could not be made: it stays
        NotRemoved,  // archived, but the file itself could not be deleted
        Missing,     // the recipe file was not there
    };
    Status status = Status::Missing;
    QString info; // the info box text; empty for NotRecipe
};

// Moves the recipe's picture and the recipe into the archive. The archived recipe gets a new
// line 2 naming `user` and `now`; the recipe file is deleted only once its copy is complete.
Outcome archiveRecipe(const QString& recipePath, const QString& name, const QString& archiveFolder,
                      const QString& user, const QDateTime& now);

} // namespace recipearchive
