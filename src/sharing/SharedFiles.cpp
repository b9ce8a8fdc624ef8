/*
 * Builds the three files a shared recipe is uploaded as, all in the temporary folder under the
 * program folder. prepareSharedFiles checks the name, the folder and the picture in that order. At
 * the first problem it stops after showing a message through the current Prompter; otherwise it
 * writes the preview, the recipe file and the page.
 */
#include "sharing/SharedFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "recipes/RecipeFile.h"
#include "sharing/SafeName.h"

#include <QDir>
#include <QFileInfo>

namespace sharing {

QString temporaryFolder(const QString& programFolder) {
    return paths::withTrailingSlash(programFolder) + QStringLiteral("HTML");
}

QString missingPictureText(const QString& picturePath) {
    return QStringLiteral("konnte die Bilddatei nicht unter\r\n") + picturePath +
           QStringLiteral("\r\nfinden");
}

std::optional<SharedFiles> prepareSharedFiles(const ShareRequest& request,
                                              const PreviewWriter& writePreview) {
    Prompter& prompter = Prompter::current();
    if (request.recipe.name.isEmpty()) {
        prompter.message(kNoName);
        return std::nullopt;
    }
    SharedFiles files;
    // All three file names and the page use the safe name, for example "Rühr Kuchen" becomes
    // "Ruehr_Kuchen", so the files and the page's links share one name.
    files.name = safeName(request.recipe.name);
    if (!isOneSegment(files.name)) {
        prompter.message(kNotOneSegment.arg(paths::printable(files.name)));
        return std::nullopt;
    }
    const QString folder = temporaryFolder(request.programFolder);
    if (!QDir().mkpath(folder)) {
        prompter.message(kNoTemporaryFolder);
        return std::nullopt;
    }
    if (request.picturePath.isEmpty()) {
        prompter.message(kNoPicture);
        return std::nullopt;
    }
    // isFile is false both for a missing path and for a folder.
    if (!QFileInfo(request.picturePath).isFile()) {
        prompter.message(missingPictureText(request.picturePath));
        return std::nullopt;
    }
    const QString base = paths::join(folder, files.name);
    files.recipe = base + recipefile::kExtension;
    files.picture = base + kPreviewExtension;
    files.page = base + kPageExtension;
    // Nothing is checked after the preview is written; preparation goes on to the recipe file and
    // the page either way.
    writePreview(request.picturePath, files.picture);

    // A shared recipe stands alone: a base recipe with the weights as the editor shows them.
    recipefile::RecipeTexts texts;
    texts.savedBy = request.links.uploader;
    texts.weighingText = request.recipe.weighing;
    texts.ingredientText = request.recipe.ingredients;
    texts.toleranceText = request.recipe.tolerance;
    texts.notesText = request.recipe.notes;
    // The recipe file is stamped with the current clock's time; its failure ends sharing without a
    // message of its own.
    if (!recipefile::writeRecipeFile(files.recipe, texts, Clock::current().now()))
        return std::nullopt;
    // The page is built from a copy renamed to the safe name, so its title, picture link and
    // download link use the uploaded file name.
    SharedRecipe page = request.recipe;
    page.name = files.name;
    if (!atomicfile::write(files.page, pageBytes(page, request.links)))
        return std::nullopt;
    return files;
}

} // namespace sharing
