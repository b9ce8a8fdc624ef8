/*
 * Checks how two recipe states are compared. summary condenses their differences into one line:
 * weights, added, removed and renamed lines, order, notes, picture and tolerance, or a no-change
 * text. compare pairs lines by ingredient name into marked rows grouped under section headers, and
 * markText and accessibleText give each changed row a sign and a text that need no colour. A
 * derived recipe is read against its base's weights, through BaseHistory against the base as it
 * was when that version was saved; when that base is gone, the stored lines are compared and the
 * summary says so.
 */
#include "VersionTestSupport.h"

#include "versions/VersionDiff.h"
#include "versions/VersionStore.h"

#include <gtest/gtest.h>

using namespace versiontest;
using versions::Mark;

namespace {
// Every state gets the same save time, so two states differ only in the arguments given. No base
// bytes go to stateOf, so lines are read as written. Empty picture bytes stand for no picture: the
// "picture gone" case expects "Bild weg" and compare shows "kein Bild".
versions::RecipeState state(const QString& ingredients, const QString& notes = QString(),
                            const QByteArray& picture = {}, const QString& tolerance = s("1")) {
    auto t = texts(ingredients, notes);
    // The tolerance defaults to "1", so only the tolerance case, with "2", yields "Toleranz 1 → 2
    // %".
    t.toleranceText = tolerance;
    return versions::stateOf(recipefile::recipeBytes(t, at(1, 1)), {}, picture);
}
} // namespace

TEST(VersionSummary, SaysWhatChangedInOneLine) {
    const auto base = state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C"), "BILD");
    // In "renamed" the line keeps its place and its weight of 700 and comes out as a rename.
    // Malz#12 in the place of Zucker#10 comes out as one added and one removed line. A pure move
    // gives kOrderChanged; with a weight change the order part follows the weight part. In "all at
    // once" Salz moves to the top, yet no order part appears, because Roggenmehl and Wasser keep
    // their order relative to each other. Parts come as weights, added, removed, then notes,
    // joined by "; ".
    struct Case {
        const char* what;
        versions::RecipeState newer;
        QString expected;
    } cases[] = {
        {"nothing", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C"), "BILD"),
         versions::kNoChange},
        {"weight", state(s("Roggenmehl#700\nWasser#620\nZucker#10"), s("24 °C"), "BILD"),
         s("Wasser 600 → 620 g")},
        {"added", state(s("Roggenmehl#700\nWasser#600\nZucker#10\nSalz#18"), s("24 °C"), "BILD"),
         s("neu: Salz")},
        {"removed", state(s("Roggenmehl#700\nWasser#600"), s("24 °C"), "BILD"), s("weg: Zucker")},
        {"renamed", state(s("Roggenmehl 1150#700\nWasser#600\nZucker#10"), s("24 °C"), "BILD"),
         s("umbenannt: Roggenmehl → Roggenmehl 1150")},
        {"moved up, unchanged", state(s("Wasser#600\nRoggenmehl#700\nZucker#10"), s("24 °C"), "BILD"),
         versions::kOrderChanged},
        {"moved and weighed anew", state(s("Roggenmehl#700\nZucker#10\nWasser#620"), s("24 °C"), "BILD"),
         s("Wasser 600 → 620 g; Reihenfolge geändert")},
        {"a new ingredient in the place of another",
         state(s("Roggenmehl#700\nWasser#600\nMalz#12"), s("24 °C"), "BILD"), s("neu: Malz; weg: Zucker")},
        {"notes", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("26 °C"), "BILD"), s("Notiz geändert")},
        {"picture", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C"), "NEU"), s("Bild geändert")},
        {"picture gone", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C")), s("Bild weg")},
        {"tolerance", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C"), "BILD", s("2")),
         s("Toleranz 1 → 2 %")},
        {"all at once", state(s("Salz#18\nRoggenmehl#700\nWasser#620"), s("26 °C"), "BILD"),
         s("Wasser 600 → 620 g; neu: Salz; weg: Zucker; Notiz geändert")},
    };
    // The case name goes into the failure message, so a mismatch names its case.
    for (const Case& c : cases)
        EXPECT_EQ(versions::summary(base, c.newer), c.expected) << c.what;
}

// Sections come in the order Einwaage, Rezept, Toleranz in %, Notizen, Bild, each opened by a
// Header row with its title on both sides. Rows follow the newer order, and a removed line stays
// where it stood in the older list: Zucker comes after Wasser. Lines of the same name with another
// weight pair as Changed, and so do the differing note lines.
TEST(VersionCompare, LinesPairByNameAndMarkWhatChanged) {
    const auto older = state(s("Roggenmehl#700\nWasser#600\nZucker#10\nSalz#18"), s("24 °C\nBacken 50 min"));
    const auto newer =
        state(s("Sauerteig#300\nRoggenmehl#700\nWasser#620\nSalz#18"), s("24 °C\nBacken 55 min"));
    // Rows become tuples so that one EXPECT_EQ compares the whole list and prints it on failure.
    std::vector<std::tuple<Mark, QString, QString>> rows;
    for (const versions::Row& row : versions::compare(older, newer))
        rows.emplace_back(row.mark, row.left, row.right);
    const std::vector<std::tuple<Mark, QString, QString>> expected{
        {Mark::Header, s("Einwaage"), s("Einwaage")},
        {Mark::Same, s("Laib#1000#2"), s("Laib#1000#2")},
        {Mark::Header, s("Rezept"), s("Rezept")},
        {Mark::Added, QString(), s("Sauerteig#300")},
        {Mark::Same, s("Roggenmehl#700"), s("Roggenmehl#700")},
        {Mark::Changed, s("Wasser#600"), s("Wasser#620")},
        {Mark::Removed, s("Zucker#10"), QString()},
        {Mark::Same, s("Salz#18"), s("Salz#18")},
        {Mark::Header, s("Toleranz in %"), s("Toleranz in %")},
        {Mark::Same, s("1"), s("1")},
        {Mark::Header, s("Notizen"), s("Notizen")},
        {Mark::Same, s("24 °C"), s("24 °C")},
        {Mark::Changed, s("Backen 50 min"), s("Backen 55 min")},
        {Mark::Header, s("Bild"), s("Bild")},
        {Mark::Same, s("kein Bild"), s("kein Bild")},
    };
    EXPECT_EQ(rows, expected);
}

TEST(VersionCompare, EveryChangedRowHasAMarkThatNeedsNoColour) {
    // Hefe is replaced by Malz at the top, and Mehl keeps its weight but moves from second to
    // last. Same and Header rows have an empty markText and drop out, so only four rows are
    // collected, in row order. The removal sign is U+2212, a minus sign rather than a hyphen.
    const auto older = state(s("Hefe#10\nMehl#1000\nWasser#600\nSalz#20"));
    const auto newer = state(s("Malz#12\nWasser#620\nSalz#20\nMehl#1000"));
    QStringList marked;
    for (const versions::Row& row : versions::compare(older, newer))
        if (!versions::markText(row.mark).isEmpty())
            marked << versions::markText(row.mark) + u' ' + versions::accessibleText(row);
    EXPECT_EQ(marked, QStringList({s("+ neu: Malz#12"), s("\u2212 weg: Hefe#10"),
                                   s("± geändert: Wasser#600 → Wasser#620"), s("↕ verschoben: Mehl#1000")}));
}

TEST(VersionCompare, ADerivedRecipeShowsTheWeightsOfItsBase) {
    // A derived recipe stores offsets from its base. Against Mehl#1000 and Wasser#600, the lines
    // Mehl#-100 and Wasser#0 read as Mehl#900 and Wasser#600. Raising the Wasser offset to 20
    // shows as 600 → 620 g, in resolved weights.
    auto derived = texts(s("Mehl#-100\nWasser#0"));
    derived.baseRecipe = s("Teig");
    const QByteArray base = recipefile::recipeBytes(texts(s("Mehl#1000\nWasser#600")), at(1, 1));
    const auto older = versions::stateOf(recipefile::recipeBytes(derived, at(1, 2)), base);
    derived.ingredientText = s("Mehl#-100\nWasser#20");
    const auto newer = versions::stateOf(recipefile::recipeBytes(derived, at(1, 3)), base);
    EXPECT_EQ(older.ingredientLines, QStringList({s("Mehl#900"), s("Wasser#600")}));
    EXPECT_EQ(versions::summary(older, newer), s("Wasser 600 → 620 g"));
}

TEST(VersionCompare, EachVersionOfADerivedRecipeReadsAgainstItsBaseOfThatTime) {
    TempDir dir;
    const QString workspace = dir.file(s("KW-Rezepte/Backstube/"));
    const QString teig = workspace + s("Grund/Teig.mlr");
    const QString zopf = workspace + s("Zopf.mlr");
    QDir().mkpath(workspace + s("Grund"));
    // replaceKeeping writes the file and keeps the state it replaces as a version. ASSERT_TRUE
    // inside this void lambda leaves only the lambda, not the test.
    const auto save = [](const QString& path, const QString& lines, const QDateTime& when,
                         const QString& base) {
        auto t = texts(lines);
        t.baseRecipe = base;
        ASSERT_TRUE(versions::replaceKeeping(path, recipefile::recipeBytes(t, when)));
    };
    save(teig, s("Mehl#1000\nWasser#600\nZucker#50"), at(1, 5), QString());
    save(zopf, s("Mehl#0\nWasser#-100\nZucker#0"), at(2, 5), s("Teig"));
    // The base gains a line; its dependant is rewritten to keep its weights, then changed.
    save(teig, s("Mehl#1000\nSalz#20\nWasser#600\nZucker#50"), at(3, 5), QString());
    save(zopf, s("Mehl#0\nSalz#0\nWasser#-100\nZucker#0"), at(3, 5), s("Teig"));
    save(zopf, s("Mehl#0\nSalz#0\nWasser#-100\nZucker#20"), at(4, 5), s("Teig"));

    // BaseHistory is built anew on each call, so the second call reads the workspace after Teig's
    // versions are removed.
    const auto statesOf = [&] {
        versions::BaseHistory bases(workspace);
        std::vector<versions::RecipeState> states;
        // listVersions puts the current file first, then the newest version. Each version is read
        // with the base history, so it resolves against Teig as it was at that version's save
        // time.
        for (const versions::Version& version : versions::listVersions(zopf))
            states.push_back(versions::stateOfFile(version.path, bases, QString(), version.current));
        return states;
    };
    auto states = statesOf();
    ASSERT_EQ(states.size(), 3u);
    // The oldest Zopf state, states[2], reads against Teig of day 1: Wasser 600 − 100 = 500.
    // states[1] adds Salz at offset 0, which shows only as "neu: Salz". states[0] raises Zucker by
    // 20, from 50 to 70 g.
    EXPECT_EQ(states[2].ingredientLines, QStringList({s("Mehl#1000"), s("Wasser#500"), s("Zucker#50")}));
    EXPECT_EQ(versions::summary(states[2], states[1]), s("neu: Salz"));
    EXPECT_EQ(versions::summary(states[1], states[0]), s("Zucker 50 → 70 g"));

    // Without the base of that time the stored lines are compared, and the line says so.
    QDir(workspace + s("Versionen/Teig.mlr")).removeRecursively();
    states = statesOf();
    // With no base of its time, the oldest state is compared on its stored lines and flagged
    // baseMissing. The summary then appends kStoredLines after "; ", while the newer pair still
    // reads against its base.
    EXPECT_TRUE(states[2].baseMissing);
    EXPECT_EQ(versions::summary(states[2], states[1]), s("neu: Salz; ") + versions::kStoredLines);
    EXPECT_EQ(versions::summary(states[1], states[0]), s("Zucker 50 → 70 g"));
}
