/*
 * Synchronises a workspace's recipe folder on the computer with its tree below the backup base, in
 * the fixed order of steps that run() calls. Both trees are first listed into Side records, the
 * backup side on a second thread. pairUp then matches records by name and place, and either copies
 * the newer file or merges the two merged workspace files. Archive deletion, version pruning,
 * folder creation and one-side copies follow, and each works only on records still marked alive.
 * Every action becomes a SyncRow through addRow, and failed copies are counted per target side for
 * the closing text.
 */
#include "backup/SyncEngine.h"

#include "allergens/AllergenMerge.h"
#include "costing/PriceMerge.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileCopy.h"
#include "platform/Folders.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "versions/VersionStore.h"

#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <chrono>
#include <climits>
#include <deque>
#include <future>
#include <map>

using namespace syncrules;

namespace {
const QString kCreatingRoot = QStringLiteral("Im Backup existiert KW-Rezepte noch nicht ich lege es an");
const QString kMovedDeleted = QStringLiteral("Gelöscht verschieben");
const QString kCreated = QStringLiteral("Neu Anlegen");
const QString kVersionNotKept = QStringLiteral("alte Fassung nicht in Versionen gesichert, nicht ersetzt");

using nativepaths::Kind;
using nativepaths::shown;

// A record's folder is its side's root plus its place, and both end in "/", so the file name is
// appended directly.
QString pathOf(const backup& record) { return record.folder + record.fileName; }

// Any place that contains "ARCHIV" anywhere gets the moved-deleted label; every other place gets
// the created label.
QString archiveOrNew(const backup& record) {
    return mentionsArchive(record.place) ? kMovedDeleted : kCreated;
}

// Links are refused here, so a link standing in for a merged file is not read through.
bool readWhole(const QString& path, QByteArray& bytes) {
    return nativepaths::readWhole(path, bytes, nativepaths::Links::Refuse);
}

// The folder of one recipe's versions: "Versionen/<file name>/".
bool isVersionsFolder(const QString& place) { return inVersions(place) && place.count(u'/') == 2; }

// Two copies of a merged workspace file made one.
struct FileMerge {
    bool readable = false; // both whole: a merge of a damaged file would lose what it could not read
    QByteArray bytes;      // what both sides hold afterwards
    QString stamp;         // of those bytes
    QStringList lines;     // what a person should know about the merge
};

// Both copies read whole, merged by `merge`; where the merge is one side's file as it stands (by
// `same`), that side keeps its bytes.
template <typename File, typename Merge, typename Same>
FileMerge mergeFile(const QByteArray& computerBytes, const QByteArray& backupBytes, const QDateTime& now,
                    const Merge& merge, const Same& same, QString (*stampOf)(const QByteArray&)) {
    FileMerge result;
    File computer;
    File backupFile;
    // Both copies are parsed before any merging. If either is damaged, the result stays unreadable
    // with empty bytes, and the caller leaves both files alone.
    result.readable = computer.parse(computerBytes) != File::Status::Damaged &&
                      backupFile.parse(backupBytes) != File::Status::Damaged;
    if (!result.readable)
        return result;
    const auto merged = merge(computer, backupFile);
    // The backup is checked first, so when the merge matches both sides, the backup's bytes are
    // taken and only the computer's copy differs from them.
    if (same(merged.file, backupFile))
        result.bytes = backupBytes;
    else if (same(merged.file, computer))
        result.bytes = computerBytes;
    else
        result.bytes = merged.file.bytes(now);
    // The stamp is taken from the final bytes, so the row's time matches what both sides will
    // hold.
    result.stamp = stampOf(result.bytes);
    result.lines = merged.lines;
    return result;
}

// Two allergen files count as the same when their entries and sale marks are equal; other
// differences in their bytes do not force a rewrite.
FileMerge mergeAllergens(const QByteArray& computerBytes, const QByteArray& backupBytes,
                         const QDateTime& now) {
    using namespace allergens;
    return mergeFile<AllergenFile>(
        computerBytes, backupBytes, now,
        [&now](const AllergenFile& computer, const AllergenFile& backupFile) {
            return merge(computer, backupFile, now);
        },
        [](const AllergenFile& a, const AllergenFile& b) {
            return a.entries() == b.entries() && a.saleMarks() == b.saleMarks();
        },
        &allergens::stampOf);
}

// Price files are merged without the time and compared through costing::sameContent.
FileMerge mergePrices(const QByteArray& computerBytes, const QByteArray& backupBytes, const QDateTime& now) {
    using namespace costing;
    return mergeFile<PriceFile>(
        computerBytes, backupBytes, now,
        [](const PriceFile& computer, const PriceFile& backupFile) { return merge(computer, backupFile); },
        &costing::sameContent, &costing::stampOf);
}
} // namespace

// Trailing slashes are stripped, but a lone "/" is kept. For a computer side of
// "/w/KW-Rezepte/Haus//", m_computer becomes "/w/KW-Rezepte/Haus" and m_tail becomes "/Haus". The
// backup root is then m_base + kRecipeRoot + "/Haus/".
SyncEngine::SyncEngine(QString computerSide, QString backupBase, SyncListener listener)
    : m_computer(std::move(computerSide)), m_base(std::move(backupBase)), m_listener(std::move(listener)) {
    while (m_computer.endsWith(u'/') && m_computer.size() > 1)
        m_computer.chop(1);
    m_root = m_base + kRecipeRoot;
    m_tail = m_computer.mid(m_computer.lastIndexOf(u'/'));
    m_computerSide.root = m_computer + u'/';
    m_computerSide.isComputer = true;
    m_backupSide.root = m_root + m_tail + u'/';
}

SyncResult SyncEngine::run() {
    SyncResult result;
    if (prepare()) {
        status(QStringLiteral("Zähle Dateien"));
        walkBothSides();
        if (m_listener.progress)
            m_listener.progress(0);
        status(QStringLiteral("Gefundene Dateien Rechner %1 und Backup %2")
                   .arg(m_computerSide.count())
                   .arg(m_backupSide.count()));
        // Up to every computer record taken; never an empty range, which a bar shows as busy.
        m_progressEnd = qMax(1, m_computerSide.count());
        if (m_listener.progressRange)
            m_listener.progressRange(0, m_progressEnd);
        pairUp();
        // Deletions come before the copies because they clear the alive flag. Otherwise a file
        // deleted into one side's archive would be copied back from the other side.
        deleteArchived(m_computerSide, m_backupSide); // deleted on the backup
        deleteArchived(m_backupSide, m_computerSide); // deleted on the computer
        // Pruning also comes before copying, so versions it removes are not carried across again.
        pruneVersions();
        // The folders are made before copyOneSideOnly, which copies only into places listed as
        // real on the target side.
        createBackupFolders();
        copyOneSideOnly(m_computerSide, m_backupSide);
        copyOneSideOnly(m_backupSide, m_computerSide);
        if (m_listener.progress)
            m_listener.progress(m_progressEnd);
        // A stick pulled or a share gone during the run: never "Fertig" with files left behind.
        const QString notDone = notDoneText();
        if (notDone.isEmpty()) {
            // When no row was added at all, the run shows the all-in-step text instead of the
            // plain finished text.
            status(m_rows.empty() ? kAllInStep : QStringLiteral("Fertig"));
            result.finished = true;
        } else {
            status(notDone);
            Prompter::current().message(notDone);
        }
        result.notCopied = m_notCopiedToBackup + m_notCopiedToComputer;
    }
    // When prepare() fails, the rows are still returned, but finished stays false and notCopied
    // stays 0.
    result.rows = m_rows;
    return result;
}

// The computer folder must already exist. On the backup, the root and then the workspace folder
// below it are created in that order, so the parent exists before its child.
bool SyncEngine::prepare() {
    if (!QFileInfo(m_computer).isDir()) {
        Prompter::current().message(QStringLiteral("Ich find den Rezept-Ordner nicht\r\n") + m_computer);
        return false;
    }
    // Below the backup place only folders of their own: a link planted there is not followed.
    for (const QString& folder : {m_root, m_root + m_tail}) {
        const Kind kind = nativepaths::kindOf(folder);
        if (kind == Kind::Folder)
            continue;
        status(kCreatingRoot);
        // Something other than a folder, such as a link or a file, is not replaced; the run stops
        // with a message. Only a missing place is created.
        if (kind != Kind::Missing || !nativepaths::makeFolder(folder)) {
            Prompter::current().message(QStringLiteral("ich konnte\r\n") + shown(folder) +
                                        QStringLiteral("nicht anlegen"));
            return false;
        }
    }
    return true;
}

void SyncEngine::walkBothSides() {
    // The backup side is read on a second thread meanwhile; it reports when both are done.
    auto backupWalk = std::async(std::launch::async, [this] { walk(m_backupSide, false); });
    walk(m_computerSide, true);
    // The wait is polled every 20 ms and pause() is called each time, so the window keeps
    // repainting while the backup walk finishes.
    while (backupWalk.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        pause();
    // get() passes on any exception thrown by the backup walk to this thread.
    backupWalk.get();
    // The backup walk does not move the bar, so its whole entry count is added here at once,
    // wrapping as advance() does.
    advance(m_backupSide.entries);
    // The links skipped by both walks are turned into rows only here, on this thread. walk()
    // itself never calls addRow, so the second thread never touches m_rows.
    for (const Side* side : {&m_computerSide, &m_backupSide})
        for (const SyncRow& row : side->skipped)
            addRow(row);
}

void SyncEngine::walk(Side& side, bool reporting) {
    // Breadth first: subfolders are visited after the folder that holds them.
    std::deque<QString> pending{QString()};
    // The side's root, place "", counts as a real folder, so files at the top level can be copied.
    side.realPlaces.insert(QString());
    bool first = true;
    while (!pending.empty()) {
        const QString place = pending.front();
        pending.pop_front();
        // Only subfolders go into `folders`; the root is never listed there.
        if (!first)
            side.folders.push_back(place);
        first = false;
        const QString folder = side.root + place; // shared by the records of this folder
        folders::forEachEntry(folder, [&](const folders::Entry& entry) {
            ++side.entries;
            if (reporting)
                advance();
            const QString name = nativepaths::fromBytes(entry.name);
            if (entry.kind == Kind::Folder) {
                // A subfolder's place is its parent's place plus its name and "/", for example ""
                // → "Versionen/" → "Versionen/Brot.mlr/".
                pending.push_back(place + name + u'/');
                side.realPlaces.insert(pending.back());
            } else if (entry.kind == Kind::Link) {
                const QString path = shown(QString(folder + name));
                side.skipped.push_back({SyncIcon::Failed, shown(name), QString(), kLinkSkipped,
                                        side.isComputer ? path : QString(),
                                        side.isComputer ? QString() : path});
            } else if (backup record;
                       entry.kind == Kind::File && makeRecord(entry, folder, place, name, record)) {
                side.records.push_back(std::move(record));
                side.alive.push_back(true);
            }
        });
        if (reporting)
            pause();
    }
}

void SyncEngine::pairUp() {
    // Candidates by name, then the one at the same place: a file has at most one counterpart.
    QMultiHash<QString, int> byName;
    byName.reserve(m_backupSide.count());
    for (int b = 0; b < m_backupSide.count(); ++b)
        byName.insert(m_backupSide.records[b].fileName, b);

    std::vector<QString> keptVersions; // adopted once no record is referred to any more
    for (int c = 0; c < m_computerSide.count(); ++c) {
        const backup& mine = m_computerSide.records[c];
        int b = -1;
        // The search stops at the first backup record with the same name at the same place. A
        // same-named file elsewhere is not a counterpart.
        for (auto [at, end] = byName.equal_range(mine.fileName); at != end && b < 0; ++at)
            if (m_backupSide.records[*at].place == mine.place)
                b = *at;
        // An unmatched computer record stays alive for the deletion and copy steps.
        if (b < 0)
            continue;
        const backup& theirs = m_backupSide.records[b];
        if (isMergedFile(mine.fileName)) {
            mergeFiles(mine, theirs);
        } else if (!sameStamp(mine, theirs)) {
            const double computerStamp = numericStamp(mine.stamp);
            const double backupStamp = numericStamp(theirs.stamp);
            SyncRow row;
            row.recipe = shown(mine.fileName);
            row.originalPath = shownPlace(mine.place);
            row.backupPath = shownPlace(theirs.place);
            // The stamps differ as text but read as the same number, so neither side can be
            // chosen.
            if (computerStamp == backupStamp) {
                // No direction: replacing either file would lose the other's content.
                row.icon = SyncIcon::Failed;
                row.status = kNoDirection;
                addRow(row);
            } else {
                const bool computerNewer = computerStamp > backupStamp;
                row.icon = computerNewer ? SyncIcon::ToBackup : SyncIcon::ToComputer;
                row.time = displayTime(computerNewer ? mine.stamp : theirs.stamp);
                row.status = computerNewer ? QStringLiteral("Rechner neuer.Zu Backup")
                                           : QStringLiteral("Backup neuer.Zu Rechner");
                const int index = addRow(row);
                // The computer's recipe or picture stays as a version before the backup's replaces it;
                // the limit applies to both sides at the end of the run.
                const versions::Kept kept = computerNewer || isPlanningFile(mine.place, mine.fileName)
                                                ? versions::Kept{}
                                                : versions::keepBeforeReplacing(pathOf(mine), INT_MAX);
                if (!kept.ok)
                    m_rows[std::size_t(index)].status += QStringLiteral(": ") + kVersionNotKept;
                else if (!kept.path.isEmpty())
                    keptVersions.push_back(kept.path);
                // The copy is attempted only after the old state has been kept. If keeping fails,
                // the computer's file is left unchanged and the row is marked failed.
                const bool copied =
                    kept.ok && (computerNewer ? filecopy::copyReplacing(pathOf(mine), pathOf(theirs))
                                              : filecopy::copyReplacing(pathOf(theirs), pathOf(mine)));
                if (!copied) {
                    setIcon(index, SyncIcon::Failed);
                    // A failure counts against the side that was to be written.
                    copyFailed(computerNewer ? m_backupSide : m_computerSide);
                }
            }
        }
        // Both records are now handled, so the later steps skip them.
        m_computerSide.alive[c] = false;
        m_backupSide.alive[b] = false;
        // The bar moves by one for each computer record taken, up to m_progressEnd.
        takeComputerRecord();
        pause();
    }
    for (const QString& path : keptVersions)
        adoptComputerVersion(path);
}

void SyncEngine::mergeFiles(const backup& mine, const backup& theirs) {
    const QString computerPath = pathOf(mine);
    const QString backupPath = pathOf(theirs);
    // The row starts as Failed and keeps that icon unless a merge is written.
    SyncRow row{SyncIcon::Failed, shown(mine.fileName),   QString(),
                QString(),        shownPlace(mine.place), shownPlace(theirs.place)};
    QByteArray computerBytes;
    QByteArray backupBytes;
    const bool read = readWhole(computerPath, computerBytes) && readWhole(backupPath, backupBytes);
    // Byte-identical files need nothing, and no row is added. If either read fails, the merge
    // below is an unreadable FileMerge.
    if (read && computerBytes == backupBytes)
        return;
    const QDateTime now = Clock::current().now();
    const FileMerge merged = !read                           ? FileMerge()
                             : isAllergenFile(mine.fileName) ? mergeAllergens(computerBytes, backupBytes, now)
                                                             : mergePrices(computerBytes, backupBytes, now);
    if (!merged.readable) {
        // What could not be read would be lost by a merge: both stay as they are.
        row.status = kNotMerged;
        addRow(row);
        // An unmerged pair is counted as not copied to the backup, so the run does not end as
        // finished.
        copyFailed(m_backupSide);
        return;
    }
    const QByteArray& bytes = merged.bytes;
    // If the merge equals the backup's bytes, only toComputer is true, giving the status "Backup
    // neuer.Zu Rechner". If it differs from both, both flags are true and the status is kMerged.
    const bool toComputer = bytes != computerBytes;
    const bool toBackup = bytes != backupBytes;
    row.icon = toComputer ? SyncIcon::ToComputer : SyncIcon::ToBackup;
    row.time = displayTime(merged.stamp);
    row.status = toComputer && toBackup ? kMerged
                 : toComputer           ? QStringLiteral("Backup neuer.Zu Rechner")
                                        : QStringLiteral("Rechner neuer.Zu Backup");
    const int index = addRow(row);
    bool written = true;
    // The computer's old state is kept as a version before it is overwritten. A failed keep blocks
    // the write, just as a failed write does.
    if (toComputer) {
        const versions::Kept kept = versions::keepBeforeReplacing(computerPath);
        if (!kept.ok)
            m_rows[std::size_t(index)].status += QStringLiteral(": ") + kVersionNotKept;
        if (!kept.ok || !atomicfile::write(computerPath, bytes)) {
            written = false;
            copyFailed(m_computerSide);
        }
    }
    // The backup is written only when the computer side succeeded, so a failure on the computer
    // leaves the backup as it was.
    if (toBackup && written && !atomicfile::write(backupPath, bytes)) {
        written = false;
        copyFailed(m_backupSide);
    }
    if (!written) {
        setIcon(index, SyncIcon::Failed);
        return;
    }
    // The merge's notes are added as extra rows only after both writes succeeded.
    for (const QString& line : merged.lines)
        addRow(
            {SyncIcon::ToComputer, shown(mine.fileName), row.time, line, row.originalPath, row.backupPath});
}

void SyncEngine::adoptComputerVersion(const QString& path) {
    // Only paths below the computer root are adopted.
    if (!path.startsWith(m_computerSide.root))
        return;
    const QString fileName = paths::fileName(path);
    // The place is the path relative to the root, minus the file name. For root "/w/Haus/" and
    // path "/w/Haus/Versionen/A.mlr/v.mlr", fileName is "v.mlr" and place is "Versionen/A.mlr/".
    const QString place = path.mid(m_computerSide.root.size()).chopped(fileName.size());
    // Each side's index is built once, on first use, and keyed by place plus file name. The insert
    // at the end keeps the computer's index current for later adoptions.
    const auto indexOf = [](Side& side) -> QHash<QString, int>& {
        if (side.byPlace.isEmpty())
            for (int i = 0; i < side.count(); ++i)
                side.byPlace.insert(side.records[i].place + side.records[i].fileName, i);
        return side.byPlace;
    };
    if (indexOf(m_computerSide).contains(place + fileName))
        return; // met by the walk: paired or copied like any other file
    // A state the backup holds under the same name already is that version.
    if (const int b = indexOf(m_backupSide).value(place + fileName, -1); b >= 0 && m_backupSide.alive[b]) {
        QByteArray here;
        QByteArray there;
        const bool same =
            readWhole(path, here) && readWhole(pathOf(m_backupSide.records[b]), there) && here == there;
        m_backupSide.alive[b] = false;
        if (!same)
            addRow({SyncIcon::Failed, shown(fileName), QString(), kNoDirection, shownPlace(place),
                    shownPlace(place)});
        return;
    }
    // The folders it lies in, parents first, so that they are made on the backup.
    for (qsizetype slash = place.indexOf(u'/'); slash >= 0; slash = place.indexOf(u'/', slash + 1)) {
        const QString folder = place.left(slash + 1);
        if (!m_computerSide.realPlaces.contains(folder)) {
            m_computerSide.realPlaces.insert(folder);
            m_computerSide.folders.push_back(folder);
        }
    }
    m_computerSide.byPlace.insert(place + fileName, m_computerSide.count());
    // The new record has an empty stamp and is alive. Its folder matches what pathOf expects, so
    // copyOneSideOnly copies it to the backup.
    m_computerSide.records.push_back({fileName, QString(), m_computerSide.root + place, QString(), 0, place});
    m_computerSide.alive.push_back(true);
}

void SyncEngine::pruneVersions() {
    // A positive m_versionLimit overrides the preferences. Either way, the limit is at least 1.
    const int limit = std::max(1, m_versionLimit > 0 ? m_versionLimit : versions::limit());
    // Per folder and kind the names of both sides; each name once, wherever it lies.
    struct Copy {
        Side* side;
        int index;
    };
    // Versions are grouped by version folder and extension. A name on both sides counts once but
    // lists both copies, so pruning removes it on each side.
    std::map<std::pair<QString, QByteArray>, std::map<QByteArray, std::vector<Copy>>> folders;
    for (Side* side : {&m_computerSide, &m_backupSide})
        for (int i = 0; i < side->count(); ++i) {
            const backup& record = side->records[i];
            if (!isVersionsFolder(record.place))
                continue;
            const QByteArray name = nativepaths::toBytes(record.fileName);
            const std::optional<versions::VersionName> version = versions::parseVersionName(name);
            if (!version)
                continue;
            folders[{record.place, version->extension}][name].push_back({side, i});
        }
    for (auto& [folder, names] : folders) {
        // Groups within the limit are left alone.
        if (int(names.size()) <= limit)
            continue;
        std::vector<QByteArray> order;
        for (const auto& [name, copies] : names)
            order.push_back(name);
        std::sort(order.begin(), order.end(),
                  [](const QByteArray& a, const QByteArray& b) { return versions::comesBefore(a, b); });
        // After sorting with comesBefore, all but the last `limit` names are removed. For 5 names
        // and a limit of 3, order[0] and order[1] are removed.
        for (std::size_t n = 0; n + std::size_t(limit) < order.size(); ++n)
            for (const Copy& copy : names[order[n]]) {
                const backup& record = copy.side->records[copy.index];
                // A copy that cannot be removed stays alive and may still be copied across later.
                if (nativepaths::removeFile(pathOf(record)))
                    copy.side->alive[copy.index] = false;
            }
    }
}

void SyncEngine::deleteArchived(Side& live, const Side& other) {
    // Only archived records of the other side that are still alive can confirm a deletion.
    std::vector<int> archived;
    for (int o = 0; o < other.count(); ++o)
        if (other.alive[o] && inArchive(other.records[o].place))
            archived.push_back(o);
    for (int l = 0; l < live.count(); ++l) {
        const backup& mine = live.records[l];
        // Files in an archive, in the versions folders or among the planning files are never
        // deleted here.
        if (!live.alive[l] || inArchive(mine.place) || inVersions(mine.place) ||
            isPlanningFile(mine.place, mine.fileName))
            continue;
        // The last four characters are cut off, so "Brot.mlr" gives "Brot". Any archived name
        // containing that text is a candidate, but only identical content counts.
        const QString stem = mine.fileName.chopped(4);
        for (const int o : archived) {
            const backup& kept = other.records[o];
            if (!kept.fileName.contains(stem) || !sameContent(pathOf(kept), pathOf(mine)))
                continue;
            SyncRow row{SyncIcon::Deleted, shown(mine.fileName), QString(), QString(), QString(), QString()};
            if (live.isComputer) {
                row.status = QStringLiteral("Gelöscht auf Backup");
                row.originalPath = shownPlace(mine.place);
                row.backupPath = shown(kept.fileName);
            } else {
                row.status = QStringLiteral("Gelöscht auf Orginal");
                row.originalPath = shown(kept.fileName);
                row.backupPath = shownPlace(mine.place);
            }
            addRow(row);
            // The first successful removal ends the search. If removal fails, a Failed row is
            // added and the next archived candidate is tried.
            if (nativepaths::removeFile(pathOf(mine))) {
                live.alive[l] = false;
                if (live.isComputer)
                    takeComputerRecord();
                break;
            }
            addRow({SyncIcon::Failed, shown(live.isComputer ? kept.fileName : mine.fileName), QString(),
                    QString(), QString(), QString()});
        }
        pause();
    }
}

void SyncEngine::createBackupFolders() {
    // The computer's folders are made on the backup first.
    createFolders(m_computerSide, m_backupSide);
    // The other way only the folders of versions, plans and orders, which are ours: they come with
    // their files.
    createFolders(m_backupSide, m_computerSide);
}

void SyncEngine::createFolders(const Side& from, Side& to) {
    // In walking order, so a folder's parent is settled before it.
    for (const QString& place : from.folders) {
        // On the computer, only version and planning folders are created.
        if (to.isComputer && !inVersions(place) && !isPlanningPlace(place))
            continue;
        // The parent is everything up to the second-to-last "/". For "A/B/", the parent is "A/";
        // for "A/", it is "", which the walk marks as real.
        if (!to.realPlaces.contains(place.left(place.lastIndexOf(u'/', -2) + 1)))
            continue; // below a link or a folder that could not be made: its copies fail
        const QString target = to.root + place;
        const Kind kind = nativepaths::kindOf(target);
        if (kind == Kind::Link)
            continue; // listed as skipped by the walk
        // A missing folder is created. Anything else at that place, or a failed creation, leaves
        // the place unmarked, with a message.
        if (kind != Kind::Folder) {
            if (!to.isComputer)
                status(kCreatingRoot);
            if (kind != Kind::Missing || !nativepaths::makeFolder(target)) {
                Prompter::current().message(QStringLiteral("ich konnte\r\n") + shown(target) +
                                            QStringLiteral(" nicht anlegen"));
                continue;
            }
        }
        // Only now may copies go into this place.
        to.realPlaces.insert(place);
    }
}

void SyncEngine::copyOneSideOnly(const Side& from, const Side& to) {
    for (int i = 0; i < from.count(); ++i) {
        if (!from.alive[i])
            continue;
        const backup& file = from.records[i];
        const QString target = to.root + file.place + file.fileName;
        SyncRow row{SyncIcon::ToBackup, shown(file.fileName), QString(),
                    archiveOrNew(file), shown(pathOf(file)),  shown(target)};
        if (!from.isComputer) {
            row.icon = SyncIcon::ToComputer;
            row.originalPath = shownPlace(file.place);
        }
        const int index = addRow(row);
        // Only into folders of that side's own tree, never through a link.
        if (!to.realPlaces.contains(file.place) || !filecopy::copyReplacing(pathOf(file), target)) {
            setIcon(index, SyncIcon::Failed);
            // The failure counts against the side that was to receive the file.
            copyFailed(to);
        }
        pause();
    }
}

QString SyncEngine::shownPlace(const QString& place) const { return syncrules::shownPlace(m_tail, place); }

// The row is appended before the listener is told, so the listener can already read m_rows[index].
// The returned index is what setIcon takes.
int SyncEngine::addRow(SyncRow row) {
    m_rows.push_back(std::move(row));
    const int index = static_cast<int>(m_rows.size()) - 1;
    if (m_listener.rowAdded)
        m_listener.rowAdded(index);
    return index;
}

void SyncEngine::setIcon(int row, SyncIcon icon) {
    m_rows[static_cast<std::size_t>(row)].icon = icon;
    if (m_listener.rowChanged)
        m_listener.rowChanged(row);
}

void SyncEngine::status(const QString& text) {
    if (m_listener.status)
        m_listener.status(text);
}

void SyncEngine::advance(int entries) {
    // The walk's total is unknown, so the bar wraps within 0 to 100. For example, position 95 plus
    // 10 gives 4.
    m_walkPosition = (m_walkPosition + entries) % 101;
    if (m_listener.progress)
        m_listener.progress(m_walkPosition);
}

void SyncEngine::takeComputerRecord() {
    ++m_taken;
    if (m_listener.progress)
        m_listener.progress(m_taken);
}

void SyncEngine::copyFailed(const Side& to) {
    // Failures are counted by the side that was to receive the file.
    ++(to.isComputer ? m_notCopiedToComputer : m_notCopiedToBackup);
}

QString SyncEngine::notDoneText() const {
    // The sentence is singular for exactly one file. The backup is named by its base, the computer
    // by its workspace root.
    const auto sentence = [](int count, const QString& target) {
        return count == 1 ? QStringLiteral("1 Datei konnte nicht nach %1 kopiert werden").arg(target)
                          : QStringLiteral("%1 Dateien konnten nicht nach %2 kopiert werden")
                                .arg(QString::number(count), target);
    };
    QStringList parts;
    if (m_notCopiedToBackup > 0)
        parts.append(sentence(m_notCopiedToBackup, shown(m_base)));
    if (m_notCopiedToComputer > 0)
        parts.append(sentence(m_notCopiedToComputer, shown(m_computerSide.root)));
    return parts.isEmpty() ? QString() : QStringLiteral("Nicht fertig: ") + parts.join(QStringLiteral("; "));
}

void SyncEngine::pause() {
    if (m_listener.pause)
        m_listener.pause();
}
