/*
 * Runs the real SyncEngine between two PC workspaces and a shared backup folder, and checks how
 * price files are merged. SetUp installs a FixedClock, and every sync first advances it by 60
 * seconds, so successive runs see distinct times. edit loads a PC's file, adds records and sales,
 * and saves it with a chosen time. sync then reports only the status rows for the price file.
 * Tests call edit and sync in a fixed order, because which side counts as newer depends on that
 * order.
 */
#include "backup/SyncEngine.h"
#include "costing/CostingTestSupport.h"
#include "costing/PriceMerge.h"
#include "platform/Clock.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace costing;
using costingtest::s;
using costingtest::Workspace;

namespace {
// Builds a time on the given December day and hour, used as a save time.
QDateTime at(int day, int hour) { return QDateTime(QDate(2026, 12, day), QTime(hour, 0)); }

// Two PCs of one bakery and a backup folder, synchronised by the real engine.
class PriceSync : public ::testing::Test {
protected:
    // The clock is installed for the whole test and removed in TearDown, so no other test sees the
    // fixed time.
    void SetUp() override { Clock::install(&clock); }
    void TearDown() override { Clock::install(nullptr); }

    // Each PC gets its own folder under the temporary directory, with the same workspace layout
    // inside.
    QString workspace(const char* pc) const { return dir.file(s(pc) + s("/KW-Rezepte/Backstube/")); }
    QString file(const char* pc) const { return PriceFile::pathIn(workspace(pc)); }
    // The load status is ignored here. Tests that care check status() on the returned file.
    PriceFile read(const char* pc) const {
        PriceFile f;
        f.load(file(pc));
        return f;
    }
    // A person's prices on that PC, saved at `when` by that PC's clock.
    void edit(const char* pc, const QList<PriceRecord>& records, const QList<SalePrice>& sales,
              const QDateTime& when) {
        PriceFile f = read(pc);
        for (const PriceRecord& r : records)
            ASSERT_TRUE(f.add(r));
        for (const SalePrice& sale : sales)
            f.setSale(sale);
        // The workspace folder is created before saving, because the PC may not have synced yet.
        QDir().mkpath(workspace(pc));
        ASSERT_TRUE(f.save(file(pc), when));
    }
    // Advancing the clock before each run keeps that run's times later than every earlier one.
    QStringList sync(const char* pc) {
        clock.advanceSeconds(60);
        QDir().mkpath(workspace(pc));
        QDir().mkpath(dir.file(s("stick")));
        const SyncResult result = SyncEngine(workspace(pc), dir.file(s("stick/"))).run();
        QStringList lines;
        // Only status rows whose name matches the price file's name are collected, so other
        // synchronised files are ignored.
        for (const SyncRow& row : result.rows)
            if (row.recipe == kFileName)
                lines.append(row.status);
        return lines;
    }
    // Every helper price is a 10 kg pack with no unit weight, and savedBy is overridden to the
    // given user.
    static PriceRecord price(const char* material, double euros, const QDate& from, const char* savedAt,
                             const char* user) {
        PriceRecord r = Workspace::price(s(material), euros, s("10 kg"), 0, from, s(savedAt));
        r.savedBy = s(user);
        return r;
    }

    TempDir dir;
    ScriptedPrompter prompter;
    FixedClock clock{at(1, 4)};
};
} // namespace

// The first sync from PC a creates the file on the backup, and PC b receives it. After both sides
// edit, a pushes its file, b merges, a pulls the merged file, and a final sync on b finds nothing
// to do.
TEST_F(PriceSync, PricesOfTwoPCsAllStayInTheHistoryAndTheLaterSellingPriceStands) {
    edit("a", {price("Butter", 84.0, QDate(2026, 11, 1), "20261101080000", "Anna")}, {}, at(1, 8));
    EXPECT_EQ(sync("a"), QStringList{s("Neu Anlegen")});
    sync("b");
    ASSERT_EQ(read("b").history(s("Butter")), read("a").history(s("Butter")));

    // Anna raises the butter and prices the bread; later Bernd adds flour and prices the bread too.
    edit("a", {price("Butter", 100.8, QDate(2026, 12, 15), "20261213090000", "Anna")},
         {{s("Brot"), 3.10, 7, QString(), s("20261213090000"), s("Anna")}}, at(13, 9));
    edit("b", {price("Weizenmehl", 7.0, QDate(2026, 12, 1), "20261213100000", "Bernd")},
         {{s("Brot"), 3.20, 7, QString(), s("20261213100000"), s("Bernd")}}, at(13, 10));
    EXPECT_EQ(sync("a"), QStringList{s("Rechner neuer.Zu Backup")});
    EXPECT_EQ(sync("b"), QStringList{s("Zusammengeführt")});
    EXPECT_EQ(sync("a"), QStringList{s("Backup neuer.Zu Rechner")});
    EXPECT_EQ(sync("b"), QStringList());

    // After the round trip both PCs hold both butter prices and the flour. The bread's selling
    // price is the one with the later change stamp.
    for (const char* pc : {"a", "b"}) {
        SCOPED_TRACE(pc);
        const PriceFile f = read(pc);
        ASSERT_EQ(f.status(), PriceFile::Status::Ok);
        ASSERT_EQ(f.history(s("Butter")).size(), 2u);
        EXPECT_EQ(f.current(s("Butter"), QDate(2026, 12, 15))->savedBy, s("Anna"));
        EXPECT_EQ(f.current(s("Weizenmehl"), QDate(2026, 12, 13))->savedBy, s("Bernd"));
        EXPECT_EQ(f.sale(s("Brot"))->gross, 3.20);
        EXPECT_EQ(f.sale(s("Brot"))->savedBy, s("Bernd"));
    }
    // The replaced file is kept as a version, as every file the synchronisation replaces.
    EXPECT_FALSE(QDir(workspace("a") + s("Versionen/Preise.ini")).entryList(QDir::Files).isEmpty());
}

// Both sides enter a price for the same material and day, so the merge keeps both and adds a note.
// The later-saved 24.0 then holds.
TEST_F(PriceSync, TwoPricesForOneDayAreBothKeptAndSaidAndADamagedFileIsLeftAlone) {
    edit("a", {price("Zucker", 22.0, QDate(2026, 12, 1), "20261201080000", "Anna")}, {}, at(1, 8));
    edit("b", {price("Zucker", 24.0, QDate(2026, 12, 1), "20261201090000", "Bernd")}, {}, at(1, 9));
    sync("a");
    const QStringList merged = sync("b");
    EXPECT_EQ(merged, QStringList({s("Zusammengeführt"),
                                   s("Preise von Zucker für denselben Tag auf beiden Seiten eingegeben: der "
                                     "zuletzt gespeicherte gilt, beide stehen in der Preisgeschichte")}));
    EXPECT_EQ(read("b").history(s("Zucker")).size(), 2u);
    EXPECT_EQ(read("b").current(s("Zucker"), QDate(2026, 12, 13))->price, 24.0);

    // An entry with only a valid-from date damages the Mehl section.
    const QByteArray damaged =
        dir.read(s("b/KW-Rezepte/Backstube/Preise.ini")) + "[Mehl]\n1 Ab:=\"2026-12-01\";\n";
    dir.write(s("b/KW-Rezepte/Backstube/Preise.ini"), damaged);
    edit("a", {price("Salz", 5.0, QDate(2026, 12, 1), "20261213080000", "Anna")}, {}, at(13, 8));
    sync("a");
    const QByteArray stick = dir.read(s("stick/KW-Rezepte/Backstube/Preise.ini"));
    // A damaged local file stops the merge: neither the PC file nor the backup copy changes by a
    // single byte.
    EXPECT_EQ(sync("b"), QStringList{s("beschädigt, nicht zusammengeführt, beide bleiben unverändert")});
    EXPECT_EQ(dir.read(s("b/KW-Rezepte/Backstube/Preise.ini")), damaged);
    EXPECT_EQ(dir.read(s("stick/KW-Rezepte/Backstube/Preise.ini")), stick);
}
