/*
 * Tests recipes::RecipeGraph, which reads each catalogue recipe once and keeps the result. Its
 * lines have the base recipe's weights added. Each line is linked to the catalogue index of a
 * recipe it names, or 0, and problem texts say when a recipe or its base cannot be read. prepare()
 * reads a list of recipes ahead of time and must give the same results as reading them one at a
 * time. Names match by a case-folded, trimmed key.
 */
#include "recipes/RecipeGraph.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// A workspace: a rye bread built on a base dough, with a sour dough that holds a starter.
struct Bakery {
    // root is the workspace folder below dir and ends in "/" when it is not empty.
    TempDir dir;
    QString root; // the workspace folder below `dir`, ending in "/" when not empty
    Catalogue catalogue;
    // Roggenbrot's lines are differences from its base, Roggenteig. Its fourth line names the sour
    // dough with extra spaces and a different case, and the sour dough's third line names the
    // starter. Kaputt is not a recipe file. The catalogue is built last, so a test that changes
    // files must build it again.
    explicit Bakery(const QString& below = {}) : root(below) {
        QDir().mkpath(dir.file(root + s("Grund")));
        put("Grund/Roggenteig", {}, "Roggenmehl#5000\r\nWasser#4000\r\nSalz#100");
        put("Roggenbrot", "Roggenteig",
            "Roggenmehl#-1000\r\nWasser#0\r\nSalz#0\r\n  sauerteig #2000\r\nKümmel#0");
        put("Sauerteig", {}, "Roggenmehl#1000\r\nWasser#1000\r\nAnstellgut#100");
        put("Anstellgut", {}, "Roggenmehl#100\r\nWasser#100");
        put("Kaputt", {}, {});
        catalogue.build(dir.file(root));
    }
    // put writes a recipe file at a fixed time and accepts a name with a folder, such as
    // "Grund/…". For "Kaputt" it writes bytes that are not a recipe file.
    void put(const char* name, const QString& base, const QString& lines) {
        recipefile::RecipeTexts texts;
        texts.baseRecipe = base;
        texts.ingredientText = lines;
        if (QString(s(name)) == s("Kaputt"))
            dir.write(root + s("Kaputt.mlr"), "keine Rezeptdatei");
        else
            recipefile::writeRecipeFile(dir.file(root + s(name) + s(".mlr")), texts,
                                        QDateTime(QDate(2026, 1, 1), QTime(4, 0)));
    }
    // index gives 0 for a name the catalogue does not hold.
    int index(const char* name) const { return catalogue.findRecipe(s(name)); }
};
} // namespace

// With the base added, the first three lines give 5000 - 1000 = 4000, 4000 + 0 and 100 + 0.
// intermediate holds the catalogue index of the recipe each line names, and 0 for a raw material.
TEST(RecipeGraph, LinesCarryTheBaseWeightsAndNameTheirIntermediates) {
    Bakery bakery;
    recipes::RecipeGraph graph(bakery.catalogue);
    const recipes::RecipeGraph::Recipe& bread = graph.recipe(bakery.index("Roggenbrot"));
    ASSERT_TRUE(bread.readable);
    ASSERT_EQ(bread.lines.size(), 5u);
    EXPECT_EQ(bread.lines[0].grams, 4000);
    EXPECT_EQ(bread.lines[1].grams, 4000);
    EXPECT_EQ(bread.lines[2].grams, 100);
    EXPECT_EQ(bread.intermediate, (std::vector<int>{0, 0, 0, bakery.index("Sauerteig"), 0}));
    EXPECT_TRUE(bread.isIngredient(3));
    // Kümmel has no base line opposite it and stays at 0 g. With the base added, 0 g means the
    // line is not an ingredient.
    EXPECT_FALSE(bread.isIngredient(4)); // 0 g once the base is added
    EXPECT_EQ(graph.recipe(bakery.index("Sauerteig")).intermediate[2], bakery.index("Anstellgut"));
    // A second call returns the same object, so the recipe is read only once.
    EXPECT_EQ(&graph.recipe(bakery.index("Roggenbrot")), &bread); // read once

    const recipes::RecipeGraph::Recipe& broken = graph.recipe(bakery.index("Kaputt"));
    EXPECT_FALSE(broken.readable);
    EXPECT_EQ(broken.problems, QStringList{s("Rezept nicht lesbar: Kaputt")});
    // Index 0 (the placeholder) and an index one past the end both give an unreadable recipe
    // rather than failing.
    EXPECT_FALSE(graph.recipe(0).readable);
    EXPECT_FALSE(graph.recipe(bakery.catalogue.size()).readable);
}

// Without its base, the recipe is not merged and gets a problem text naming the base. Its lines
// keep the raw differences, so Kümmel's 0 is a difference and still counts as an ingredient.
TEST(RecipeGraph, AMissingBaseLeavesDifferencesAndSaysSo) {
    Bakery bakery;
    QFile::remove(bakery.dir.file(s("Grund/Roggenteig.mlr")));
    bakery.catalogue.build(bakery.dir.path());
    recipes::RecipeGraph graph(bakery.catalogue);
    const recipes::RecipeGraph::Recipe& bread = graph.recipe(bakery.index("Roggenbrot"));
    EXPECT_FALSE(bread.merged);
    EXPECT_EQ(bread.problems, QStringList{s("Grundrezept nicht lesbar: Roggenteig")});
    EXPECT_TRUE(bread.isIngredient(4)); // a difference of 0 is no weight of 0
    EXPECT_EQ(bread.lines[0].grams, -1000);
}

// recipeNamed ignores surrounding blanks and case, and a raw material's name gives 0. loopLine
// gets a chain of indices and the index where the loop closes. It names the recipes from that
// point on and then repeats the closing one.
TEST(RecipeGraph, NamesMatchAsRawMaterialsDoAndALoopIsNamed) {
    Bakery bakery;
    recipes::RecipeGraph graph(bakery.catalogue);
    EXPECT_EQ(graph.recipeNamed(s(" SAUERTEIG ")), bakery.index("Sauerteig"));
    EXPECT_EQ(graph.recipeNamed(s("Roggenmehl")), 0);
    EXPECT_EQ(
        graph.loopLine({bakery.index("Roggenbrot"), bakery.index("Sauerteig"), bakery.index("Anstellgut")},
                       bakery.index("Sauerteig")),
        s("Rezepte im Kreis: Sauerteig → Anstellgut → Sauerteig"));
}

TEST(RecipeGraph, RecipesReadAheadAreThoseReadOneByOne) {
    // The base as it is, missing, and without the first line (readable as a base only).
    for (const int base : {0, 1, 2}) {
        const bool baseMissing = base == 1;
        Bakery bakery;
        if (baseMissing) {
            QFile::remove(bakery.dir.file(s("Grund/Roggenteig.mlr")));
            bakery.catalogue.build(bakery.dir.path());
        }
        if (base == 2) {
            QFile file(bakery.dir.file(s("Grund/Roggenteig.mlr")));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // Replacing three bytes with three keeps the file the same length, so writing from
            // offset 0 needs no truncation.
            bytes.replace(0, 3, "XYZ");
            file.seek(0);
            file.write(bytes);
        }
        recipes::RecipeGraph ahead(bakery.catalogue);
        ahead.prepare({bakery.index("Roggenbrot"), bakery.index("Kaputt"), bakery.index("Roggenbrot"), 0,
                       bakery.catalogue.size()});
        recipes::RecipeGraph oneByOne(bakery.catalogue);
        for (int i = 1; i < bakery.catalogue.size(); ++i) {
            const recipes::RecipeGraph::Recipe& a = ahead.recipe(i);
            const recipes::RecipeGraph::Recipe& b = oneByOne.recipe(i);
            SCOPED_TRACE(bakery.catalogue.at(i).name.toStdString() + " Grundrezept " + std::to_string(base));
            EXPECT_EQ(a.readable, b.readable);
            EXPECT_EQ(a.merged, b.merged);
            EXPECT_EQ(a.problems, b.problems);
            EXPECT_EQ(a.intermediate, b.intermediate);
            ASSERT_EQ(a.lines.size(), b.lines.size());
            for (std::size_t l = 0; l < a.lines.size(); ++l) {
                EXPECT_EQ(a.lines[l].name, b.lines[l].name);
                EXPECT_EQ(a.lines[l].weightText, b.lines[l].weightText);
                EXPECT_EQ(a.lines[l].grams, b.lines[l].grams);
            }
            EXPECT_EQ(a.data.notesLines, b.data.notesLines);
        }
        // With its first line changed, the base still adds its weights, which shows it is read as
        // a base only.
        if (base == 2)
            EXPECT_EQ(ahead.recipe(bakery.index("Roggenbrot")).lines[0].grams, 4000);
    }
}

TEST(RecipeGraph, ANewReadingOfTheCatalogueNamesItsNewRecipes) {
    Bakery bakery;
    // A graph made from the catalogue before the rebuild does not know the new recipe.
    EXPECT_EQ(recipes::RecipeGraph(bakery.catalogue).recipeNamed(s("Vorteig")), 0);
    bakery.put("Vorteig", {}, "Weizenmehl#1000\r\nWasser#1000");
    QFile::remove(bakery.dir.file(s("Anstellgut.mlr")));
    bakery.catalogue.build(bakery.dir.path());
    // After the rebuild, a new graph finds the new recipe, and the removed starter no longer links
    // from the sour dough's third line.
    recipes::RecipeGraph graph(bakery.catalogue);
    EXPECT_EQ(graph.recipeNamed(s("vorteig")), bakery.index("Vorteig"));
    EXPECT_NE(graph.recipeNamed(s("vorteig")), 0);
    EXPECT_EQ(graph.recipeNamed(s("Anstellgut")), 0);
    EXPECT_EQ(graph.recipe(bakery.index("Sauerteig")).intermediate[2], 0);
}

// The graph reads its lines its own way, sharing their texts: they must be what the file says.
TEST(RecipeGraph, LinesAreTheFilesLinesWithTheBaseAdded) {
    Bakery bakery;
    // The base has a heading, a line without '#', an empty line and a weight that is not a number.
    // This checks that the graph's own reading of lines matches recipefile's.
    bakery.put("Grund/Mürbeteig", {}, "Mehl#1000\r\nZum Ausrollen\r\n2 Eier\r\n\r\nButter#abc");
    bakery.put("Kekse", "Mürbeteig", "Mehl#-100\r\nZum Ausrollen\r\n#5\r\n\r\nButter#300\r\nZucker#1");
    bakery.catalogue.build(bakery.dir.path());
    for (const bool ahead : {false, true}) {
        recipes::RecipeGraph graph(bakery.catalogue);
        if (ahead) {
            std::vector<int> all;
            for (int i = 1; i < bakery.catalogue.size(); ++i)
                all.push_back(i);
            graph.prepare(all);
        }
        for (int i = 1; i < bakery.catalogue.size(); ++i) {
            const recipefile::ReadResult file = recipefile::readRecipeFile(bakery.catalogue.at(i).path);
            if (file.status != recipefile::ReadResult::Status::Ok)
                continue;
            std::vector<Rezeptur> expected = file.data.ingredients();
            const QString& base = file.data.baseRecipe;
            // The expected lines come from recipefile alone. The base is added only for recipes
            // outside a Grund folder, and it is read with readBaseRecipeFile.
            if (!base.isEmpty() && !bakery.catalogue.at(i).path.contains(s("/Grund/")))
                recipefile::applyBaseRecipe(expected,
                                            recipefile::readBaseRecipeFile(
                                                bakery.catalogue.at(bakery.catalogue.findRecipe(base)).path)
                                                .data);
            const recipes::RecipeGraph::Recipe& r = graph.recipe(i);
            SCOPED_TRACE(bakery.catalogue.at(i).name.toStdString() + (ahead ? " voraus" : ""));
            ASSERT_EQ(r.lines.size(), expected.size());
            for (std::size_t l = 0; l < expected.size(); ++l) {
                EXPECT_EQ(r.lines[l].name, expected[l].name);
                EXPECT_EQ(r.lines[l].weightText, expected[l].weightText);
                EXPECT_EQ(r.lines[l].grams, expected[l].grams);
            }
            EXPECT_EQ(r.data.baseRecipe, file.data.baseRecipe);
            EXPECT_EQ(r.data.weighingLines, file.data.weighingLines);
        }
    }
    recipes::RecipeGraph graph(bakery.catalogue);
    const recipes::RecipeGraph::Recipe& biscuits = graph.recipe(bakery.index("Kekse"));
    // Mehl gives 1000 - 100 = 900. Zucker is the sixth line, past the base's five, and keeps "1".
    EXPECT_EQ(biscuits.lines[0].grams, 900);
    EXPECT_EQ(biscuits.lines[5].weightText, s("1")); // beyond the base's lines: as written
}

TEST(RecipeGraph, NamesAreTheSameWhenTheirKeysAre) {
    // The names include sharp s in both cases, its ss spelling, blanks, a tab and the empty name.
    // For every pair, sameName must agree with comparing the two keys.
    const char* names[] = {
        "Haselnüsse",          " haselnüsse ",          "HASELNÜSSE", "Haselnuß", "Haselnuss", "ẞ", "ß",
        "Weizenmehl Type 550", "weizenmehl type 550\t", "",           "  "};
    for (const char* a : names)
        for (const char* b : names)
            EXPECT_EQ(recipes::sameName(s(a), s(b)), recipes::nameKey(s(a)) == recipes::nameKey(s(b)))
                << a << " / " << b;
}

// Keys are made without Qt's folding where a name stays within Latin-1; they must be Qt's.
TEST(RecipeGraph, KeysAreQtsCaseFolding) {
    // Each code unit below 0x250 is placed between ASCII letters and a non-ASCII letter, with a
    // trailing U+00A0 that trimmed() removes as whitespace. It is also tested alone, and both keys
    // must equal Qt's folding.
    for (char16_t u = 0; u < 0x250; ++u) {
        const QString name = QStringLiteral(" Ab") + QChar(u) + QStringLiteral("Ü\u00a0");
        ASSERT_EQ(recipes::nameKey(name), name.trimmed().toCaseFolded()) << int(u);
        ASSERT_EQ(recipes::nameKey(QString(QChar(u))), QString(QChar(u)).trimmed().toCaseFolded()) << int(u);
    }
}

// Only a recipe's own folder makes it a base recipe, not a folder of that name further up.
TEST(RecipeGraph, AWorkspaceBelowAFolderNamedGrundKeepsItsDerivedRecipes) {
    // Only a file whose own folder is named exactly "Grund" is a base recipe. A Grund folder
    // further up the path, or a folder name that starts or ends with Grund, does not count.
    const char* paths[][2] = {{"/a/Grund/Roggenteig.mlr", "1"},
                              {"Grund/x.mlr", "1"},
                              {"/Grund/KW-Rezepte/Backstube/Roggenbrot.mlr", "0"},
                              {"/a/Grundteige/x.mlr", "0"},
                              {"/a/MeinGrund/x.mlr", "0"},
                              {"x.mlr", "0"}};
    for (const auto& [path, inBase] : paths)
        EXPECT_EQ(Catalogue::inBaseFolder(s(path)), *inBase == '1') << path;
    // With the whole workspace below a Grund folder, Roggenbrot is still a derived recipe: its
    // base is added and its link to the sour dough holds.
    Bakery bakery(s("Grund/KW-Rezepte/Backstube/"));
    recipes::RecipeGraph graph(bakery.catalogue);
    const recipes::RecipeGraph::Recipe& bread = graph.recipe(bakery.index("Roggenbrot"));
    ASSERT_TRUE(bread.readable);
    EXPECT_EQ(bread.lines[0].grams, 4000);
    EXPECT_EQ(bread.intermediate[3], bakery.index("Sauerteig"));
}
