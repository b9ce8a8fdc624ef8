/*
 * Tests baserecipes, which maps a derived recipe's stored ingredient lines to the lines the editor
 * shows by pairing each line by position with a base recipe line, where a stored weight is the
 * difference to the base weight. resolveLines and differenceLines are checked as inverses of each
 * other. computeDifferences turns typed text into stored CR LF text plus a warning. Fixture tests
 * drive resolveForEditing, findDependants and editorrules::loadIntoEditor on files that
 * EditorLists has scanned. The editorrules helpers for note calculations, picture placement and
 * name checks are also covered.
 */
#include "editor/BaseRecipes.h"
#include "editor/EditorLists.h"
#include "editor/EditorRules.h"
#include "editor/EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace editortest;
using namespace baserecipes;

namespace {
// Base shared by several tests: three lines weighing 1000, 20 and 600.
const QStringList kBase = {s("Mehl#1000"), s("Salz#20"), s("Wasser#600")};
} // namespace

// namePart keeps the text up to its separating #, and a leading # belongs to the name. lineWeight
// reads an integer after it: "950 g" gives 950, the ",5" of "1000,5" is dropped, an empty weight
// gives 0, and a minus sign is kept.
TEST(BaseRecipeLines, NamePartAndWeight) {
    struct Case {
        const char* line;
        const char* name;
        int weight;
    };
    for (const Case& c : {Case{"Mehl#1000", "Mehl#", 1000}, Case{"Mehl#950 g", "Mehl#", 950},
                          Case{"Mehl#1000,5", "Mehl#", 1000}, Case{"Mehl#", "Mehl#", 0},
                          Case{"Mehl#-100", "Mehl#", -100}, Case{"Mehl##300#x", "Mehl#", 300},
                          Case{"#Mehl#40", "#Mehl#", 40}, Case{"Salz#20#x", "Salz#", 20}}) {
        EXPECT_EQ(namePart(s(c.line)), s(c.name)) << c.line;
        EXPECT_EQ(lineWeight(s(c.line)), c.weight) << c.line;
    }
}

// Each case is checked both ways: stored to shown through resolveLines and shown back to stored
// through differenceLines, with missingIngredient reported alike in both directions.
TEST(BaseRecipeLines, ShownAndStoredLinesPairWithTheBase) {
    struct Case {
        const char* what;
        QStringList base;
        QStringList stored; // what the derived file holds
        QStringList shown;  // what the editor shows for it
        bool warning;
    };
    // A base whose first line has no # acts as a heading.
    const QStringList headed = {s("Teig:"), s("Mehl#1000")};
    for (const Case& c : {
             // Stored -100 on base 1000 shows 900, and 900 - 1000 gives -100 back. A line with its
             // own name keeps that name and takes its weight from the base. Lines past the base's
             // end pass through unchanged, empty lines pair with empty lines, and only a line
             // without # sets the warning.
             Case{"difference", {s("Mehl#1000")}, {s("Mehl#-100")}, {s("Mehl#900")}, false},
             Case{"own name", {s("Mehl#1000")}, {s("Weizenmehl#0")}, {s("Weizenmehl#1000")}, false},
             Case{"heading from the base",
                  headed,
                  {s("Teig:"), s("Mehl#-50")},
                  {s("Teig:"), s("Mehl#950")},
                  false},
             Case{"ingredient without #", {s("Salz#20")}, {s("Salz")}, {s("Salz")}, true},
             Case{"beyond the base",
                  kBase,
                  {s("Mehl#0"), s("Salz#0"), s("Wasser#0"), s("Ei#50"), s("Zucker")},
                  {s("Mehl#1000"), s("Salz#20"), s("Wasser#600"), s("Ei#50"), s("Zucker")},
                  false},
             Case{"empty line",
                  {s("Mehl#1000"), QString()},
                  {s("Mehl#0"), QString()},
                  {s("Mehl#1000"), QString()},
                  false},
         }) {
        // Shown lines are what loading a derived recipe puts in the editor.
        const Pairing shown = resolveLines(c.stored, c.base);
        EXPECT_EQ(shown.lines, c.shown) << c.what;
        EXPECT_EQ(shown.missingIngredient, c.warning) << c.what;
        // Stored lines are what saving the shown lines writes into the derived file.
        const Pairing stored = differenceLines(c.shown, c.base);
        EXPECT_EQ(stored.lines, c.stored) << c.what;
        EXPECT_EQ(stored.missingIngredient, c.warning) << c.what;
    }
}

// Typed lines may end in CR LF or LF, with or without a final break, yet every stored line ends in
// CR LF. A unit after the weight is dropped ("Mehl#950 g" becomes -50), a tail after a second # is
// dropped as well ("Salz#2#x" on 20 becomes -18), and lines beyond the base are kept as typed.
TEST(BaseRecipeLines, TypedTextIsStoredAsDifferences) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case& c :
         {Case{"Mehl#950\r\nSalz#20\r\nWasser#600\r\n", "Mehl#-50\r\nSalz#0\r\nWasser#0\r\n"},
          Case{"Mehl#950 g\nSalz#20\nWasser#600", "Mehl#-50\r\nSalz#0\r\nWasser#0\r\n"},
          Case{"Weizenmehl#1000\nSalz#2#x\nWasser#600", "Weizenmehl#0\r\nSalz#-18\r\nWasser#0\r\n"},
          // Three base lines, five typed: the fourth and fifth stay as typed.
          Case{"Mehl#1000\nSalz#20\nWasser#600\nEi#2 Stück\nDeko",
               "Mehl#0\r\nSalz#0\r\nWasser#0\r\nEi#2 Stück\r\nDeko\r\n"}}) {
        const Differences d = computeDifferences(s(c.typed), kBase);
        EXPECT_EQ(d.ingredientText, s(c.stored)) << c.typed;
        // No warning when every base line has a typed counterpart.
        EXPECT_TRUE(d.warning.isEmpty()) << c.typed;
    }
}

// At a heading position of the base, whatever was typed is replaced by the heading itself, both
// when storing and when showing.
TEST(BaseRecipeLines, WhatIsTypedAtAHeadingIsReplacedByTheBaseLine) {
    const QStringList headed = {s("Teig:"), s("Mehl#1000")};
    EXPECT_EQ(computeDifferences(s("Vorteig\nMehl#1000\n"), headed).ingredientText, s("Teig:\r\nMehl#0\r\n"));
    EXPECT_EQ(resolveLines({s("Quatsch#5"), s("Mehl#0")}, headed).lines, headed);
}

// One typed line against three base lines: the missing positions are stored as empty lines so
// later lines still pair by position, and the warning ends with the base text between two dashed
// rules.
TEST(BaseRecipeLines, FewerLinesThanTheBaseKeepTheirPlacesAndWarn) {
    const Differences d = computeDifferences(s("Mehl#900\r\n"), kBase);
    EXPECT_EQ(d.ingredientText, s("Mehl#-100\r\n\r\n\r\n"));
    const QString dashes41(41, u'-');
    const QString dashes40(40, u'-');
    EXPECT_EQ(d.warning, s("deine Grundretzeptur hat eine Zutat wo dieses Rezept keine hat\r\n"
                           "das führt vielleicht zu einen Fehler\r\n"
                           "Vielleicht speicherst du das neue Rezept lieber als neues GrundRezept\r\n") +
                             dashes41 + s("\r\nGrundrezept\r\n") + dashes40 +
                             s("\r\nMehl#1000\r\nSalz#20\r\nWasser#600\r\n"));
}

// Only the last line break is dropped: inner empty lines stay, and an empty text gives no lines at
// all.
TEST(BaseRecipeLines, SplittingDropsOnlyTheFinalBreak) {
    EXPECT_EQ(splitLines(s("a\r\n\r\nb\r\n")), QStringList({s("a"), QString(), s("b")}));
    EXPECT_EQ(splitLines(s("a\nb")), QStringList({s("a"), s("b")}));
    EXPECT_TRUE(splitLines(QString()).isEmpty());
}

// Grund holds Teig (the three-line base), Roggen (one line, no weighing) and Kaputt (not a
// recipe). Kruste and Stange derive from Teig, Fremd derives from Roggen, and Unlesbar is not a
// recipe file.
class BaseRecipeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Mlr teig;
        teig.ingredients = kBase;
        ws.put(s("Grund/Teig.mlr"), teig.bytes());
        // A base recipe without weighing lines resolves like any other.
        Mlr plain;
        plain.ingredients = {s("Roggen#500")};
        ws.put(s("Grund/Roggen.mlr"), plain.bytes());
        ws.put(s("Grund/Kaputt.mlr"), "mlr\r\n");
        for (const char* name : {"Kruste", "Stange", "Fremd"}) {
            Mlr derived;
            // Only Fremd names Roggen as its base, which gives findDependants a second base to
            // tell apart.
            derived.base = QString::fromLatin1(name) == u"Fremd" ? s("Roggen") : s("Teig");
            derived.ingredients = {s("Mehl#-100"), s("Salz"), s("Wasser#0")};
            ws.put(QString::fromLatin1(name) + s(".mlr"), derived.bytes());
        }
        ws.put(s("Unlesbar.mlr"), "kein Rezept\r\n");
        // scan must run after every file is written, or the lists would not see them.
        lists.scan();
    }
    Workspace ws;
    EditorLists lists{ws.program(), s("Backstube")};
};

TEST_F(BaseRecipeFiles, ResolveForEditingCodesAndWarning) {
    // Stored "Salz" has no #, so it shows as it stands but still triggers the warning, which ends
    // with the base listing.
    const Resolved ok = resolveForEditing(s("Teig"), {s("Mehl#-100"), s("Salz")}, lists);
    EXPECT_EQ(ok.code, Resolved::Ok);
    EXPECT_EQ(ok.ingredientText, s("Mehl#900\r\nSalz\r\n"));
    EXPECT_TRUE(ok.warning.endsWith(s("Grundrezept\r\n") + QString(40, u'-') +
                                    s("\r\nMehl#1000\r\nSalz#20\r\nWasser#600\r\n")));
    // A difference of 0 on 500 shows the base weight of 500.
    EXPECT_EQ(resolveForEditing(s("Roggen"), {s("Roggen#0")}, lists).ingredientText, s("Roggen#500"));
    EXPECT_EQ(resolveForEditing(s("Kaputt"), {}, lists).code, Resolved::BaseNotRecipe);
    EXPECT_EQ(resolveForEditing(s("Fehlt"), {}, lists).code, Resolved::BaseMissing);
    // Only the base-recipe folder counts.
    EXPECT_EQ(resolveForEditing(s("Kruste"), {}, lists).code, Resolved::BaseMissing);
}

// The expected order is read from derivedEntries itself, so the test does not depend on the order
// in which scan finds files.
TEST_F(BaseRecipeFiles, DependantsFollowTheListOrder) {
    QStringList expected;
    for (const RezeptNamen& entry : lists.derivedEntries())
        if (entry.name == u"Kruste" || entry.name == u"Stange")
            expected.append(entry.name);
    // Both derived recipes of Teig must be listed, or the next comparison would prove nothing.
    ASSERT_EQ(expected.size(), 2);
    EXPECT_EQ(findDependants(s("Teig"), lists.derivedEntries()), expected);
    EXPECT_EQ(findDependants(s("Roggen"), lists.derivedEntries()), QStringList({s("Fremd")}));
    EXPECT_EQ(dependantsText({s("Kruste"), s("Stange")}),
              s("Rezept ist ein Grund Rezept betroffen\r\nwären diese Rezepte\r\nKruste\r\nStange\r\n"));
}

TEST_F(BaseRecipeFiles, LoadIntoEditorResults) {
    using editorrules::LoadedRecipe;
    // Loading resolves the stored differences against Teig: -100 on 1000 gives 900, Wasser#0 gives
    // 600, and Salz stays without a weight.
    const LoadedRecipe kruste = editorrules::loadIntoEditor(ws.path(s("Kruste.mlr")), lists);
    EXPECT_EQ(kruste.result, LoadedRecipe::Loaded);
    // The creation text joins its parts with a lone CR, not CR LF.
    EXPECT_EQ(kruste.createdText, s("Angelegt von:\rAnna am\r2024.01.02 03:04:05"));
    EXPECT_EQ(kruste.baseRecipe, s("Teig"));
    EXPECT_EQ(kruste.ingredientText, s("Mehl#900\r\nSalz\r\nWasser#600"));
    EXPECT_FALSE(kruste.warning.isEmpty());
    // The tolerance comes from the Mlr default in the file.
    EXPECT_EQ(kruste.toleranceText, s("1"));
    EXPECT_EQ(editorrules::loadIntoEditor(ws.path(s("Unlesbar.mlr")), lists).result, LoadedRecipe::NotRecipe);
    EXPECT_EQ(editorrules::loadIntoEditor(ws.path(s("Nirgends.mlr")), lists).result,
              LoadedRecipe::CannotOpen);

    // A base that exists but is no recipe gives BaseNotRecipe, and the editor then shows the
    // stored differences unresolved.
    Mlr orphan;
    orphan.base = s("Kaputt");
    orphan.ingredients = {s("Mehl#-100")};
    ws.put(s("Waise.mlr"), orphan.bytes());
    const LoadedRecipe waise = editorrules::loadIntoEditor(ws.path(s("Waise.mlr")), lists);
    EXPECT_EQ(waise.result, LoadedRecipe::BaseNotRecipe);
    EXPECT_EQ(waise.ingredientText, s("Mehl#-100\r\n")); // the stored differences stay
}

// findNotesError returns the first calculation, across lines, whose number holds a comma or a
// point or whose # has blanks around it. Text without # is never checked, and empty notes give no
// result.
TEST(NotesCheck, ReportsTheFirstCalculationWithAPointCommaOrBlank) {
    struct Case {
        const char* notes;
        const char* match; // nullptr: no message
    };
    for (const Case& c : {Case{"Teig 1#2100 kg", nullptr}, Case{"Teig 1#2,1 kg", "1#2,1"},
                          Case{"Teig 1 # 2100", "1 # 2100"}, Case{"Teig 1#2100 kg\r\nTeig 2#1.5", "2#1.5"},
                          Case{"Röstzwiebel 1x300 kg", nullptr}, Case{"", nullptr}}) {
        const auto found = editorrules::findNotesError(s(c.notes));
        if (c.match)
            EXPECT_EQ(found.value_or(s("<keine>")), s(c.match)) << c.notes;
        else
            EXPECT_FALSE(found.has_value()) << c.notes;
    }
    // The message wraps the found calculation text.
    EXPECT_EQ(editorrules::texts::notesError(s("1#2,1")), s("in der Rechnung 1#2,1 ist ein Fehler"));
}

// The picture is scaled, keeping its aspect, so that its longer side fills the frame's matching
// side, and it is anchored at the top left. 400x200 in 100x100 gives 100x50, and 200x400 in 100x80
// gives a height of 80 and a width of 40.
TEST(EditorPicture, DrawnFromTheTopLeftFillingTheLongerSide) {
    EXPECT_EQ(editorrules::pictureRect(QSize(400, 200), QSize(100, 100)), QRect(0, 0, 100, 50));
    EXPECT_EQ(editorrules::pictureRect(QSize(200, 400), QSize(100, 80)), QRect(0, 0, 40, 80));
    // A wide picture in a low frame keeps the frame's width and is cut off below.
    EXPECT_EQ(editorrules::pictureRect(QSize(300, 200), QSize(150, 50)), QRect(0, 0, 150, 100));
    // An empty picture size gives an empty rectangle.
    EXPECT_TRUE(editorrules::pictureRect(QSize(), QSize(100, 100)).isEmpty());
}

// An empty refusal text means the name is accepted.
TEST(EditorNames, OnlySingleFileNamesAreAccepted) {
    // The empty name, "." and "..", any path separator and a tab are refused.
    for (const char* bad : {"", ".", "..", "../Brot", "a/b", "a\\b", "Brot\tneu"})
        EXPECT_FALSE(editorrules::nameRefusal(s(bad)).isEmpty()) << bad;
    // Umlauts, blanks, # and $, and dots before other letters are accepted.
    for (const char* good : {"Brot", "Brötchen 2", "Laugen#$Brezel", "...Brot"})
        EXPECT_TRUE(editorrules::nameRefusal(s(good)).isEmpty()) << good;
}
