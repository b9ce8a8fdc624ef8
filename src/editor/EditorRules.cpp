/*
 * Carries the editor's recipe to and from its file. Loading reads every field and, for a derived
 * recipe, shows its base weights added back. Saving writes either a derived recipe, stored as
 * differences to its base, or a base recipe. Each save asks its questions first, then has the
 * version store keep every file it will replace, and only then writes. Saving a base recipe whose
 * line count changed also rewrites, all or none, the derived recipes resting on it.
 */
#include "editor/EditorRules.h"

#include "editor/BaseRecipes.h"
#include "editor/EditorLists.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "recipes/RecipeFile.h"
#include "versions/VersionStore.h"

#include <QFile>
#include <regex>

namespace editorrules {

namespace texts {
QString chosenBase(const QString& name) {
    return QStringLiteral("Du hast ausgwählt das dein neues Rezept auf\r\n") + name +
           QStringLiteral("\r\nberuhen soll\r\ndamit das Funktioniert darfst du aus der GrundRezeptur\r\n"
                          " keine Zeilen löschen\r\nNamen und Werte kannst du anpassen\r\n"
                          "ausserdem darunter noch etwas anhängen");
}
QString deleteQuestion(const QString& name, const QString& dependantsText) {
    return QStringLiteral("Das Rezept ") + name + QStringLiteral(" wirklich löschen\r\n") + dependantsText;
}
QString notesError(const QString& match) {
    return QStringLiteral("in der Rechnung ") + match + QStringLiteral(" ist ein Fehler");
}
QString title(int recipeCount) { return QStringLiteral("Rezepte: %1 ").arg(recipeCount); }
QString filteredTitle(int recipeCount, int shown) {
    return QStringLiteral("Rezepte: %1 davon gefiltert %2").arg(recipeCount).arg(shown);
}
} // namespace texts

LoadedRecipe loadIntoEditor(const QString& path, const EditorLists& lists) {
    LoadedRecipe loaded;
    QFile file;
    // An empty path, or a file that cannot be opened, returns the default result CannotOpen with
    // every text empty.
    if (path.isEmpty() || !nativepaths::openForReading(file, path))
        return loaded;
    const QByteArray bytes = file.readAll();
    file.close();
    const auto recipe = recipefile::readRecipe(bytes);
    if (recipe.status != recipefile::ReadResult::Status::Ok) {
        loaded.result = LoadedRecipe::NotRecipe;
        return loaded;
    }
    // Line 2 as written, so that every "#" in it starts a line of its own.
    recipefile::LineReader reader(bytes);
    QString line;
    reader.next(line);
    reader.next(line);
    loaded.createdText = QStringLiteral("Angelegt von:\r") +
                         line.mid(recipefile::kSavedTag.size()).replace(u'#', QStringLiteral(" am\r"));

    const RecipeFileData& data = recipe.data;
    loaded.result = LoadedRecipe::Loaded;
    loaded.baseRecipe = data.baseRecipe;
    loaded.weighingText = baserecipes::linesText(data.weighingLines);
    loaded.ingredientText = baserecipes::linesText(data.ingredientLines);
    loaded.toleranceText = data.toleranceText;
    loaded.notesText = baserecipes::linesText(data.notesLines);
    // Only a recipe that names a base recipe is resolved. When that base is missing or unreadable,
    // the result takes code 3 or 4, which match the Result values, and the ingredient text keeps
    // the stored differences.
    if (!data.baseRecipe.isEmpty()) {
        const auto resolved = baserecipes::resolveForEditing(data.baseRecipe, data.ingredientLines, lists);
        if (resolved.code != baserecipes::Resolved::Ok) {
            loaded.result = resolved.code;
        } else {
            loaded.ingredientText = resolved.ingredientText;
            loaded.warning = resolved.warning;
        }
    }
    return loaded;
}

namespace {
bool write(const SaveContext& context, const QString& target, const QString& baseRecipe,
           const QString& ingredientText) {
    // Shows the saving notice first. The tolerance text is flattened to one line, and the file is
    // stamped with the current time of Clock.
    context.info(texts::kSaving);
    recipefile::RecipeTexts texts;
    texts.savedBy = context.user;
    texts.baseRecipe = baseRecipe;
    texts.weighingText = context.weighingText;
    texts.ingredientText = ingredientText;
    texts.toleranceText = recipefile::oneLine(context.toleranceText);
    texts.notesText = context.notesText;
    return recipefile::writeRecipeFile(target, texts, Clock::current().now());
}

// Every file about to be replaced keeps its version first; one that cannot stops the save untouched.
bool keepVersions(const QStringList& paths) {
    // Stops at the first path whose version cannot be kept and shows its message; versions already
    // kept for earlier paths stay.
    for (const QString& path : paths)
        if (const versions::Kept kept = versions::keepBeforeReplacing(path); !kept.ok) {
            Prompter::current().message(kept.message);
            return false;
        }
    return true;
}

bool askOverwrite(const QString& what, const QString& name) {
    return Prompter::current().question(
        what + name + QStringLiteral(" gibt es schon willst du\r\nes wirklich überspielen"),
        texts::kOverwriteCaption);
}
} // namespace

bool saveDerivedRecipe(const SaveContext& context, const QString& target, const QString& name,
                       const QString& basePath, const QString& baseName) {
    if (target.isEmpty() || name.isEmpty() || basePath.isEmpty() || baseName.isEmpty())
        return false;
    const auto base = recipefile::readRecipeFile(basePath);
    if (base.status == recipefile::ReadResult::Status::CannotOpen) {
        context.info(texts::kBaseNotLoaded);
        return false;
    }
    // A base file that opens but cannot be read as a recipe fails without a message; only one that
    // cannot be opened gets the info text.
    if (base.status != recipefile::ReadResult::Status::Ok)
        return false;
    const auto differences =
        baserecipes::computeDifferences(context.ingredientText, base.data.ingredientLines);
    if (!differences.warning.isEmpty())
        context.info(differences.warning);
    // Asks only when a recipe of this name exists, base recipes included; No ends the save before
    // any version is kept.
    if (context.lists.firstEntry(name) != 0 && !askOverwrite(QStringLiteral("Das Rezept "), name))
        return false;
    if (!keepVersions({target}))
        return false;
    // The base name goes into the file's base recipe field, which loading uses to resolve the
    // weights again.
    return write(context, target, baseName, differences.ingredientText);
}

namespace {
// A dependant of the base recipe being saved, with its file as it is and as it will be.
struct Rebase {
    RezeptNamen entry;
    QByteArray original;
    QByteArray rebased;
};

std::vector<Rebase> dependantsToRebase(const SaveContext& context, const QString& name,
                                       const QStringList& oldBase, const QStringList& newBase) {
    std::vector<Rebase> found;
    // An unchanged line count returns no dependants, so no derived file is read.
    if (oldBase.size() == newBase.size())
        return found;
    for (const RezeptNamen& entry : context.lists.derivedEntries()) {
        QFile file;
        // Files that cannot be opened or read as a recipe, and recipes resting on another base,
        // are skipped without a message.
        if (!nativepaths::openForReading(file, entry.path))
            continue;
        const QByteArray bytes = file.readAll();
        const auto recipe = recipefile::readRecipe(bytes);
        if (recipe.status != recipefile::ReadResult::Status::Ok || recipe.data.baseRecipe != name)
            continue;
        const auto lines = baserecipes::rebasedLines(recipe.data.ingredientLines, oldBase, newBase);
        // nullopt means the change moves none of this recipe's weights, so it needs no rewrite.
        if (!lines)
            continue;
        const RecipeFileData& data = recipe.data;
        // Everything but the ingredient lines comes from the file as read, while the saver becomes
        // the current user. The rebuilt bytes stay in memory next to the original bytes, which are
        // kept for a later rollback.
        recipefile::RecipeTexts texts{context.user,
                                      data.baseRecipe,
                                      baserecipes::linesText(data.weighingLines),
                                      baserecipes::linesText(*lines),
                                      data.toleranceText,
                                      baserecipes::linesText(data.notesLines)};
        found.push_back({entry, bytes, recipefile::recipeBytes(texts, Clock::current().now())});
    }
    return found;
}

// All dependants rewritten, or none: a failed write puts back the ones already written.
bool writeRebased(const std::vector<Rebase>& dependants) {
    for (std::size_t i = 0; i < dependants.size(); ++i) {
        if (atomicfile::write(dependants[i].entry.path, dependants[i].rebased))
            continue;
        // On the first failed write, the dependants written before it get their original bytes
        // back, and the error names the failing file.
        for (std::size_t done = 0; done < i; ++done)
            atomicfile::write(dependants[done].entry.path, dependants[done].original);
        Prompter::current().message(QStringLiteral("Fehler beim Speichern von\r\n") +
                                    dependants[i].entry.path);
        return false;
    }
    return true;
}
} // namespace

QString texts::rebaseQuestion(const QString& baseName, qsizetype oldCount, qsizetype newCount,
                              const QStringList& dependants) {
    return QStringLiteral("Das GrundRezept ") + baseName +
           QStringLiteral(" hat jetzt %1 Zeilen statt %2.\r\n").arg(newCount).arg(oldCount) +
           QStringLiteral("Bei diesen Rezepten würden sich sonst Gewichte verschieben:\r\n") +
           baserecipes::linesText(dependants) +
           QStringLiteral("Ja: ich passe sie an, ihre Gewichte bleiben gleich\r\n"
                          "Nein: ich speichere nichts");
}

bool saveBaseRecipe(const SaveContext& context, const QString& target, const QString& name) {
    // Only a derived recipe of this very name is replaced by the new base recipe.
    const QString derived = context.lists.recipeFile(name);
    // True when the recipe loaded last was a derived one and a file exists at the path a recipe of
    // this name is saved in.
    const bool replacesDerived =
        !context.loadedBase.isEmpty() && nativepaths::kindOf(derived) == nativepaths::Kind::File;
    if (replacesDerived && !Prompter::current().question(
                               QStringLiteral("Dieses Rezept beruhte mal auf\r\n") + context.loadedBase +
                                   QStringLiteral("\r\nwenn du Ja klickst mach ich ein neues GrundRezept "
                                                  "und lösche das andere"),
                               texts::kMakeBaseCaption))
        return false;
    std::vector<Rebase> dependants;
    QByteArray oldBaseBytes;
    // Only an existing base recipe of this name can have dependants to rebase. Its file as it is
    // on disk, or nothing when it cannot be opened, gives both the old lines and the bytes to put
    // back.
    if (context.lists.firstBaseEntry(name) != 0) {
        if (!askOverwrite(QStringLiteral("Dieses GrundRezept "), name))
            return false;
        if (QFile file; nativepaths::openForReading(file, target))
            oldBaseBytes = file.readAll();
        const QStringList oldBase = recipefile::readBaseRecipe(oldBaseBytes).data.ingredientLines;
        const QStringList newBase = baserecipes::splitLines(context.ingredientText);
        dependants = dependantsToRebase(context, name, oldBase, newBase);
        // Asks only when some dependant would change; No cancels the save before any version is
        // kept or any file is written.
        if (!dependants.empty()) {
            QStringList names;
            for (const Rebase& dependant : dependants)
                names.append(dependant.entry.name);
            if (!Prompter::current().question(
                    texts::rebaseQuestion(name, oldBase.size(), newBase.size(), names),
                    texts::kRebaseCaption))
                return false;
        }
    }
    // Every file the save may replace: the base file, each dependant to rewrite, and the derived
    // file to remove.
    QStringList replaced{target};
    for (const Rebase& dependant : dependants)
        replaced.append(dependant.entry.path);
    if (replacesDerived)
        replaced.append(derived);
    if (!keepVersions(replaced))
        return false;
    // The new file first: the recipe must exist somewhere on disk whatever fails.
    if (!write(context, target, QString(), context.ingredientText))
        return false;
    if (!writeRebased(dependants)) {
        // Puts the previous base file back so that it matches the dependants again, whose rewrites
        // were undone.
        atomicfile::write(target, oldBaseBytes);
        return false;
    }
    if (replacesDerived) {
        // A file that cannot be removed is reported, but the save still counts as done because the
        // base recipe was written. In that case the picture is not moved to the base recipe's file
        // name.
        if (!nativepaths::removeFile(derived)) {
            Prompter::current().message(QStringLiteral("Fehler beim löschen von\r\n") +
                                        nativepaths::shown(derived));
            return true;
        }
        nativepaths::moveFile(recipefile::picturePath(derived), recipefile::picturePath(target));
    }
    return true;
}

QString nameRefusal(const QString& name) {
    if (paths::isSafeName(name))
        return {};
    return QStringLiteral("Der Name \"") + name +
           QStringLiteral("\" geht nicht als Rezeptname.\r\n"
                          "Ein Rezeptname darf nicht nur aus Punkten bestehen\r\n"
                          "und kein / oder \\ und keine Steuerzeichen enthalten.");
}

std::optional<QString> findNotesError(const QString& notes) {
    // Matches a count, optional blanks, "#", optional blanks, then a run of digits, dots and
    // commas.
    static const std::regex calculation(R"((\d+\s*#\s*[\d.,]+))", std::regex::ECMAScript);
    // The notes are encoded to cp1252 bytes so that std::regex can scan a std::string, and the
    // match is decoded the same way, so it comes back as typed.
    const QByteArray bytes = cp1252::encode(notes);
    const std::string text(bytes.constData(), std::size_t(bytes.size()));
    for (auto it = std::sregex_iterator(text.begin(), text.end(), calculation); it != std::sregex_iterator();
         ++it) {
        const std::string match = it->str();
        // A match that holds a dot, comma or blank is the error: "1#2100" passes, while "1#2,5"
        // and "1 #2100" are returned.
        if (match.find_first_of("., ") != std::string::npos)
            return cp1252::decode(QByteArrayView(match.data(), qsizetype(match.size())));
    }
    return std::nullopt;
}

QRect pictureRect(const QSize& picture, const QSize& frame) {
    if (picture.isEmpty() || frame.isEmpty())
        return {};
    // Either size being empty gives an empty rectangle and keeps the divisions from dividing by
    // zero. A wide picture takes the frame's width and a height in its own ratio, with the product
    // taken in 64 bits: 400×300 in a 200×150 frame gives 200×150, and in a 200×100 frame it also
    // gives 200×150.
    if (picture.width() > picture.height())
        return QRect(0, 0, frame.width(), int(qint64(picture.height()) * frame.width() / picture.width()));
    // A picture as high as it is wide, or higher, takes the frame's height: 300×600 in a 200×200
    // frame gives 100×200.
    return QRect(0, 0, int(qint64(picture.width()) * frame.height() / picture.height()), frame.height());
}

} // namespace editorrules
