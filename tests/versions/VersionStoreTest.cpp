#include "VersionTestSupport.h"

#include "backup/FolderMigration.h"
#include "editor/EditorLists.h"
#include "editor/EditorRules.h"
#include "editor/RecipeCopy.h"
#include "platform/AtomicFile.h"
#include "recipes/Catalogue.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "support/ScriptedPrompter.h"
#include "versions/VersionStore.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace versiontest;

namespace {
// A program folder with the workspace "Backstube", saving through the editor's rules.
class Versions : public ::testing::Test {
protected:
    // The fixed clock is installed for each test and removed after it, so every save time, and
    // each version name drawn from one, follows from at(8, 6) and the advances made.
    void SetUp() override { Clock::install(&clock); }
    void TearDown() override { Clock::install(nullptr); }

    QString program() const { return dir.path(); }
    // ws gives paths inside the workspace Backstube. versionsOf gives the folder for one file
    // name, where derived and base recipes of that name share their versions.
    QString ws(const QString& file = QString()) const { return dir.file(s("KW-Rezepte/Backstube/") + file); }
    QString versionsOf(const QString& file) const { return ws(s("Versionen/") + file + u'/'); }
    // A missing or unreadable file reads as empty bytes, so comparing it against expected bytes
    // fails the check rather than aborting.
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Saves the base recipe `name` as the editor does, answering Yes to every question; the
    // clock moves on a minute per save.
    bool save(const QString& name, const QString& ingredients, const QString& notes = QString(),
              int yes = 1) {
        // The clock moves before each save, so the first save stands at 06:01:00 and the versions
        // in these tests start at 06-01-00.
        clock.advanceSeconds(60);
        // The lists are scanned anew for each save, so they see files written by earlier saves and
        // by the test itself.
        EditorLists lists(program(), s("Backstube"));
        lists.scan();
        // One Yes is queued per question the save is expected to ask. Clearing afterwards keeps
        // unused answers from reaching the next save.
        for (int i = 0; i < yes; ++i)
            prompter.answer(Prompter::Answer::Yes);
        // Anna is the saver written into each save line, as savedBy in the listing later shows.
        const editorrules::SaveContext context{lists,       s("Anna"), loadedBase, s("Laib#1000#2"),
                                               ingredients, s("1"),    notes,      [](const QString&) {}};
        const bool saved = editorrules::saveBaseRecipe(context, lists.baseFile(name), name);
        prompter.clear();
        return saved;
    }

    TempDir dir;
    FixedClock clock{at(8, 6)};
    ScriptedPrompter prompter;
    QString loadedBase;
};
} // namespace

// Three saves, with water at 600, 620 and 640, stand at 06:01, 06:02 and 06:03. The first two
// states become versions named by those times, and the third stays the current file.
TEST_F(Versions, SaveChangeSaveRestoreBringsEveryStateBackByteForByte) {
    QDir().mkpath(ws(s("Grund")));
    std::vector<QByteArray> states;
    for (const QString& water : {s("600"), s("620"), s("640")}) {
        ASSERT_TRUE(save(s("Roggenmischbrot"), s("Roggenmehl#700\nWasser#") + water));
        states.push_back(read(ws(s("Grund/Roggenmischbrot.mlr"))));
    }
    // Each earlier state lies under its own save time, byte for byte.
    const QString folder = versionsOf(s("Roggenmischbrot.mlr"));
    EXPECT_EQ(namesIn(folder), QStringList({s("2026-12-08 06-01-00.mlr"), s("2026-12-08 06-02-00.mlr")}));
    EXPECT_EQ(read(folder + s("2026-12-08 06-01-00.mlr")), states[0]);
    EXPECT_EQ(read(folder + s("2026-12-08 06-02-00.mlr")), states[1]);

    // Entry 0 is the current file, then the newest version comes first. savedAt uses dots and
    // colons, unlike the file names.
    const auto list = versions::listVersions(ws(s("Grund/Roggenmischbrot.mlr")));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].current);
    EXPECT_EQ(list[1].savedAt, s("2026.12.08 06:02:00"));
    EXPECT_EQ(list[2].savedBy, s("Anna"));

    // Back to the first state: its bytes, saved anew by who put it back, and the third kept.
    clock.advanceSeconds(60);
    ASSERT_TRUE(versions::restore(list[0].path, list[2], s("Bernd"), clock.now()));
    const QByteArray restored = read(ws(s("Grund/Roggenmischbrot.mlr")));
    EXPECT_EQ(restored, recipefile::withSaveLine(states[0], s("Bernd"), clock.now()));
    EXPECT_EQ(read(folder + s("2026-12-08 06-03-00.mlr")), states[2]);
    // And forward again to the third: every state is still there.
    const auto again = versions::listVersions(ws(s("Grund/Roggenmischbrot.mlr")));
    ASSERT_EQ(again.size(), 4u);
    ASSERT_TRUE(versions::restore(again[0].path, again[1], s("Anna"), clock.now().addSecs(60)));
    EXPECT_EQ(read(ws(s("Grund/Roggenmischbrot.mlr"))),
              recipefile::withSaveLine(states[2], s("Anna"), clock.now().addSecs(60)));
    EXPECT_EQ(read(folder + s("2026-12-08 06-04-00.mlr")), restored);
}

TEST_F(Versions, TheSameStateIsKeptOnceAndAnotherOneOfTheSameSecondBesideIt) {
    const QString recipe = dir.write(s("KW-Rezepte/Backstube/Brot.mlr"),
                                     recipefile::recipeBytes(texts(s("Mehl#1000")), at(7, 5)));
    // Keeping an unchanged file twice gives the same path and no second file.
    const auto first = versions::keepBeforeReplacing(recipe);
    const auto twice = versions::keepBeforeReplacing(recipe);
    EXPECT_TRUE(first.ok && twice.ok);
    EXPECT_EQ(twice.path, first.path);
    // The content changes but the save time stays the same, so the new state gets the suffix -2
    // beside the first.
    ASSERT_TRUE(atomicfile::write(recipe, recipefile::recipeBytes(texts(s("Mehl#999")), at(7, 5))));
    const auto other = versions::keepBeforeReplacing(recipe);
    EXPECT_EQ(paths::fileName(other.path), s("2026-12-07 05-00-00-2.mlr"));
    EXPECT_EQ(namesIn(versionsOf(s("Brot.mlr"))).size(), 2);
    // A derived recipe and the base recipe of one name share their versions folder.
    EXPECT_EQ(versions::folderOf(ws(s("Grund/Brot.mlr"))), versions::folderOf(recipe));
    EXPECT_EQ(versions::folderOf(ws(s("Brot.jpg"))), versions::folderOf(recipe));
    // Files of the archive and of the versions themselves are never versioned.
    const QString archived = dir.write(s("KW-Rezepte/Backstube/ARCHIV/Brot1.mlr"), read(recipe));
    // keepBeforeReplacing returns an empty path for a file in ARCHIV and for a file inside a
    // versions folder.
    EXPECT_TRUE(versions::keepBeforeReplacing(archived).path.isEmpty());
    EXPECT_TRUE(versions::keepBeforeReplacing(other.path).path.isEmpty());
}

// Names order by time first, then by suffix. A name without a suffix comes before -2, suffixes
// compare as numbers, so -2 comes before -10, and every suffix comes before the next second. A
// name that is no version comes before all versions.
TEST(VersionNames, OrderByTimeThenByNumber) {
    const struct {
        const char* first;
        const char* second;
    } ordered[] = {
        {"2026-12-07 05-00-00.mlr", "2026-12-07 05-00-00-2.mlr"},
        {"2026-12-07 05-00-00-2.mlr", "2026-12-07 05-00-00-10.mlr"},
        {"2026-12-07 05-00-00-10.mlr", "2026-12-07 05-00-01.mlr"},
        {"Notiz.mlr", "2026-01-01 00-00-00.mlr"}, // no version: first, never newest
    };
    for (const auto& c : ordered) {
        EXPECT_TRUE(versions::comesBefore(c.first, c.second)) << c.first << " / " << c.second;
        EXPECT_FALSE(versions::comesBefore(c.second, c.first)) << c.first << " / " << c.second;
    }
    const auto tenth = versions::parseVersionName("2026-12-07 05-00-00-10.jpg");
    ASSERT_TRUE(tenth.has_value());
    EXPECT_EQ(tenth->number, 10);
    EXPECT_EQ(tenth->extension, QByteArray(".jpg"));
    // Each of these is rejected: the suffix -1, a leading zero, no extension, an empty suffix,
    // colons and a double extension.
    for (const char* other :
         {"2026-12-07 05-00-00-1.mlr", "2026-12-07 05-00-00-02.mlr", "2026-12-07 05-00-00",
          "2026-12-07 05-00-00-.mlr", "2026-12-07 05:00:00.mlr", "2026-12-07 05-00-00.a.b"})
        EXPECT_FALSE(versions::parseVersionName(other).has_value()) << other;
}

TEST_F(Versions, ManySavesInOneSecondKeepTheirOrderInTheListAndInPruning) {
    // Eleven states with the same save second, kept one after the other.
    const QString recipe = ws(s("Brot.mlr"));
    QDir().mkpath(ws());
    // Twelve writes share one save time. After each of the first eleven, a version is kept with a
    // limit of 100, and the twelfth stays current. State 0 gets the plain name and states 1 to 10
    // get -2 to -11, so list[1] is -11 holding Mehl#10 and list[11] holds Mehl#0.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(atomicfile::write(recipe, recipefile::recipeBytes(texts(s("Mehl#%1").arg(i)), at(7, 5))));
        if (i < 11) {
            ASSERT_TRUE(versions::keepBeforeReplacing(recipe, 100).ok);
        }
    }
    const auto list = versions::listVersions(recipe);
    ASSERT_EQ(list.size(), 12u);
    for (int i = 1; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Newest first: the state of save 10 first, the one of save 0 last.
        EXPECT_TRUE(read(list[std::size_t(i)].path).contains(s("Mehl#%1").arg(11 - i).toUtf8()));
    }
    EXPECT_EQ(paths::fileName(list[1].path), s("2026-12-07 05-00-00-11.mlr"));
    // Pruning leaves the newest three.
    versions::prune(versionsOf(s("Brot.mlr")), 3);
    EXPECT_EQ(namesIn(versionsOf(s("Brot.mlr"))),
              QStringList({s("2026-12-07 05-00-00-10.mlr"), s("2026-12-07 05-00-00-11.mlr"),
                           s("2026-12-07 05-00-00-9.mlr")}));
    // The next state of that second comes after the last kept, not into a gap the pruning left.
    ASSERT_TRUE(atomicfile::write(recipe, recipefile::recipeBytes(texts(s("Mehl#99")), at(7, 5))));
    // The next state takes -12, one past the highest suffix left, not a suffix that pruning freed.
    EXPECT_EQ(paths::fileName(versions::keepBeforeReplacing(recipe, 100).path),
              s("2026-12-07 05-00-00-12.mlr"));
}

TEST_F(Versions, BeyondTheSettingTheOldestGo) {
    const QString before = QDir::currentPath();
    // The settings file is written and removed by a relative name, so the program folder is made
    // current here and the old directory is set back at the end.
    ASSERT_TRUE(QDir::setCurrent(program()));
    {
        // The store is scoped, so it is gone before limit() reads the value back.
        SSaveIni store(prefs::kFileName);
        store.setIntValue(prefs::kVersionsPerRecipe.section, prefs::kVersionsPerRecipe.key, 3, true);
    }
    EXPECT_EQ(versions::limit(), 3);
    QDir().mkpath(ws(s("Grund")));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(save(s("Brot"), s("Mehl#%1").arg(1000 + i)));
    // Six saves stand at 06:01 to 06:06 and leave five versions, 06:01 to 06:05. A limit of three
    // keeps 06-03 to 06-05.
    EXPECT_EQ(namesIn(versionsOf(s("Brot.mlr"))),
              QStringList({s("2026-12-08 06-03-00.mlr"), s("2026-12-08 06-04-00.mlr"),
                           s("2026-12-08 06-05-00.mlr")}));
    // A lower setting takes away all the oldest beyond it at the next save.
    {
        SSaveIni store(prefs::kFileName);
        store.setIntValue(prefs::kVersionsPerRecipe.section, prefs::kVersionsPerRecipe.key, 1, true);
    }
    // This save at 06:07 keeps the 06:06 state, and the limit of one removes every older version.
    ASSERT_TRUE(save(s("Brot"), s("Mehl#2000")));
    EXPECT_EQ(namesIn(versionsOf(s("Brot.mlr"))), QStringList({s("2026-12-08 06-06-00.mlr")}));
    // What another program (a synchronisation of another PC) put in or took out is seen at the
    // next save, though the names of the last save are remembered.
    {
        SSaveIni store(prefs::kFileName);
        store.setIntValue(prefs::kVersionsPerRecipe.section, prefs::kVersionsPerRecipe.key, 2, true);
    }
    ASSERT_TRUE(save(s("Brot"), s("Mehl#2001")));
    // A moment later: a folder's change time moves on with the kernel's clock tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The renamed copy, 06-06-30, replaces 06-06-00. At the 06:09 save, the 06:08 state joins
    // 06-07-00, and the limit of two drops 06-06-30, a name the last save never wrote.
    QFile::copy(versionsOf(s("Brot.mlr")) + s("2026-12-08 06-06-00.mlr"),
                versionsOf(s("Brot.mlr")) + s("2026-12-08 06-06-30.mlr"));
    ASSERT_TRUE(QFile::remove(versionsOf(s("Brot.mlr")) + s("2026-12-08 06-06-00.mlr")));
    ASSERT_TRUE(save(s("Brot"), s("Mehl#2002")));
    EXPECT_EQ(namesIn(versionsOf(s("Brot.mlr"))),
              QStringList({s("2026-12-08 06-07-00.mlr"), s("2026-12-08 06-08-00.mlr")}));
    QFile::remove(prefs::kFileName);
    // With the settings file gone, limit() falls back to kDefaultLimit.
    EXPECT_EQ(versions::limit(), versions::kDefaultLimit);
    QDir::setCurrent(before);
}

TEST_F(Versions, DependantsRewrittenAndARecipeMadeABaseRecipeKeepTheirVersions) {
    QDir().mkpath(ws(s("Grund")));
    // Teig is saved at 06:01. Kruste is written directly with a save line of 05:00 and offsets
    // against Teig.
    ASSERT_TRUE(save(s("Teig"), s("Mehl#1000\nWasser#600")));
    const QByteArray kruste = read(dir.write(s("KW-Rezepte/Backstube/Kruste.mlr"),
                                             recipefile::recipeBytes(
                                                 [] {
                                                     auto t = texts(s("Mehl#-100\nWasser#0\nSaat#50"));
                                                     t.baseRecipe = s("Teig");
                                                     return t;
                                                 }(),
                                                 at(8, 5))));
    const QByteArray teig = read(ws(s("Grund/Teig.mlr")));
    // A line more in the base recipe: the dependant is rewritten to keep its weights (two Yes).
    ASSERT_TRUE(save(s("Teig"), s("Mehl#1000\nSalz#20\nWasser#600"), QString(), 2));
    EXPECT_NE(read(ws(s("Kruste.mlr"))), kruste);
    EXPECT_EQ(read(versionsOf(s("Kruste.mlr")) + s("2026-12-08 05-00-00.mlr")), kruste);
    EXPECT_EQ(read(versionsOf(s("Teig.mlr")) + s("2026-12-08 06-01-00.mlr")), teig);

    // "Zu GrundRezept machen": the derived file goes, its last state stays.
    const QByteArray rewritten = read(ws(s("Kruste.mlr")));
    loadedBase = s("Teig");
    // With loadedBase set to Teig, saving Kruste at 06:03 as a base recipe removes the derived
    // file. Its rewritten state, saved at 06:02, stays under 06-02-00.
    ASSERT_TRUE(save(s("Kruste"), s("Mehl#900\nSalz#20\nWasser#600\nSaat#50")));
    EXPECT_FALSE(QFile::exists(ws(s("Kruste.mlr"))));
    EXPECT_TRUE(namesIn(versionsOf(s("Kruste.mlr"))).contains(s("2026-12-08 06-02-00.mlr")));
    EXPECT_EQ(read(versionsOf(s("Kruste.mlr")) + s("2026-12-08 06-02-00.mlr")), rewritten);
}

TEST_F(Versions, ACopyFromOutsideAndAMigrationRunAgainKeepWhatTheyReplace) {
    const QByteArray old = recipefile::recipeBytes(texts(s("Mehl#1000")), at(1, 4));
    dir.write(s("gruppe.ini"), "Gruppe#Backstube\r\nBackuppfad#\r\n");
    dir.write(s("KW-Rezepte/Backstube/Grund/Brot.mlr"), old);
    dir.write(s("KW-Rezepte/Backstube/Grund/Brot.jpg"), "ALTES BILD");
    const QString source =
        dir.write(s("Downloads/Brot.mlr"), recipefile::recipeBytes(texts(s("Mehl#900")), at(2, 4)));
    dir.write(s("Downloads/Brot.jpg"), "NEUES BILD");
    prompter.answer(Prompter::Answer::Yes);
    // The copy replaces Grund/Brot.mlr and Brot.jpg after one Yes. The old recipe is kept under
    // its save time, 2026-12-01 04-00-00, and the old picture under the clock's time, 06-00-00.
    EXPECT_EQ(recipecopy::copyInto(program(), s("Backstube"), source), recipecopy::Outcome::Copied);
    EXPECT_EQ(read(versionsOf(s("Brot.mlr")) + s("2026-12-01 04-00-00.mlr")), old);
    EXPECT_EQ(read(versionsOf(s("Brot.mlr")) + s("2026-12-08 06-00-00.jpg")), QByteArray("ALTES BILD"));
    EXPECT_EQ(read(ws(s("Grund/Brot.jpg"))), QByteArray("NEUES BILD"));

    const QString oldRecipe =
        dir.write(s("alt/KW-Rezepte/Backstube/Brot"), "xMeister\r\n0\r\nMehl#1000\r\n$\r\n");
    const QString converted = dir.file(s("alt/KW-Rezepte-NEW/Backstube/Brot.mlr"));
    QDir().mkpath(dir.file(s("alt/KW-Rezepte-NEW/Backstube")));
    // Converting a changed source again onto the same target keeps the first conversion in the
    // target's Versionen folder, under its time 10-00-00.
    ASSERT_TRUE(migration::convertOldRecipe(oldRecipe, converted, s("2026.11.30 10:00:00"), {}));
    const QByteArray first = read(converted);
    dir.write(s("alt/KW-Rezepte/Backstube/Brot"), "xMeister\r\n0\r\nMehl#1100\r\n$\r\n");
    ASSERT_TRUE(migration::convertOldRecipe(oldRecipe, converted, s("2026.11.30 10:00:01"), {}));
    EXPECT_EQ(read(dir.file(s("alt/KW-Rezepte-NEW/Backstube/Versionen/Brot.mlr/2026-11-30 10-00-00.mlr"))),
              first);
}

TEST_F(Versions, TheCatalogueAndTheEditorNeverListVersions) {
    dir.write(s("KW-Rezepte/Backstube/Grund/Brot.mlr"),
              recipefile::recipeBytes(texts(s("Mehl#1")), at(1, 1)));
    // Brot has a current file and a version. Zopf has only a version, so a listing that looked
    // into Versionen would show Zopf.
    dir.write(s("KW-Rezepte/Backstube/Versionen/Brot.mlr/2026-12-01 01-00-00.mlr"),
              recipefile::recipeBytes(texts(s("Mehl#2")), at(1, 0)));
    dir.write(s("KW-Rezepte/Backstube/Versionen/Zopf.mlr/2026-12-01 01-00-00.mlr"),
              recipefile::recipeBytes(texts(s("Mehl#2")), at(1, 0)));
    Catalogue catalogue;
    catalogue.build(ws());
    EXPECT_EQ(catalogue.names(), QStringList{s("Brot")});
    EXPECT_EQ(catalogue.filter(s("zopf")), QStringList());
    EditorLists lists(program(), s("Backstube"));
    lists.scan();
    EXPECT_EQ(lists.names(), QStringList{s("Brot")});
}

TEST_F(Versions, AVersionThatCannotBeKeptStopsTheSaveAndChangesNothing) {
    QDir().mkpath(ws(s("Grund")));
    ASSERT_TRUE(save(s("Brot"), s("Mehl#1000")));
    const QString recipe = ws(s("Grund/Brot.mlr"));
    const QByteArray before = read(recipe);
    QDir().mkpath(versionsOf(s("Brot.mlr")));
    // The versions folder is made read-only, and the save runs unprivileged, since a privileged
    // process could write there anyway. The child reports success only when the save failed and
    // the last prompt shown was failureText for the recipe.
    ASSERT_TRUE(QFile::setPermissions(versionsOf(s("Brot.mlr")), QFile::ReadOwner | QFile::ExeOwner |
                                                                     QFile::ReadOther | QFile::ExeOther));
    const bool refused = runUnprivileged(program(), [&] {
        ScriptedPrompter inChild;
        EditorLists lists(program(), s("Backstube"));
        lists.scan();
        inChild.answer(Prompter::Answer::Yes);
        const editorrules::SaveContext context{lists,          s("Anna"), QString(), QString(),
                                               s("Mehl#2000"), s("1"),    QString(), [](const QString&) {}};
        const bool saved = editorrules::saveBaseRecipe(context, recipe, s("Brot"));
        return !saved && inChild.lastText() == versions::failureText(recipe);
    });
    EXPECT_TRUE(refused);
    // After the refused save, the recipe keeps its bytes and no version was left behind.
    EXPECT_EQ(read(recipe), before);
    EXPECT_TRUE(namesIn(versionsOf(s("Brot.mlr"))).isEmpty());
    EXPECT_TRUE(
        versions::failureText(recipe).startsWith(s("Die bisherige Fassung von Brot.mlr konnte nicht")));
    // Write access is restored so the temporary folder can be removed.
    QFile::setPermissions(versionsOf(s("Brot.mlr")), QFile::Permissions(0x7777));
}
