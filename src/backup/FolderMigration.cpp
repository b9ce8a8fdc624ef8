/*
 * Converts an old recipe tree into the new layout and hands it to the program.
 * migrateOldRecipeFolders asks for a folder, cuts it back to the base above kOldRoot and creates
 * kNewRoot there. For each acceptable workspace folder it creates a missing workspace and migrates
 * the old base folder and the workspace folder into it. Files without a dot are converted by
 * convertedRecipe and ".jpg" files are copied. Last, the new tree moves into the program folder
 * and takes the old root's name.
 */
#include "backup/FolderMigration.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/FileCopy.h"
#include "platform/FolderMove.h"
#include "platform/Folders.h"
#include "platform/LineReader.h"
#include "platform/NativePaths.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/ProgramStarter.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
#include "users/Workspaces.h"
#include "versions/VersionStore.h"

#include <QFile>
#include <algorithm>
#include <vector>

namespace migration {
namespace {
// An old recipe announcing more weighing lines than any recipe holds must not fill the disk with
// empty ones.
constexpr int kMaxWeighingLines = 9999;
const QString& kGrund = Catalogue::kBaseFolderName;
const QString& kArchiv = Catalogue::kArchiveFolderName;

void say(const MigrationSurface& surface, const QString& text, bool replace = false) {
    if (surface.message)
        surface.message(text, replace);
}

// Each line gets its own trailing LF, the last one included: {"a", "b"} gives "a\nb\n", and an
// empty list gives an empty string.
QString lines(const QStringList& list) {
    QString text;
    for (const QString& line : list)
        text += line + u'\n';
    return text;
}

struct Entry {
    QString name;  // as the file system keeps it
    QString shown; // the name in the new tree: a Windows-1252 name becomes its characters
    nativepaths::Kind kind;
    QString stamp;
};

// Sorted by the raw name, so the message area lists the entries in the same order on every run.
std::vector<Entry> entriesOf(const QString& folder) {
    std::vector<Entry> entries;
    folders::forEachEntry(folder, [&](const folders::Entry& entry) {
        const QString name = nativepaths::fromBytes(entry.name);
        const auto written = entry.lastWritten();
        entries.push_back({name, nativepaths::shown(name), entry.kind,
                           written ? written->toString(recipefile::kStampFormat) : QString()});
    });
    // The order of the file system is no order at all; the message area reads better sorted.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

QString refusedLine(const QString& path) {
    return QStringLiteral("übersprungen, kein gültiger Name: ") + paths::printable(nativepaths::shown(path));
}

// One folder of the old tree into its place in the new one.
void migrateFolder(const QString& oldFolder, const QString& newFolder, const MigrationSurface& surface) {
    // Subfolders are skipped here; the base folder is migrated by its own call.
    for (const Entry& entry : entriesOf(oldFolder)) {
        if (entry.kind != nativepaths::Kind::File)
            continue;
        const QString oldPath = paths::join(oldFolder, entry.name);
        // A name without a dot is an old recipe: "Brot" becomes "Brot" plus kExtension in the new
        // folder, under its shown name.
        if (!entry.name.contains(u'.')) {
            if (surface.keepResponsive)
                surface.keepResponsive();
            // An unsafe name is reported and left unconverted.
            if (!paths::isSafeName(entry.shown)) {
                say(surface, refusedLine(oldPath));
                continue;
            }
            convertOldRecipe(oldPath, paths::join(newFolder, entry.shown + recipefile::kExtension),
                             entry.stamp, surface);
        } else if (entry.name.contains(QStringLiteral(".jpg"))) {
            const QString newPath = paths::join(newFolder, entry.shown);
            // A name that contains ".jpg" anywhere is copied, but only when nothing exists at the
            // new path, so a picture already there stays.
            if (paths::isSafeName(entry.shown) && nativepaths::kindOf(newPath) == nativepaths::Kind::Missing)
                filecopy::copyReplacing(oldPath, newPath);
        }
    }
}

bool isListed(const QString& programFolder, const QString& workspace) {
    for (const gruppe& entry : users::readWorkspaceFile(programFolder))
        if (entry.workspaceName == workspace)
            return true;
    return false;
}

// The long text when the new tree cannot take the name of the old one.
QString renameMessage(const QString& programFolder) {
    return QStringLiteral("Du müsstest noch\r\n") + programFolder + kNewRoot +
           QStringLiteral(
               "\r\nin KW-Rezepte umbennenen\r\nIch hab es eben versucht aber es ging nicht\r\n"
               "wahrscheinlich weil es da schon einen ordner KW-Rezepte gibt\r\n\r\redu kannst "
               "natürlich auch den inhalt von KW-Rezepte-NEW in\r\nden vorhandenen Ordner KW-Rezepte "
               "kopieren");
}
} // namespace

// Everything before the first occurrence of kOldRoot, with a trailing slash: "/data/" + kOldRoot +
// "/Brot" gives "/data/". Without kOldRoot the chosen folder itself is the base.
QString oldBaseFolder(const QString& chosen) {
    const qsizetype at = chosen.indexOf(kOldRoot);
    return paths::withTrailingSlash(at < 0 ? chosen : chosen.left(at));
}

QByteArray convertedRecipe(const QByteArray& oldBytes, const QString& stamp) {
    textlines::LineReader reader(oldBytes);
    QString line;
    const auto nextLine = [&] {
        line.clear();
        return reader.next(line);
    };

    recipefile::RecipeTexts texts;
    nextLine();
    // The first line is `savedBy`, optionally preceded by a base recipe whose first character is
    // dropped: "@Weizen#Anna" gives base "Weizen" and "Anna", and "#Anna" gives an empty base.
    if (const qsizetype hash = line.indexOf(u'#'); hash >= 0) {
        texts.savedBy = line.mid(hash + 1);
        texts.baseRecipe = line.mid(1, std::max<qsizetype>(0, hash - 1));
    } else {
        texts.savedBy = line;
    }
    nextLine();
    // The second line counts the weighing lines: "12" reads 12, "-3" gives 0 and "50000" gives
    // 9999.
    const int count = std::clamp(numbers::readWhole(line), 0, kMaxWeighingLines);

    QStringList weighing;
    for (int i = 0; i < count; ++i)
        weighing << (nextLine() ? line : QString());
    QStringList ingredients;
    // Ingredients run up to a line "$", which is dropped; everything after it is notes.
    while (nextLine() && line != u"$")
        ingredients << line;
    QStringList notes;
    while (nextLine())
        notes << line;

    texts.weighingText = lines(weighing);
    texts.ingredientText = lines(ingredients);
    // The old layout has no tolerance line, so each converted recipe gets "1".
    texts.toleranceText = QStringLiteral("1");
    texts.notesText = lines(notes);
    return recipefile::recipeBytes(texts, stamp);
}

bool convertOldRecipe(const QString& oldPath, const QString& newPath, const QString& stamp,
                      const MigrationSurface& surface) {
    say(surface, nativepaths::shown(oldPath));
    QFile file;
    if (!nativepaths::openForReading(file, oldPath, nativepaths::Links::Refuse))
        return false;
    // A second run converts again: what the first one wrote stays as a version.
    if (const versions::Kept kept = versions::keepBeforeReplacing(newPath); !kept.ok) {
        say(surface, kept.message);
        return false;
    }
    return atomicfile::write(newPath, convertedRecipe(file.readAll(), stamp));
}

void migrateWorkspaceFolder(const QString& base, const QString& folderName, const QString& workspace,
                            const MigrationSurface& surface) {
    // The old side uses the raw file-system name and the new side the shown workspace name.
    const QString oldFolder = paths::join(paths::join(base, kOldRoot), folderName);
    const QString newFolder = paths::join(paths::join(base, kNewRoot), workspace);
    say(surface,
        nativepaths::shown(paths::join(oldFolder, kGrund)) + QStringLiteral("/*.*\r----------------"));
    // The base folder goes first, then the workspace folder's own files; migrateFolder skips
    // subfolders, so nothing is converted twice.
    migrateFolder(paths::join(oldFolder, kGrund), paths::join(newFolder, kGrund), surface);
    migrateFolder(oldFolder, newFolder, surface);
}

bool migrateOldRecipeFolders(const QString& programFolder, const MigrationSurface& surface) {
    Prompter& prompter = Prompter::current();
    say(surface, QStringLiteral("alt zu neu"), true);
    const QString chosen = prompter.chooseFolder(QString(), QString());
    if (chosen.isEmpty())
        return false;

    const QString base = oldBaseFolder(chosen);
    const QString newRoot = paths::join(base, kNewRoot);
    // `shown` is the place named when it cannot be created; empty: nothing is said.
    const auto makeFolder = [&](const QString& path, const QString& shown) {
        if (nativepaths::kindOf(path) == nativepaths::Kind::Folder || nativepaths::makeFolder(path))
            return true;
        if (!shown.isEmpty())
            prompter.message(users::kCannotCreateMessage + shown);
        return false;
    };
    makeFolder(newRoot, nativepaths::shown(paths::withTrailingSlash(newRoot)));

    const QString oldRoot = paths::join(base, kOldRoot);
    say(surface, nativepaths::shown(oldRoot) + QStringLiteral("/*.*"), true);
    for (const Entry& entry : entriesOf(oldRoot)) {
        if (entry.kind != nativepaths::Kind::Folder)
            continue;
        // The name goes into "gruppe.ini" and must come back from it as the same folder.
        const QString& workspace = entry.shown;
        // The name must survive a Windows-1252 round trip, so one with a character outside that
        // code page, such as a Greek letter, is refused.
        if (!paths::isSafeName(workspace) || cp1252::decode(cp1252::encode(workspace)) != workspace) {
            say(surface, refusedLine(paths::join(oldRoot, entry.name)));
            continue;
        }
        const QString newFolder = paths::join(newRoot, workspace);
        // Only a missing workspace folder is created and listed; an existing one receives the
        // migrated files as it stands.
        if (nativepaths::kindOf(newFolder) == nativepaths::Kind::Missing) {
            makeFolder(newFolder, nativepaths::shown(newFolder));
            say(surface, QStringLiteral("erzeuge ") + workspace);
            makeFolder(paths::join(newFolder, kGrund), {});
            makeFolder(paths::join(newFolder, kArchiv), {});
            // A workspace the program knows already is not listed twice.
            if (!isListed(programFolder, workspace))
                users::appendWorkspaceLines(programFolder, workspace);
        }
        migrateWorkspaceFolder(base, entry.name, workspace, surface);
    }

    const QString inProgram = paths::join(programFolder, kNewRoot);
    // The comparison uses trailing slashes, so "/p" and "/p/" count as the same folder and nothing
    // is moved; a failed move is reported and the rename is still tried.
    if (paths::withTrailingSlash(base) != paths::withTrailingSlash(programFolder) &&
        !foldermove::moveFolder(newRoot, inProgram))
        prompter.message(QStringLiteral("Konnte nicht verschieben"));
    if (!foldermove::renameFolder(inProgram, paths::join(programFolder, kOldRoot))) {
        // When the rename fails, the program folder is opened with xdg-open before the long
        // message explains what remains to do.
        ProgramStarter::current().start(QStringLiteral("xdg-open"), {programFolder});
        prompter.message(renameMessage(programFolder));
    }
    return true;
}
} // namespace migration
