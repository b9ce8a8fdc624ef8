#include "editor/RecipeArchive.h"

#include "platform/AtomicFile.h"
#include "recipes/RecipeFile.h"

#include <QDir>
#include <QFile>

namespace recipearchive {

QString numberedArchiveName(const QString& archiveFolder, const QString& name, const QString& extension) {
    QString candidate = archiveFolder + name + extension;
    // Tries the plain name first, then the numbers 1, 2 and so on between name and extension until
    // no file of that name exists: with "Brot" and "Brot1" taken, the result is "Brot2".
    for (qint64 number = 1; QFile::exists(candidate); ++number)
        candidate = archiveFolder + name + QString::number(number) + extension;
    return candidate;
}

namespace {
const QString kMovedText =
    QStringLiteral("\r\nRezept wurde verschoben\r\nwenn du es nur unter anderen Namen\r\n"
                   "speichern wolltest dann hast du jetzt die chance\r\n"
                   "Wenn ein Bild dazu gehört hat liegt dies allerdings jetzt im Archiv");
} // namespace

Outcome archiveRecipe(const QString& recipePath, const QString& name, const QString& archiveFolder,
                      const QString& user, const QDateTime& now) {
    Outcome outcome;
    QString report;
    if (!QDir(archiveFolder).exists()) {
        report += QStringLiteral("erstelle Archiv.\r\n") + archiveFolder;
        QDir().mkpath(archiveFolder);
    }
    const QString picture = recipefile::picturePath(recipePath);
    QString archivedPicture;
    if (QFile::exists(picture)) {
        const QString target = numberedArchiveName(archiveFolder, name, recipefile::kPictureExtension);
        report += QStringLiteral("Verschiebe Bild\r\n") + target + QStringLiteral("\r\n");
        // A failed rename leaves archivedPicture empty, so nothing is moved back later.
        if (QFile::rename(picture, target))
            archivedPicture = target;
    }
    // A recipe that stays keeps its picture.
    auto pictureBack = [&] {
        if (!archivedPicture.isEmpty())
            QFile::rename(archivedPicture, picture);
    };
    if (!QFile::exists(recipePath)) {
        // Nothing was moved, so the text must not claim it.
        outcome.status = Outcome::Status::Missing;
        outcome.info = recipePath + QStringLiteral("nicht gefunden");
        return outcome;
    }
    const QString target = numberedArchiveName(archiveFolder, name, recipefile::kExtension);
    report += QStringLiteral("Verschiebe Rezept\r\n") + target;
    QFile file(recipePath);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    // Only a file that reads as not being a recipe is refused, and it gets no info text; any other
    // read result is archived.
    if (opened && recipefile::readRecipe(bytes).status == recipefile::ReadResult::Status::NotRecipe) {
        pictureBack();
        outcome.status = Outcome::Status::NotRecipe;
        return outcome;
    }
    // The archive copy: a new line 2 naming who deleted it and when, every other line unchanged.
    if (!opened || !atomicfile::write(target, recipefile::withSaveLine(bytes, user, now))) {
        pictureBack();
        outcome.status = Outcome::Status::NotArchived;
        outcome.info =
            report + QStringLiteral("\r\nDas Rezept konnte nicht ins Archiv geschrieben werden.\r\n"
                                    "Es bleibt unverändert an seinem Platz.");
        return outcome;
    }
    // The archive copy exists from here on, so a failed removal leaves the recipe in both places
    // and its picture in the archive.
    if (!QFile::remove(recipePath)) {
        outcome.status = Outcome::Status::NotRemoved;
        outcome.info = report + QStringLiteral("\r\nDas Rezept liegt jetzt auch im Archiv,\r\n"
                                               "konnte aber an seinem Platz nicht gelöscht werden.");
        return outcome;
    }
    outcome.status = Outcome::Status::Moved;
    outcome.info = report + kMovedText;
    return outcome;
}

} // namespace recipearchive
