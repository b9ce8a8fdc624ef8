#include "VersionTestSupport.h"

#include "versions/VersionDiff.h"

#include <gtest/gtest.h>

using namespace versiontest;
using versions::Mark;

namespace {
versions::RecipeState state(const QString& ingredients, const QString& notes = QString(),
                            const QByteArray& picture = {}, const QString& tolerance = s("1")) {
    auto t = texts(ingredients, notes);
    t.toleranceText = tolerance;
    return versions::stateOf(recipefile::recipeBytes(t, at(1, 1)), {}, picture);
}
} // namespace

TEST(VersionSummary, SaysWhatChangedInOneLine) {
    const auto base = state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C"), "BILD");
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
         versions::kNoChange},
        {"notes", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("26 °C"), "BILD"), s("Notiz geändert")},
        {"picture", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C"), "NEU"), s("Bild geändert")},
        {"picture gone", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C")), s("Bild weg")},
        {"tolerance", state(s("Roggenmehl#700\nWasser#600\nZucker#10"), s("24 °C"), "BILD", s("2")),
         s("Toleranz 1 → 2 %")},
        {"all at once", state(s("Salz#18\nRoggenmehl#700\nWasser#620"), s("26 °C"), "BILD"),
         s("Wasser 600 → 620 g; neu: Salz; weg: Zucker; Notiz geändert")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versions::summary(base, c.newer), c.expected) << c.what;
}

TEST(VersionCompare, LinesPairByNameAndMarkWhatChanged) {
    const auto older = state(s("Roggenmehl#700\nWasser#600\nZucker#10\nSalz#18"), s("24 °C\nBacken 50 min"));
    const auto newer =
        state(s("Sauerteig#300\nRoggenmehl#700\nWasser#620\nSalz#18"), s("24 °C\nBacken 55 min"));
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

TEST(VersionCompare, ADerivedRecipeShowsTheWeightsOfItsBase) {
    auto derived = texts(s("Mehl#-100\nWasser#0"));
    derived.baseRecipe = s("Teig");
    const QByteArray base = recipefile::recipeBytes(texts(s("Mehl#1000\nWasser#600")), at(1, 1));
    const auto older = versions::stateOf(recipefile::recipeBytes(derived, at(1, 2)), base);
    derived.ingredientText = s("Mehl#-100\nWasser#20");
    const auto newer = versions::stateOf(recipefile::recipeBytes(derived, at(1, 3)), base);
    EXPECT_EQ(older.ingredientLines, QStringList({s("Mehl#900"), s("Wasser#600")}));
    EXPECT_EQ(versions::summary(older, newer), s("Wasser 600 → 620 g"));
}
