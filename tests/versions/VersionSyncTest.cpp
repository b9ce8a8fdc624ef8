#include "VersionTestSupport.h"

#include "backup/SyncEngine.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "support/ScriptedPrompter.h"
#include "versions/VersionStore.h"

#include <gtest/gtest.h>

using namespace versiontest;

namespace {
// Two program folders, two PCs of one bakery, synchronised with one backup folder.
class VersionSync : public ::testing::Test {
protected:
    QString recipe(const char* pc) const {
        return dir.file(s(pc) + s("/KW-Rezepte/Backstube/Grund/Brot.mlr"));
    }
    QString versionsFolder(const char* pc) const {
        return dir.file(s(pc) + s("/KW-Rezepte/Backstube/Versionen/Brot.mlr/"));
    }
    void sync(const char* pc) {
        // A workspace as the program lays it out.
        QDir().mkpath(dir.file(s("stick")));
        for (const char* folder : {"/KW-Rezepte/Backstube/Grund", "/KW-Rezepte/Backstube/ARCHIV"})
            QDir().mkpath(dir.file(s(pc) + s(folder)));
        const SyncResult result =
            SyncEngine(dir.file(s(pc) + s("/KW-Rezepte/Backstube")), dir.file(s("stick/"))).run();
        EXPECT_TRUE(result.finished) << pc;
        for (const SyncRow& row : result.rows)
            if (row.icon == SyncIcon::Failed)
                ADD_FAILURE() << pc << ": " << row.recipe.toStdString() << " " << row.status.toStdString()
                              << " " << row.backupPath.toStdString();
    }
    QByteArray save(const char* pc, const QString& water, const QDateTime& when) {
        const QByteArray bytes = recipefile::recipeBytes(texts(s("Roggenmehl#700\nWasser#") + water), when);
        QDir().mkpath(paths::folderOf(recipe(pc)));
        EXPECT_TRUE(versions::replaceKeeping(recipe(pc), bytes));
        return bytes;
    }
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempDir dir;
    ScriptedPrompter prompter;
};
} // namespace

TEST_F(VersionSync, VersionsMadeOnTwoPCsAreKeptOnBoth) {
    const QByteArray first = save("a", s("600"), at(1, 6));
    sync("a");
    sync("b");
    ASSERT_EQ(read(recipe("b")), first);
    const QByteArray onA = save("a", s("620"), at(2, 6)); // A keeps the first state
    const QByteArray onB = save("b", s("640"), at(3, 6)); // so does B, under the same name
    sync("a");
    sync("b"); // B's is newer: it goes to the backup
    sync("a"); // the backup's replaces A's, which A keeps as a version first
    sync("a");
    sync("b");
    sync("c"); // a third PC, new to the bakery, gets them all
    const QStringList expected{s("2026-12-01 06-00-00.mlr"), s("2026-12-02 06-00-00.mlr")};
    for (const char* pc : {"a", "b", "c"}) {
        EXPECT_EQ(read(recipe(pc)), onB) << pc;
        EXPECT_EQ(namesIn(versionsFolder(pc)), expected) << pc;
        EXPECT_EQ(read(versionsFolder(pc) + expected[0]), first) << pc;
        EXPECT_EQ(read(versionsFolder(pc) + expected[1]), onA) << pc;
    }
    EXPECT_EQ(namesIn(dir.file(s("stick/KW-Rezepte/Backstube/Versionen/Brot.mlr"))), expected);
}

TEST_F(VersionSync, TheArchiveRulesLeaveVersionsAlone) {
    save("a", s("600"), at(1, 6));
    sync("a");
    save("a", s("620"), at(2, 6)); // a version the backup has not seen yet
    // On the backup an archived recipe whose name holds that version's name and whose lines after
    // the second equal it: for a recipe that would mean "deleted on the other side".
    const QString kept = versionsFolder("a") + s("2026-12-01 06-00-00.mlr");
    QByteArray archived = read(kept);
    archived.replace("Angelegt#Anna#2026.12.01 06:00:00", "Angelegt#Bernd#2026.12.09 10:00:00");
    dir.write(s("stick/KW-Rezepte/Backstube/ARCHIV/2026-12-01 06-00-001.mlr"), archived);
    sync("a");
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(
        QFile::exists(dir.file(s("stick/KW-Rezepte/Backstube/Versionen/Brot.mlr/2026-12-01 06-00-00.mlr"))));
}

TEST_F(VersionSync, TheLimitHoldsOnEveryPCAndOnTheBackupAfterARun) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        SSaveIni store(prefs::kFileName);
        store.setIntValue(prefs::kVersionsPerRecipe.section, prefs::kVersionsPerRecipe.key, 3, true);
    }
    for (int day = 1; day <= 4; ++day)
        save("a", QString::number(600 + day), at(day, 6)); // A keeps days 1 to 3
    sync("a");
    sync("b");
    save("b", s("700"), at(5, 6)); // B keeps day 4 and drops day 1 at once
    sync("b");
    sync("a"); // A keeps day 4 too, as the backup's recipe replaces it
    const QStringList newest{s("2026-12-02 06-00-00.mlr"), s("2026-12-03 06-00-00.mlr"),
                             s("2026-12-04 06-00-00.mlr")};
    for (const char* pc : {"a", "b"})
        EXPECT_EQ(namesIn(versionsFolder(pc)), newest) << pc;
    EXPECT_EQ(namesIn(dir.file(s("stick/KW-Rezepte/Backstube/Versionen/Brot.mlr"))), newest);
    QDir::setCurrent(before);
}

TEST_F(VersionSync, AVersionKeptDuringARunDoesNotTakeAwayOneTheRunStillCopies) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        SSaveIni store(prefs::kFileName);
        store.setIntValue(prefs::kVersionsPerRecipe.section, prefs::kVersionsPerRecipe.key, 3, true);
    }
    // A holds three versions the backup has not seen; the backup holds a newer recipe.
    for (int day = 1; day <= 4; ++day)
        save("a", QString::number(600 + day), at(day, 6));
    const QByteArray newer = save("b", s("700"), at(5, 6));
    sync("b");
    sync("a"); // keeps day 4 as the backup's recipe replaces it; the limit leaves days 2 to 4
    const QStringList newest{s("2026-12-02 06-00-00.mlr"), s("2026-12-03 06-00-00.mlr"),
                             s("2026-12-04 06-00-00.mlr")};
    EXPECT_EQ(read(recipe("a")), newer);
    EXPECT_EQ(namesIn(versionsFolder("a")), newest);
    EXPECT_EQ(namesIn(dir.file(s("stick/KW-Rezepte/Backstube/Versionen/Brot.mlr"))), newest);
    QDir::setCurrent(before);
}
