/*
 * Runs each file writer of the program on a FullDisk and checks how it behaves when the disk fills
 * up. For every entry of the writer table, the test first writes the older content with room to
 * spare, then fills the disk and tries the newer content. It then checks that the file is
 * unchanged, that no file was added, that the error is ENOSPC or EFBIG with the matching
 * atomicfile text, and that the same write succeeds once there is room again. Two more tests cover
 * a queued mail with two recipients and a download written in chunks through atomicfile::Writer.
 */
#include "allergens/AllergenFile.h"
#include "costing/PriceFile.h"
#include "monitoring/MailQueue.h"
#include "monitoring/PendingReasons.h"
#include "notes/NoteFile.h"
#include "platform/AtomicFile.h"
#include "recipes/RecipeFile.h"
#include "sensors/HistoryFile.h"
#include "settings/SSaveIni.h"
#include "users/PasswordFile.h"
#include "users/Workspaces.h"

#include "support/FullDisk.h"

#include <QDir>
#include <functional>

#include <gtest/gtest.h>

// Every writer of the program on a disk that fills up: the file it replaces or extends stays as it
// was, no half-written file is left beside it, and the writer says it failed. With room again the
// same write goes through.
namespace {

// Two different stamps, so the older and the newer write differ in their saved time as well.
const QDateTime kOld(QDate(2026, 12, 12), QTime(17, 1));
const QDateTime kNew(QDate(2026, 12, 13), QTime(17, 1));

// A missing file reads as "<missing>", so a deleted file never compares equal to the old bytes.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct Writer {
    const char* name;
    QString file; // relative to the disk
    // Writes into the folder and returns success; newer picks the second content, which differs
    // from the first.
    std::function<bool(const QString& folder, bool newer)> write;
};

// The newer recipe has an extra ingredient line, so its bytes differ from the older one's.
recipefile::RecipeTexts roll(bool newer) {
    recipefile::RecipeTexts texts;
    texts.savedBy = QStringLiteral("Bäckermeister");
    texts.weighingText = QStringLiteral("Brötchen#60#2");
    texts.ingredientText = newer ? QStringLiteral("Weizenmehl 550#10000\r\nWasser#6000\r\nHefe#300")
                                 : QStringLiteral("Weizenmehl 550#10000\r\nWasser#5800");
    return texts;
}

// A history file of exactly one page: on a small tmpfs the next line needs a page the disk lacks.
QByteArray pageOfHistory() {
    QByteArray bytes;
    const QByteArray line = "12.12.2026#17:01###login#Thermometer#Kühlraum 1#4.5#1.2#127.0.0.1\n";
    // Whole lines are added while they fit into 4096 bytes, then x's and a newline pad the file to
    // exactly 4096.
    while (bytes.size() + line.size() <= 4096)
        bytes += line;
    bytes += QByteArray(4096 - bytes.size() - 1, 'x') + '\n';
    return bytes;
}

const std::vector<Writer>& writers() {
    // Built once on first call and shared by every loop pass.
    static const std::vector<Writer> list = {
        {"recipe", QStringLiteral("Brötchen.mlr"),
         [](const QString& folder, bool newer) {
             return recipefile::writeRecipeFile(folder + QStringLiteral("Brötchen.mlr"), roll(newer),
                                                newer ? kNew : kOld);
         }},
        {"settings", QStringLiteral("Prefs.ini"),
         [](const QString& folder, bool newer) {
             SSaveIni store(folder + QStringLiteral("Prefs.ini"));
             store.load();
             store.setValue(QStringLiteral("Server Gerät"), QStringLiteral("Kühlraum 1.dat-MAX"),
                            newer ? QStringLiteral("7.0") : QStringLiteral("8.0"), false);
             return store.save();
         }},
        {"allergens", QStringLiteral("Allergene.ini"),
         [](const QString& folder, bool newer) {
             allergens::AllergenFile file;
             file.load(folder + allergens::kFileName);
             allergens::Entry entry;
             entry.name = newer ? QStringLiteral("Haselnusskerne") : QStringLiteral("Weizenmehl 550");
             entry.confirmed = true;
             file.set(entry);
             return file.save(folder + allergens::kFileName, newer ? kNew : kOld);
         }},
        {"prices", QStringLiteral("Preise.ini"),
         [](const QString& folder, bool newer) {
             costing::PriceFile file;
             file.load(folder + costing::kFileName);
             costing::PriceRecord price;
             price.material = newer ? QStringLiteral("Butter") : QStringLiteral("Weizenmehl 550");
             price.validFrom = (newer ? kNew : kOld).date();
             price.price = 17.5;
             price.pack = *costing::parsePack(QStringLiteral("25 kg Sack"));
             price.savedAt = costing::stampText(newer ? kNew : kOld);
             price.savedBy = QStringLiteral("Bäckermeister");
             return file.add(price) && file.save(folder + costing::kFileName, newer ? kNew : kOld);
         }},
        {"note", QStringLiteral("Note.txt"),
         [](const QString& folder, bool newer) {
             return notes::writeNote(folder + notes::kFileName, newer
                                                                    ? QStringLiteral("Ofen 3 heizt schlecht")
                                                                    : QStringLiteral("Teig ist fertig"));
         }},
        {"password file", users::kPasswordFileName,
         [](const QString& folder, bool newer) {
             // Hashed once and reused for both entries and both calls.
             static const QString key = users::hashPassword(QStringLiteral("geheim"));
             std::vector<pwliste> list{{key, QStringLiteral("Bäckermeister")}};
             if (newer)
                 list.push_back({key, QStringLiteral("Geselle")});
             return users::writePasswordFile(folder + users::kPasswordFileName, list);
         }},
        {"workspaces", QStringLiteral("gruppe.ini"),
         [](const QString& folder, bool newer) {
             std::vector<gruppe> list{{QStringLiteral("Backstube"), QString(), QString()}};
             if (newer)
                 list.push_back({QStringLiteral("Konditorei"), QString(), QString()});
             return users::writeWorkspaceFile(folder, list);
         }},
        {"history", QStringLiteral("Kühlraum 1.dat"),
         [](const QString& folder, bool newer) {
             const QString path = folder + QStringLiteral("Kühlraum 1.dat");
             // The older content replaces the file in one piece; the newer content appends a line,
             // which counts as success only when the result is kAppended.
             if (!newer)
                 return atomicfile::write(path, pageOfHistory());
             return sensors::appendLineToFile(
                        path, QStringLiteral(
                                  "13.12.2026#17:01###login#Thermometer#Kühlraum 1#9.5#1.2#127.0.0.1")) ==
                    sensors::kAppended;
         }},
        {"kept limit question", monitoring::kPendingReasonsFile,
         [](const QString& folder, bool newer) {
             const QString path = folder + monitoring::kPendingReasonsFile;
             if (!newer)
                 return atomicfile::write(path, QByteArray(4095, '#') + '\n');
             return monitoring::keepPendingReason(folder, {QStringLiteral("Kühlraum 1"), kNew, true});
         }},
    };
    return list;
}

QStringList namesIn(const QString& folder) {
    // Includes hidden names, so a leftover temporary file shows up; sorted, so two lists compare
    // directly.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(FullDisk, EveryWriterLeavesTheOldFileWholeAndSaysSo) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        FullDisk disk;
        // A fresh disk for each writer; the first write must succeed with room and leave a
        // non-empty file to compare against.
        ASSERT_TRUE(writer.write(disk.path(), false));
        const QByteArray old = bytesOf(disk.file(writer.file));
        ASSERT_FALSE(old.isEmpty());
        disk.fill();
        const QStringList before = namesIn(disk.path());
        EXPECT_FALSE(writer.write(disk.path(), true));
        // Read right after the failed write, before empty() runs further file operations.
        const int error = atomicfile::lastError();
        disk.empty();
        EXPECT_EQ(bytesOf(disk.file(writer.file)), old);
        QStringList after = namesIn(disk.path());
        // The .filler entry is dropped from both lists, so only files the writer left behind
        // count.
        after.removeAll(QStringLiteral(".filler"));
        QStringList expected = before;
        expected.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(after, expected) << "a temporary file stayed behind";
        EXPECT_TRUE(error == ENOSPC || error == EFBIG) << error;
        EXPECT_EQ(atomicfile::failureText(error),
                  disk.isTmpfs() ? QStringLiteral("Der Datenträger ist voll.")
                                 : QStringLiteral("Die Datei wäre zu groß für den Datenträger."));

        // The same newer write must now go through and change the file.
        ASSERT_TRUE(writer.write(disk.path(), true));
        EXPECT_NE(bytesOf(disk.file(writer.file)), old);
    }
}

// One mail for two recipients gives two pending entries; a 6000-byte mail fails on the full disk
// and leaves exactly those two.
TEST(FullDisk, AQueuedAlarmMailIsThereWholeOrNotAtAll) {
    FullDisk disk;
    monitoring::MailQueue queue(disk.file(monitoring::kQueueFolder));
    const QStringList recipients{QStringLiteral("chef@korn.example"), QStringLiteral("nacht@korn.example")};
    ASSERT_TRUE(queue.add("Subject: erste\r\n\r\nKühlraum 1\r\n", recipients));
    const QStringList before = queue.pending();
    ASSERT_EQ(before.size(), 2);
    disk.fill();
    EXPECT_FALSE(queue.add(QByteArray(6000, 'x'), recipients));
    disk.empty();
    EXPECT_EQ(queue.pending(), before);
    EXPECT_EQ(namesIn(queue.folder()).size(), 2);
}

TEST(FullDisk, ADownloadThatDoesNotFitLeavesTheOldFile) {
    FullDisk disk;
    const QString path = disk.file(QStringLiteral("UpdateController.ini"));
    ASSERT_TRUE(atomicfile::write(path, "[Thermometer]\nVersion:=\"1.2\"\n"));
    disk.fill();
    {
        // Four 4096-byte chunks are streamed; a failing write or commit must end the attempt, and
        // leaving the scope without a commit drops the unfinished data.
        atomicfile::Writer download(path);
        ASSERT_TRUE(download.isOpen());
        const QByteArray chunk(4096, 'y');
        bool all = true;
        for (int i = 0; i < 4 && all; ++i)
            all = download.write(chunk);
        EXPECT_FALSE(all && download.commit());
    }
    disk.empty();
    EXPECT_EQ(bytesOf(path), QByteArray("[Thermometer]\nVersion:=\"1.2\"\n"));
    // Only the old file remains: no temporary download is left in the folder.
    EXPECT_EQ(namesIn(disk.path()), QStringList{QStringLiteral("UpdateController.ini")});
}
