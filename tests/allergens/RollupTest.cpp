/*
 * Tests Rollup, which gathers a recipe's declaration (contained allergens, traces, raw materials
 * without an entry, unconfirmed ones and problems) from its ingredient lines and through its chain
 * of base recipes, together with the counter list built from those declarations. The fixture
 * writes a workspace whose bread derives from a dough that stands on two further base recipes, and
 * confirms most of the raw materials in the allergen file. Each query rebuilds the catalogue from
 * the folder and reloads the allergen file before making a Rollup, so recipes and entries written
 * inside a test are seen. Expected texts are compared whole, so they also fix the order and
 * wording of the output.
 */
#include "allergens/Rollup.h"
#include "allergens/AllergenTestSupport.h"
#include "allergens/ShopList.h"
#include "recipes/Catalogue.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace allergens;
using allergentest::s;

namespace {

class Rollups : public ::testing::Test {
protected:
    // Ingredient lines are "name#weight"; a name without "#", such as "Zum Bestreuen", and an
    // empty line are headings, not ingredients.
    void SetUp() override {
        // Three levels of base recipes below the bread: Roggenteig, Sauerteig, Anstellgut.
        ws.recipe(s("Grund/Anstellgut"),
                  {s("Roggenmehl Type 1150#100"), s("Wasser#100"), s("Backmittel Spezial#2")});
        // "Anstellgut" is named as an ingredient and resolves to the base recipe in "Grund", which
        // builds the three levels.
        ws.recipe(s("Grund/Sauerteig"), {s("Anstellgut#50"), s("Roggenmehl Type 1150#400"), s("Wasser#400")});
        // Roggenteig brings the sesame that the derived bread removes below.
        ws.recipe(s("Grund/Roggenteig"), {s("Sauerteig#850"), s("Weizenmehl Type 550#400"), s("Sesam#50"),
                                          s(""), s("Zum Bestreuen"), s("Salz#20")});
        // The derived bread drops the sesame (difference -50 gives 0) and adds butter and nuts.
        ws.recipe(s("Roggenbrot"),
                  {s("Sauerteig#0"), s("Weizenmehl Type 550#-100"), s("Sesam#-50"), s(""), s("Zum Bestreuen"),
                   s("Salz#0"), s("Butter#30"), s("Haselnusskerne#100")},
                  s("Roggenteig"));
        // "wasser" is written in lower case while the recipes say "Wasser"; the expected results
        // list Wasser neither as missing nor as unconfirmed, so entries are found regardless of
        // case. A text after "|" gives the traces.
        ws.confirmed({{s("Roggenmehl Type 1150"), s("Glutenhaltiges Getreide (Roggen)")},
                      {s("wasser"), s("")},
                      {s("Weizenmehl Type 550"), s("Glutenhaltiges Getreide (Weizen)|Sesamsamen")},
                      {s("Salz"), s("")},
                      {s("Haselnusskerne"), s("Schalenfrüchte (Haselnüsse)|Erdnüsse")},
                      {s("Sesam"), s("Sesamsamen")}});
    }

    // Rebuilds catalogue and file on every call, so it can be called again after the test changes
    // the workspace.
    Declaration of(const QString& name) {
        catalogue.build(ws.folder());
        file.load(ws.allergenFile());
        Rollup rollup(catalogue, file);
        return rollup.ofRecipe(catalogue.findRecipe(name));
    }

    allergentest::Workspace ws;
    Catalogue catalogue;
    AllergenFile file;
};

} // namespace

// Worked through: the bread's "Sesam#-50" meets the dough's 50 and leaves 0, so the dough's sesame
// drops out, yet "Sesamsamen" still shows as a trace through the wheat flour's entry. Butter has
// no entry, so the name rules add Milch and it is listed as unconfirmed; "Backmittel Spezial" has
// neither an entry nor a suggestion and shows under "Ohne Angabe".
TEST_F(Rollups, ThroughThreeLevelsOfBaseRecipesWithoutZeroWeightsOrHeadings) {
    const Declaration bread = of(s("Roggenbrot"));
    EXPECT_EQ(
        viewLines(bread),
        QStringList(
            {s("Allergene: Glutenhaltiges Getreide (Weizen, Roggen), Milch, Schalenfrüchte (Haselnüsse)"),
             s("Kann Spuren enthalten: Erdnüsse, Sesamsamen"), s("Ohne Angabe: Backmittel Spezial"),
             s("nicht bestätigt: Butter")}));
    // Not complete, because a raw material is still without an entry and another is unconfirmed.
    EXPECT_FALSE(bread.complete());

    // The base dough still has its sesame, and no butter.
    EXPECT_EQ(of(s("Roggenteig")).contains.text(), s("Glutenhaltiges Getreide (Weizen, Roggen), Sesamsamen"));
}

// Sauerteig is named twice, once in capitals with a space before "#", and Anstellgut is reached
// both directly and through Sauerteig.
TEST_F(Rollups, ABaseUsedTwiceCountsOnceAndAConfirmedWorkspaceIsComplete) {
    ws.recipe(s("Mischbrot"), {s("Sauerteig#300"), s("Anstellgut#20"), s("SAUERTEIG #100")});
    const Declaration twice = of(s("Mischbrot"));
    // The unknown ingredient is listed once, although three paths lead to it.
    EXPECT_EQ(twice.unknown, QStringList{s("Backmittel Spezial")});
    EXPECT_EQ(twice.contains.text(), s("Glutenhaltiges Getreide (Roggen)"));

    // Once the last unknown raw material is confirmed, nothing is open and the view keeps only the
    // allergen line; no line of this recipe carries traces.
    ws.confirmed({{s("Backmittel Spezial"), s("Sojabohnen")}});
    const Declaration confirmed = of(s("Mischbrot"));
    EXPECT_TRUE(confirmed.complete());
    EXPECT_EQ(viewLines(confirmed),
              QStringList{s("Allergene: Glutenhaltiges Getreide (Roggen), Sojabohnen")});
}

// Vorteig and Quellstück name each other as ingredients, so following base recipes would never
// end.
TEST_F(Rollups, ALoopOfBaseRecipesEndsWithAMessageAndCutsNoOtherResultShort) {
    ws.recipe(s("Grund/Vorteig"), {s("Quellstück#10"), s("Sesam#5")});
    ws.recipe(s("Grund/Quellstück"), {s("Vorteig#10"), s("Butter#5")});
    catalogue.build(ws.folder());
    file.load(ws.allergenFile());
    Rollup rollup(catalogue, file);
    // Both queries use the same Rollup, so the first query's run must leave nothing behind that
    // shortens the second.
    const Declaration first = rollup.ofRecipe(catalogue.findRecipe(s("Vorteig")));
    // The path in the message starts and ends with the recipe that was asked for.
    EXPECT_EQ(first.problems, QStringList{s("Rezepte im Kreis: Vorteig → Quellstück → Vorteig")});
    EXPECT_EQ(first.contains.text(), s("Milch, Sesamsamen"));
    // Asked second, the other one still reaches everything.
    const Declaration second = rollup.ofRecipe(catalogue.findRecipe(s("Quellstück")));
    EXPECT_EQ(second.contains.text(), s("Milch, Sesamsamen"));
    EXPECT_EQ(second.problems, QStringList{s("Rezepte im Kreis: Quellstück → Vorteig → Quellstück")});
}

// Zopf derives from "Hefeteig", which does not exist.
TEST_F(Rollups, AMissingBaseRecipeCountsEveryNamedLineAndSaysSo) {
    ws.recipe(s("Zopf"), {s("Weizenmehl Type 550#0"), s("Milch#-40"), s("Zum Streichen"), s("Eigelb#")},
              s("Hefeteig"));
    const Declaration zopf = of(s("Zopf"));
    // With the base unreadable, its own lines count on their own: flour "#0" and milk "#-40" are
    // counted, while "Eigelb#" with an empty weight is not, so eggs are missing from the result.
    EXPECT_EQ(zopf.problems, QStringList{s("Grundrezept nicht lesbar: Hefeteig")});
    // The difference 0 may be a whole sack of flour; an empty weight is no line to weigh.
    EXPECT_EQ(zopf.contains.text(), s("Glutenhaltiges Getreide (Weizen), Milch"));
}

// Every raw material below every recipe is listed once; recipe names such as Sauerteig and
// headings are not raw materials.
TEST_F(Rollups, RawMaterialsOfTheWorkspaceAreListedOnceEach) {
    catalogue.build(ws.folder());
    file.load(ws.allergenFile());
    Rollup rollup(catalogue, file);
    QStringList names = rollup.rawMaterials();
    // Sorted here so the check does not depend on the order rawMaterials returns.
    names.sort(Qt::CaseInsensitive);
    // "Wasser" appears as the recipes spell it, not as the lower-case entry in the allergen file.
    EXPECT_EQ(names, QStringList({s("Backmittel Spezial"), s("Butter"), s("Haselnusskerne"),
                                  s("Roggenmehl Type 1150"), s("Salz"), s("Sesam"), s("Wasser"),
                                  s("Weizenmehl Type 550")}));
}

TEST_F(Rollups, TheCounterListCarriesEverySoldRecipeAndEveryKindContainedOrAsATrace) {
    // Writing these again replaces the earlier entries of the same name; Mandelsplitter contains
    // nothing and only carries almonds as a trace.
    ws.confirmed(
        {{s("Haselnusskerne"), s("Schalenfrüchte (Haselnüsse)|Schalenfrüchte (Mandeln)")},
         {s("Weizenmehl Type 550"), s("Glutenhaltiges Getreide (Weizen)|Glutenhaltiges Getreide (Dinkel)")},
         {s("Mandelsplitter"), s("|Schalenfrüchte (Mandeln)")}});
    // A base recipe in "Grund" that is sold, unlike the two doughs marked below.
    ws.recipe(s("Grund/Mohnzopf"), {s("Weizenmehl Type 550#500"), s("Mandelsplitter#20")});
    // Doughs that are never sold on their own.
    for (const char* dough : {"Anstellgut", "Sauerteig"})
        ASSERT_TRUE(markSold(ws.folder(), s(dough), false, QDateTime(QDate(2026, 12, 2), QTime(6, 0))));
    catalogue.build(ws.folder());
    file.load(ws.allergenFile());
    Rollup rollup(catalogue, file);
    // Rows come in name order and leave out recipes marked as not sold.
    const std::vector<shoplist::Row> rows = shoplist::rows(catalogue, rollup, file);
    QStringList names;
    for (const shoplist::Row& row : rows)
        names.append(row.recipe);
    // Base recipes that are sold are listed like any other.
    EXPECT_EQ(names, QStringList({s("Mohnzopf"), s("Roggenbrot"), s("Roggenteig")}));

    // Row 1 is Roggenbrot, following the name order checked above.
    const Declaration& bread = rows[1].declaration;
    EXPECT_EQ(shoplist::cell(bread, Allergen::Nuts), s("X"));
    // Contained kinds come plain and traces in parentheses; grain kinds come before the "; " and
    // nut kinds after it.
    EXPECT_EQ(shoplist::kinds(bread), s("Weizen, Roggen, (Dinkel); Haselnüsse, (Mandeln)"));
    // Almonds only as a trace: the column says traces, the kinds say which.
    const Declaration& zopf = rows[0].declaration;
    // Mohnzopf only gets almonds as a trace through Mandelsplitter, so its nut cell shows "(X)",
    // not "X".
    EXPECT_EQ(shoplist::cell(zopf, Allergen::Nuts), s("(X)"));
    EXPECT_EQ(shoplist::kinds(zopf), s("Weizen, (Dinkel); (Mandeln)"));
}

// Reads the example workspaces from the folder named by the environment variable
// MEHLORA_SOURCE_DIR.
TEST(ExampleBakery, EveryRecipeHasConfirmedAllergens) {
    const QString examples = qEnvironmentVariable("MEHLORA_SOURCE_DIR") + s("/examples/KW-Rezepte/");
    for (const char* workspace : {"Backstube", "Konditorei"}) {
        SCOPED_TRACE(workspace);
        const QString folder = examples + s(workspace) + u'/';
        AllergenFile file;
        ASSERT_EQ(file.load(AllergenFile::pathIn(folder)), AllergenFile::Status::Ok);
        Catalogue catalogue;
        catalogue.build(folder);
        // Needs more than two recipes, so an empty or wrongly found folder fails here instead of
        // passing the loop with nothing checked.
        ASSERT_GT(catalogue.recipeCount(), 2);
        Rollup rollup(catalogue, file);
        for (int i = 1; i < catalogue.size(); ++i) {
            const Declaration d = rollup.ofRecipe(i);
            // On failure, prints the recipe's name and its view lines joined with "|", so a
            // missing entry can be found.
            EXPECT_TRUE(d.complete())
                << catalogue.at(i).name.toStdString() << ": " << viewLines(d).join(u'|').toStdString();
        }
        // The counter list carries the loaves of "Grund", not the doughs, fillings, sour dough and cream.
        QStringList listed;
        for (const shoplist::Row& row : shoplist::rows(catalogue, rollup, file))
            listed.append(row.recipe);
        // The expected list depends on the workspace that is being checked.
        EXPECT_EQ(listed, QString::fromUtf8(workspace) == s("Backstube")
                              ? QStringList({s("Bauernbrot"), s("Hefezopf"), s("Laugenbrezeln"),
                                             s("Roggenbrot"), s("Roggenmischbrot"), s("Weizenbrötchen")})
                              : QStringList({s("Cremeschnitte"), s("Linzer Torte"), s("Windbeutel")}));
    }
    // The nut cake shows its nuts.
    AllergenFile file;
    // Opens the file by its name directly, not through `pathIn`.
    file.load(examples + s("Konditorei/Allergene.ini"));
    Catalogue catalogue;
    catalogue.build(examples + s("Konditorei/"));
    Rollup rollup(catalogue, file);
    EXPECT_EQ(viewLines(rollup.ofRecipe(catalogue.findRecipe(s("Linzer Torte")))),
              QStringList(
                  {s("Allergene: Glutenhaltiges Getreide (Weizen), Eier, Milch, Schalenfrüchte (Haselnüsse)"),
                   s("Kann Spuren enthalten: Erdnüsse, Sojabohnen, Schalenfrüchte (Mandeln, Walnüsse), "
                     "Sesamsamen")}));
}
