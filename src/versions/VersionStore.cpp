#include "versions/VersionStore.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cerrno>
#include <map>
#include <unistd.h>

namespace versions {
namespace {
const QString kNameFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");
using nativepaths::Kind;

QString lastFolderName(const QString& folder) {
    QString trimmed = folder;
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return paths::fileName(trimmed);
}

bool readAll(const QString& path, QByteArray& bytes) {
    return nativepaths::readWhole(path, bytes, nativepaths::Links::Refuse);
}

bool makeFolders(const QString& folder) {
    // Only the two levels below the workspace are ours to make.
    const QString parent = paths::folderOf(folder.endsWith(u'/') ? folder.chopped(1) : folder);
    for (const QString& level : {parent, folder}) {
        const Kind kind = nativepaths::kindOf(level);
        if (kind == Kind::Folder)
            continue;
        if (kind != Kind::Missing || !nativepaths::makeFolder(level))
            return false;
    }
    return true;
}

QString recipeFileNameOf(const QString& path) {
    const QString name = paths::fileName(path);
    if (name.endsWith(recipefile::kPictureExtension))
        return name.chopped(recipefile::kPictureExtension.size()) + recipefile::kExtension;
    return name;
}

// The names in a versions folder as this program last left it, with the folder's change time
// then: a save at the limit needs no listing of the folder while nobody else has changed it.
struct FolderNames {
    nativepaths::ChangeStamp changed;
    // Per extension (".mlr", ".jpg", ".ini"), oldest first; names that are no versions are left out,
    // and so never pruned.
    std::map<QByteArray, std::vector<QByteArray>> byKind;
};
// One keeping at a time in this program, so that the names stay true.
QMutex gKeeping;
QHash<QString, FolderNames> gFolders;

bool byAge(const QByteArray& a, const QByteArray& b) { return comesBefore(a, b); }

FolderNames listNames(const QString& folder) {
    FolderNames names;
    folders::forEachEntry(folder, [&](const folders::Entry& entry) {
        if (entry.kind != Kind::File)
            return;
        if (const std::optional<VersionName> name = parseVersionName(entry.name))
            names.byKind[name->extension].emplace_back(entry.name.toByteArray());
    });
    for (auto& [extension, list] : names.byKind)
        std::sort(list.begin(), list.end(), byAge);
    return names;
}

// File names of one kind in a versions folder, oldest first.
QStringList namesOf(const QString& folder, const QString& extension) {
    const FolderNames names = listNames(folder);
    QStringList shown;
    const auto it = names.byKind.find(extension.toUtf8());
    if (it != names.byKind.end())
        for (const QByteArray& name : it->second)
            shown.append(nativepaths::fromBytes(name));
    return shown;
}

// Removes the oldest beyond the limit, from the folder and from the names, and remembers the
// names with the folder's change time after that.
void trim(const QString& folder, FolderNames names, int limit) {
    const std::size_t keep = std::size_t(std::max(limit, 0));
    for (auto& [extension, list] : names.byKind) {
        if (list.size() <= keep)
            continue;
        const auto oldestEnd = list.end() - std::ptrdiff_t(keep);
        for (auto it = list.begin(); it != oldestEnd; ++it)
            nativepaths::removeFile(folder + nativepaths::fromBytes(*it));
        list.erase(list.begin(), oldestEnd);
    }
    const nativepaths::ChangeStamp after = nativepaths::changeStamp(folder);
    if (gFolders.size() > 64)
        gFolders.clear();
    if (after != nativepaths::ChangeStamp()) {
        names.changed = after;
        gFolders.insert(folder, std::move(names));
    } else {
        gFolders.remove(folder);
    }
}

// The names of a folder that had changed last at `before`: the remembered ones when that is the
// time they were taken at, otherwise a listing. Change times move in steps (the kernel's clock
// tick, two seconds on FAT), so a change of another program in the same step can go unseen; the
// next listing puts it right.
FolderNames namesNow(const QString& folder, const nativepaths::ChangeStamp& before) {
    const auto known = gFolders.constFind(folder);
    if (before != nativepaths::ChangeStamp() && known != gFolders.cend() && known->changed == before)
        return *known;
    return listNames(folder);
}

// After `added` (empty when nothing was added) went into a folder whose names were `names`.
void pruneAfter(const QString& folder, int limit, FolderNames names, const QByteArray& added) {
    if (const std::optional<VersionName> name = parseVersionName(added)) {
        std::vector<QByteArray>& list = names.byKind[name->extension];
        const auto at = std::lower_bound(list.begin(), list.end(), added, byAge);
        if (at == list.end() || *at != added)
            list.insert(at, added);
    }
    trim(folder, std::move(names), limit);
}

// The version name of a save stamp "yyyy.MM.dd HH:mm:ss" ("yyyy-MM-dd HH-mm-ss"), taken from its text
// without a round trip through a date; empty when the text is no such stamp.
QString nameOfStamp(QStringView stamp) {
    static constexpr char kShape[] = "0000.00.00 00:00:00";
    if (stamp.size() != qsizetype(sizeof kShape - 1))
        return {};
    for (qsizetype i = 0; i < stamp.size(); ++i) {
        const bool digit = stamp[i] >= u'0' && stamp[i] <= u'9';
        if (kShape[i] == '0' ? !digit : stamp[i] != QLatin1Char(kShape[i]))
            return {};
    }
    const auto number = [&](qsizetype at, qsizetype length) { return stamp.mid(at, length).toInt(); };
    if (!QDate::isValid(number(0, 4), number(5, 2), number(8, 2)) ||
        !QTime::isValid(number(11, 2), number(14, 2), number(17, 2)))
        return {};
    QString name = stamp.toString();
    for (QChar& c : name)
        if (c == u'.' || c == u':')
            c = u'-';
    return name;
}

// The time part of a version's name, which orders versions of both kinds alike.
QString timeOf(const QString& versionName) { return versionName.left(kNameFormat.size()); }
} // namespace

std::optional<VersionName> parseVersionName(QByteArrayView name) {
    static constexpr char kShape[] = "0000-00-00 00-00-00";
    constexpr qsizetype timeLength = sizeof kShape - 1;
    if (name.size() < timeLength + 2)
        return std::nullopt;
    for (qsizetype i = 0; i < timeLength; ++i) {
        const char c = name[i];
        if (kShape[i] == '0' ? (c < '0' || c > '9') : c != kShape[i])
            return std::nullopt;
    }
    VersionName version;
    version.time = name.first(timeLength).toByteArray();
    qsizetype at = timeLength;
    if (name[at] == '-') {
        // "-2" for the second of the same second; no leading zero, so every number has one name.
        const qsizetype start = ++at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - start < 9)
            ++at;
        if (at == start || name[start] == '0')
            return std::nullopt;
        version.number = name.sliced(start, at - start).toInt();
        if (version.number < 2)
            return std::nullopt;
    }
    // The extension: a dot and at least one character, no further dot.
    const QByteArrayView rest = name.sliced(at);
    if (rest.size() < 2 || rest[0] != '.' || rest.sliced(1).contains('.'))
        return std::nullopt;
    version.extension = rest.toByteArray();
    return version;
}

bool comesBefore(QByteArrayView a, QByteArrayView b) {
    const std::optional<VersionName> first = parseVersionName(a);
    const std::optional<VersionName> second = parseVersionName(b);
    if (!first || !second) {
        // Names that are no versions first, among themselves by their bytes.
        if (first.has_value() != second.has_value())
            return !first.has_value();
        return a < b;
    }
    if (first->time != second->time)
        return first->time < second->time;
    if (first->number != second->number)
        return first->number < second->number;
    return first->extension < second->extension;
}

QString workspaceFolderOf(const QString& path) {
    const QString folder = paths::folderOf(path);
    if (lastFolderName(folder) == Catalogue::kBaseFolderName)
        return paths::folderOf(folder.chopped(1));
    return folder;
}

QString folderFor(const QString& workspaceFolder, const QString& recipeFileName) {
    return paths::withTrailingSlash(
        paths::join(paths::join(workspaceFolder, Catalogue::kVersionsFolderName), recipeFileName));
}

QString folderOf(const QString& path) { return folderFor(workspaceFolderOf(path), recipeFileNameOf(path)); }

bool isOutsideRecipes(const QString& path) {
    const QString folder = paths::folderOf(path);
    const QString parent = lastFolderName(folder);
    const QString grandParent = lastFolderName(paths::folderOf(folder.chopped(1)));
    return parent == Catalogue::kArchiveFolderName || parent == Catalogue::kVersionsFolderName ||
           grandParent == Catalogue::kVersionsFolderName;
}

int limit() {
    int value = 0;
    if (QFileInfo::exists(prefs::kFileName)) {
        SSaveIni store(prefs::kFileName);
        if (store.load())
            store.getIntValue(prefs::kVersionsPerRecipe.section, prefs::kVersionsPerRecipe.key, value);
    }
    return value > 0 ? value : kDefaultLimit;
}

QString versionName(const QDateTime& at, const QString& extension) {
    return at.toString(kNameFormat) + extension;
}

QString failureText(const QString& path) {
    return QStringLiteral("Die bisherige Fassung von ") + nativepaths::shown(paths::fileName(path)) +
           QStringLiteral(" konnte nicht in den Ordner Versionen gelegt werden:\r\n") +
           nativepaths::shown(folderOf(path)) +
           QStringLiteral("\r\nDeshalb habe ich nichts gespeichert, das Rezept ist unverändert.");
}

Kept keepBeforeReplacing(const QString& path, int limit) {
    QMutexLocker keeping(&gKeeping);
    Kept kept;
    const QString fileName = paths::fileName(path);
    const bool recipe = fileName.endsWith(recipefile::kExtension);
    if (nativepaths::kindOf(path) != Kind::File || isOutsideRecipes(path))
        return kept;
    const auto failed = [&] { return Kept{false, QString(), failureText(path)}; };
    QFile file;
    if (!nativepaths::openForReading(file, path, nativepaths::Links::Refuse))
        return failed();
    // A recipe by its own save time: the same state kept on two PCs is the same file. Other files
    // by the time they are replaced, under their own extension.
    QString stem;
    if (recipe)
        stem = nameOfStamp(recipefile::readRecipe(file.read(recipefile::kSaveStampBytes)).data.savedAt);
    if (stem.isEmpty())
        stem = Clock::current().now().toString(kNameFormat);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot > 0 ? fileName.mid(dot) : QStringLiteral(".alt");
    const QString folder = folderOf(path);
    if (!makeFolders(folder))
        return failed();
    const nativepaths::ChangeStamp before = nativepaths::changeStamp(folder);
    FolderNames names = namesNow(folder, before);
    QByteArray added; // the name of a version made now
    const QByteArray source = nativepaths::toBytes(path);
    QByteArray bytes; // read only when a link cannot be made or a name is taken
    bool bytesRead = false;
    const auto content = [&] {
        if (!bytesRead) {
            file.seek(0);
            bytes = file.readAll();
            bytesRead = file.error() == QFile::NoError;
        }
        return bytesRead;
    };
    const auto target = [&](int n) {
        return folder + stem + (n == 1 ? QString() : u'-' + QString::number(n)) + extension;
    };
    // Versions of the same time follow one another by their number: a state already kept under
    // one of them is that version, a new one comes after the last.
    int n = 1;
    const QByteArray stemBytes = nativepaths::toBytes(stem);
    for (const QByteArray& name : names.byKind[nativepaths::toBytes(extension)]) {
        const std::optional<VersionName> version = parseVersionName(name);
        if (!version || version->time != stemBytes)
            continue;
        n = std::max(n, version->number + 1);
        QByteArray there;
        const QString existing = folder + nativepaths::fromBytes(name);
        if (!content())
            return failed();
        if (readAll(existing, there) && there == bytes) {
            kept.path = existing;
            pruneAfter(folder, limit, std::move(names), added);
            return kept;
        }
    }
    for (;; ++n) {
        const QString name = target(n);
        // The same bytes under a second name, at once and without copying them: every write of a
        // recipe replaces its name with a new file, so the kept one never changes.
        const QByteArray targetBytes = nativepaths::toBytes(name);
        const bool linked = ::link(source.constData(), targetBytes.constData()) == 0;
        const bool taken = !linked && errno == EEXIST;
        if (linked) {
            kept.path = name;
            added = nativepaths::toBytes(paths::fileName(name));
            break;
        }
        const Kind kind = taken ? nativepaths::kindOf(name) : Kind::Missing;
        if (kind == Kind::Missing) {
            // Where the file system has no links (a FAT stick) the bytes are written.
            if (!content() || !atomicfile::write(name, bytes))
                return failed();
            kept.path = name;
            added = nativepaths::toBytes(paths::fileName(name));
            break;
        }
        // Made meanwhile by another program: kept already when it holds the same bytes.
        QByteArray there;
        if (kind == Kind::File && readAll(name, there) && content() && there == bytes) {
            kept.path = name;
            break;
        }
        if (kind == Kind::File && !bytesRead)
            return failed();
    }
    pruneAfter(folder, limit, std::move(names), added);
    return kept;
}

bool replaceKeeping(const QString& path, const QByteArray& bytes, QString* message) {
    const Kept kept = keepBeforeReplacing(path);
    if (!kept.ok) {
        if (message)
            *message = kept.message;
        return false;
    }
    if (atomicfile::write(path, bytes))
        return true;
    if (message)
        *message = QStringLiteral("Fehler beim Speichern von\r\n") + nativepaths::shown(path);
    return false;
}

void prune(const QString& folder, int limit) {
    QMutexLocker keeping(&gKeeping);
    trim(folder, listNames(folder), std::max(limit, 1));
}

std::vector<Version> listVersions(const QString& recipePath) {
    std::vector<Version> list;
    const QString folder = folderOf(recipePath);
    const QStringList pictures = namesOf(folder, recipefile::kPictureExtension);
    const QString currentPicture = recipefile::picturePath(recipePath);
    // A picture kept at time t was the current one until t.
    const auto pictureAt = [&](const QString& time) {
        for (const QString& name : pictures)
            if (timeOf(name) > time)
                return folder + name;
        return nativepaths::kindOf(currentPicture) == Kind::File ? currentPicture : QString();
    };
    const auto describe = [&](const QString& path, bool current) {
        Version version;
        version.path = path;
        version.current = current;
        QFile file;
        if (nativepaths::openForReading(file, path)) {
            const auto read = recipefile::readRecipe(file.read(recipefile::kSaveStampBytes));
            version.savedBy = read.data.savedBy;
            version.savedAt = read.data.savedAt;
        }
        return version;
    };
    if (nativepaths::kindOf(recipePath) == Kind::File) {
        list.push_back(describe(recipePath, true));
        list.back().picture = nativepaths::kindOf(currentPicture) == Kind::File ? currentPicture : QString();
    }
    QStringList names = namesOf(folder, recipefile::kExtension);
    std::reverse(names.begin(), names.end());
    for (const QString& name : names) {
        list.push_back(describe(folder + name, false));
        list.back().picture = pictureAt(timeOf(name));
    }
    return list;
}

bool restore(const QString& recipePath, const Version& version, const QString& user, const QDateTime& now,
             QString* message) {
    const auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    QByteArray bytes;
    if (!readAll(version.path, bytes))
        return fail(QStringLiteral("Die Version konnte nicht gelesen werden:\r\n") +
                    nativepaths::shown(version.path));
    const auto read = recipefile::readRecipe(bytes);
    if (read.status != recipefile::ReadResult::Status::Ok)
        return fail(QStringLiteral("Die Version ist keine Rezeptdatei:\r\n") +
                    nativepaths::shown(version.path));
    const QString workspace = workspaceFolderOf(recipePath);
    const QString folder =
        read.data.baseRecipe.isEmpty() ? paths::join(workspace, Catalogue::kBaseFolderName) : workspace;
    const QString target = paths::join(folder, paths::fileName(recipePath));
    const bool moves = target != recipePath;
    // Every version first, so a failure leaves all files as they were.
    for (const QString& path : {recipePath, target}) {
        if (const Kept kept = keepBeforeReplacing(path); !kept.ok)
            return fail(kept.message);
    }
    QByteArray pictureBytes;
    const QString targetPicture = recipefile::picturePath(target);
    QByteArray currentPictureBytes;
    readAll(targetPicture, currentPictureBytes);
    const bool pictureBack = !version.current && !version.picture.isEmpty() &&
                             readAll(version.picture, pictureBytes) && pictureBytes != currentPictureBytes;
    if (pictureBack)
        if (const Kept kept = keepBeforeReplacing(targetPicture); !kept.ok)
            return fail(kept.message);

    if (moves && nativepaths::kindOf(folder) == Kind::Missing)
        nativepaths::makeFolder(folder);
    if (!atomicfile::write(target, recipefile::withSaveLine(bytes, user, now)))
        return fail(QStringLiteral("Fehler beim Speichern von\r\n") + nativepaths::shown(target));
    if (moves && nativepaths::kindOf(recipePath) == Kind::File) {
        nativepaths::removeFile(recipePath);
        nativepaths::moveFile(recipefile::picturePath(recipePath), targetPicture);
    }
    if (pictureBack)
        atomicfile::write(targetPicture, pictureBytes);
    return true;
}

} // namespace versions
