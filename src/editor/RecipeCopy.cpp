/*
 * Copies a recipe file from outside, with its picture, into a chosen workspace. destinationFor
 * reads only a bounded head of the source, rejects it unless the first line is the recipe magic,
 * and uses the third line to choose the folder. copyInto builds on that path. It refuses a copy
 * onto the source itself and asks before overwriting. It then keeps a version of every file it is
 * about to replace, and only then copies the recipe and its picture. A failure to keep a version
 * stops everything; a failed copy is only reported.
 */
#include "editor/RecipeCopy.h"

#include "platform/FileCopy.h"
#include "platform/LineReader.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
#include "users/Workspaces.h"
#include "versions/VersionStore.h"

#include <QFile>

namespace recipecopy {
namespace {
// The picture belongs to a recipe by name: its path up to the last "." plus ".jpg".
QString pictureOf(const QString& path) {
    // Comparing the last dot with the last slash keeps a dot in a folder name from cutting the
    // path: "a.b/brot" gives dot 1 and slash 3, so the whole path gets the extension, while
    // "a/brot.txt" becomes "a/brot" plus the extension; with neither present both are -1 and the
    // whole path is kept.
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    return (dot > slash ? path.left(dot) : path) + recipefile::kPictureExtension;
}

const QString kCopyFailed = QStringLiteral("Beim kopieren gab es einen Fehler");
} // namespace

// The names come in the order readWorkspaceFile returns them.
QStringList workspaceNames(const QString& programFolder) {
    QStringList names;
    for (const gruppe& entry : users::readWorkspaceFile(programFolder))
        names << entry.workspaceName;
    return names;
}

std::optional<QString> destinationFor(const QString& programFolder, const QString& workspace,
                                      const QString& source) {
    // Starts as the workspace's base folder; it stays there when the source cannot be opened.
    QString folder =
        paths::join(Catalogue::recipeFolder(programFolder, workspace), Catalogue::kBaseFolderName);
    QFile file;
    if (nativepaths::openForReading(file, source)) {
        const QByteArray head = file.read(recipefile::kSaveStampBytes + recipefile::kMaxLineBytes + 2);
        textlines::LineReader reader(head);
        QString magic, saved, base;
        reader.next(magic);
        // Only a readable file is checked, so an unreadable source still gets a destination.
        if (magic != recipefile::kMagic)
            return std::nullopt;
        reader.next(saved);
        reader.next(base);
        // A non-empty third line names a base recipe, so the file is a derived recipe and goes
        // straight into the recipe folder.
        if (!base.isEmpty())
            folder = Catalogue::recipeFolder(programFolder, workspace);
    }
    return paths::join(folder, paths::fileName(source));
}

Outcome copyInto(const QString& programFolder, const QString& workspace, const QString& source) {
    const std::optional<QString> destination = destinationFor(programFolder, workspace, source);
    if (!destination)
        return Outcome::Stay;
    Prompter& prompter = Prompter::current();
    // This is a plain string comparison of the two paths.
    if (*destination == source) {
        prompter.message(QStringLiteral("du kopierst gerade an die selbe stelle"));
        return Outcome::Stay;
    }
    // The question comes only when something of any kind already exists at the destination; every
    // answer other than Yes leaves everything untouched.
    if (nativepaths::kindOf(*destination) != nativepaths::Kind::Missing &&
        prompter.ask(QStringLiteral("In ") + workspace +
                         QStringLiteral("\r\ngibt es schon Rezept mit dem Namen\r\n soll ich es ersetzen"),
                     QStringLiteral("Überspiele?"), Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return Outcome::Stay;
    const QString picture = pictureOf(source);
    // The picture goes along only when a regular file sits beside the source.
    const bool withPicture = nativepaths::kindOf(picture) == nativepaths::Kind::File;
    // Every version is kept before anything is copied, so a failure on the picture's version stops
    // the copy before the recipe is overwritten.
    for (const QString& replaced :
         withPicture ? QStringList{*destination, pictureOf(*destination)} : QStringList{*destination})
        if (const versions::Kept kept = versions::keepBeforeReplacing(replaced); !kept.ok) {
            prompter.message(kept.message);
            return Outcome::Stay;
        }
    // A failed copy is only reported: Copied is still returned, so the caller ends the start
    // either way.
    if (!filecopy::copyReplacing(source, *destination))
        prompter.message(kCopyFailed);
    if (withPicture && !filecopy::copyReplacing(picture, pictureOf(*destination)))
        prompter.message(kCopyFailed);
    return Outcome::Copied;
}
} // namespace recipecopy
