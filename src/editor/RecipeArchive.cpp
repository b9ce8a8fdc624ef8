#include "editor/RecipeArchive.h"

#include "editor/BaseRecipes.h"
#include "recipes/RecipeFile.h"

#include <QDir>
#include <QFile>

namespace recipearchive {

QString numberedArchiveName(const QString& archiveFolder, const QString& name, const QString& extension) {
    QString candidate = archiveFolder + name + extension;
    for (qint64 number = 1; QFile::exists(candidate); ++number)
        candidate = archiveFolder + name + QString::number(number) + extension;
    return candidate;
}

namespace {
const QString kMovedText =
    QStringLiteral("\r\nRezept wurde verschoben\r\nwenn du es nur unter anderen Namen\r\n"
                   "speichern wolltest dann hast du jetzt die chance\r\n"
                   "Wenn ein Bild dazu gehört hat liegt dies allerdings jetzt im Archiv");

// The archive copy goes through the recipe grammar: same sections, new line 2.
bool writeArchiveCopy(const RecipeFileData& data, const QString& target, const QString& user,
                      const QDateTime& now) {
    recipefile::RecipeTexts texts;
    texts.savedBy = user;
    texts.baseRecipe = data.baseRecipe;
    texts.weighingText = baserecipes::linesText(data.weighingLines);
    texts.ingredientText = baserecipes::linesText(data.ingredientLines);
    texts.toleranceText = data.toleranceText;
    texts.notesText = baserecipes::linesText(data.notesLines);
    return recipefile::writeRecipeFile(target, texts, now);
}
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
    const auto recipe = recipefile::readRecipeFile(recipePath);
    if (recipe.status == recipefile::ReadResult::Status::NotRecipe) {
        pictureBack();
        outcome.status = Outcome::Status::NotRecipe;
        return outcome;
    }
    if (recipe.status != recipefile::ReadResult::Status::Ok ||
        !writeArchiveCopy(recipe.data, target, user, now)) {
        pictureBack();
        outcome.status = Outcome::Status::NotArchived;
        outcome.info =
            report + QStringLiteral("\r\nDas Rezept konnte nicht ins Archiv geschrieben werden.\r\n"
                                    "Es bleibt unverändert an seinem Platz.");
        return outcome;
    }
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
