#include "backup/SyncEngine.h"

#include "platform/FileCopy.h"
#include "platform/Folders.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <deque>

using namespace syncrules;

namespace {
const QString kCreatingRoot = QStringLiteral("Im Backup existiert KW-Rezepte noch nicht ich lege es an");
const QString kMovedDeleted = QStringLiteral("Gelöscht verschieben");
const QString kCreated = QStringLiteral("Neu Anlegen");

QString pathOf(const backup& record) { return record.folder + record.fileName; }

QString archiveOrNew(const backup& record) {
    return record.folder.contains(QLatin1String("ARCHIV")) ? kMovedDeleted : kCreated;
}
} // namespace

SyncEngine::SyncEngine(QString computerSide, QString backupBase, SyncListener listener)
    : m_computer(std::move(computerSide)), m_base(std::move(backupBase)), m_listener(std::move(listener)) {
    while (m_computer.endsWith(u'/') && m_computer.size() > 1)
        m_computer.chop(1);
    m_root = m_base + kRecipeRoot;
    m_tail = m_computer.mid(m_computer.lastIndexOf(u'/'));
    const qsizetype at = m_computer.lastIndexOf(kRecipeRoot);
    m_programFolder = at < 0 ? QString() : m_computer.left(at);
}

SyncResult SyncEngine::run() {
    SyncResult result;
    if (prepare()) {
        status(QStringLiteral("Zähle Dateien"));
        walk(m_computer, m_computerSide);
        walk(m_root + m_tail, m_backupSide);
        if (m_listener.progress)
            m_listener.progress(0);
        status(QStringLiteral("Gefundene Dateien Rechner %1 und Backup %2")
                   .arg(m_computerSide.count())
                   .arg(m_backupSide.count()));
        if (m_listener.progressRange)
            m_listener.progressRange(0, m_computerSide.count() - 1);
        pairUp();
        deleteArchived(m_computerSide, m_backupSide, true);  // deleted on the backup
        deleteArchived(m_backupSide, m_computerSide, false); // deleted on the computer
        createBackupFolders();
        copyComputerOnly();
        copyBackupOnly();
        status(QStringLiteral("Fertig"));
        result.finished = true;
    }
    result.rows = m_rows;
    return result;
}

bool SyncEngine::prepare() {
    if (!QFileInfo(m_computer).isDir()) {
        Prompter::current().message(QStringLiteral("Ich find den Rezept-Ordner nicht\r\n") + m_computer);
        return false;
    }
    for (const QString& folder : {m_root, m_root + m_tail}) {
        if (QFileInfo(folder).isDir())
            continue;
        status(kCreatingRoot);
        if (!QDir().mkdir(folder)) {
            Prompter::current().message(QStringLiteral("ich konnte\r\n") + folder +
                                        QStringLiteral("nicht anlegen"));
            return false;
        }
    }
    return true;
}

void SyncEngine::walk(const QString& root, Side& side) {
    // Breadth first: subfolders are visited after the folder that holds them.
    std::deque<QString> pending{root + u'/'};
    bool first = true;
    while (!pending.empty()) {
        const QString folder = pending.front();
        pending.pop_front();
        if (!first)
            side.folders.push_back(folder);
        first = false;
        for (const folders::Entry& entry : folders::list(folder)) {
            advance();
            if (entry.isFolder) {
                pending.push_back(folder + entry.name + u'/');
                continue;
            }
            backup record;
            if (makeRecord(folder, entry.name, record)) {
                side.records.push_back(std::move(record));
                side.alive.push_back(true);
            }
        }
        pause();
    }
}

void SyncEngine::pairUp() {
    // Candidates by name and relative folder, in list order: the same pairs as scanning the
    // backup list from its start for every computer file.
    QHash<QString, std::vector<int>> byPlace;
    auto placeOf = [](const backup& record) { return relativeTail(record.folder) + u'\n' + record.fileName; };
    for (int b = 0; b < m_backupSide.count(); ++b)
        byPlace[placeOf(m_backupSide.records[b])].push_back(b);

    for (int c = 0; c < m_computerSide.count(); ++c) {
        const backup& mine = m_computerSide.records[c];
        const auto found = byPlace.constFind(placeOf(mine));
        if (found == byPlace.constEnd())
            continue;
        for (const int b : *found) {
            if (!m_backupSide.alive[b])
                continue;
            const backup& theirs = m_backupSide.records[b];
            if (!sameStamp(mine, theirs)) {
                const double computerStamp = numericStamp(mine.stamp);
                const double backupStamp = numericStamp(theirs.stamp);
                if (computerStamp == backupStamp)
                    continue;
                const bool computerNewer = computerStamp > backupStamp;
                SyncRow row;
                row.icon = computerNewer ? SyncIcon::ToBackup : SyncIcon::ToComputer;
                row.recipe = mine.fileName;
                row.time = displayTime(computerNewer ? mine.stamp : theirs.stamp);
                row.status = computerNewer ? QStringLiteral("Rechner neuer.Zu Backup")
                                           : QStringLiteral("Backup neuer.Zu Rechner");
                row.originalPath = relativeTail(mine.folder);
                row.backupPath = relativeTail(theirs.folder);
                const int index = addRow(row);
                const bool copied =
                    computerNewer ? copy(pathOf(mine), pathOf(theirs)) : copy(pathOf(theirs), pathOf(mine));
                if (!copied)
                    setIcon(index, SyncIcon::Failed);
            }
            m_computerSide.alive[c] = false;
            m_backupSide.alive[b] = false;
            takeComputerRecord();
            break;
        }
        pause();
    }
}

void SyncEngine::deleteArchived(Side& live, const Side& other, bool liveIsComputer) {
    std::vector<int> archived;
    for (int o = 0; o < other.count(); ++o)
        if (other.alive[o] && inArchive(other.records[o].folder))
            archived.push_back(o);
    for (int l = 0; l < live.count(); ++l) {
        const backup& mine = live.records[l];
        if (!live.alive[l] || inArchive(mine.folder))
            continue;
        const QString stem = mine.fileName.chopped(4);
        for (const int o : archived) {
            const backup& kept = other.records[o];
            if (!kept.fileName.contains(stem) || !sameContent(pathOf(kept), pathOf(mine)))
                continue;
            SyncRow row{SyncIcon::Deleted, mine.fileName, QString(), QString(), QString(), QString()};
            if (liveIsComputer) {
                row.status = QStringLiteral("Gelöscht auf Backup");
                row.originalPath = relativeTail(mine.folder);
                row.backupPath = kept.fileName;
            } else {
                row.status = QStringLiteral("Gelöscht auf Orginal");
                row.originalPath = kept.fileName;
                row.backupPath = relativeTail(mine.folder);
            }
            addRow(row);
            if (QFile::remove(pathOf(mine))) {
                live.alive[l] = false;
                if (liveIsComputer)
                    takeComputerRecord();
                break;
            }
            addRow({SyncIcon::Failed, liveIsComputer ? kept.fileName : mine.fileName, QString(), QString(),
                    QString(), QString()});
        }
        pause();
    }
}

void SyncEngine::createBackupFolders() {
    for (const QString& folder : m_computerSide.folders) {
        const QString target = m_base + relativeTail(folder);
        if (QFileInfo(target).isDir())
            continue;
        status(kCreatingRoot);
        if (!QDir().mkdir(target))
            Prompter::current().message(QStringLiteral("ich konnte\r\n") + target +
                                        QStringLiteral(" nicht anlegen"));
    }
}

void SyncEngine::copyComputerOnly() {
    for (int c = 0; c < m_computerSide.count(); ++c) {
        if (!m_computerSide.alive[c])
            continue;
        const backup& mine = m_computerSide.records[c];
        const QString target = m_base + relativeTail(mine.folder) + mine.fileName;
        const int row =
            addRow({SyncIcon::ToBackup, mine.fileName, QString(), archiveOrNew(mine), pathOf(mine), target});
        if (!copy(pathOf(mine), target))
            setIcon(row, SyncIcon::Failed);
        pause();
    }
}

void SyncEngine::copyBackupOnly() {
    for (int b = 0; b < m_backupSide.count(); ++b) {
        if (!m_backupSide.alive[b])
            continue;
        const backup& theirs = m_backupSide.records[b];
        const QString target = m_programFolder + relativeTail(theirs.folder) + theirs.fileName;
        const int row = addRow({SyncIcon::ToComputer, theirs.fileName, QString(), archiveOrNew(theirs),
                                relativeTail(theirs.folder), target});
        if (!copy(pathOf(theirs), target))
            setIcon(row, SyncIcon::Failed);
        pause();
    }
}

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

void SyncEngine::advance() {
    m_walkPosition = m_walkPosition >= 100 ? 0 : m_walkPosition + 1;
    if (m_listener.progress)
        m_listener.progress(m_walkPosition);
}

void SyncEngine::takeComputerRecord() {
    ++m_taken;
    if (m_listener.progress)
        m_listener.progress(m_taken);
}

void SyncEngine::pause() {
    if (m_listener.pause)
        m_listener.pause();
}

bool SyncEngine::copy(const QString& from, const QString& to) { return filecopy::copyReplacing(from, to); }
