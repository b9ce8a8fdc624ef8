/*
 * Tests Catalogue, which lists the recipe files of one group folder. Entry 0 is an empty
 * placeholder, base recipes from the group's Grund subfolder come next, and the group folder's own
 * recipes follow. Only files ending exactly in ".mlr" count. The tests also cover lookup by name,
 * the filter's case folding, names that are not valid UTF-8, and the title texts.
 */
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include "support/TempDir.h"

#include <QDir>
#include <QScopeGuard>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

// Each test gets a fresh TempDir and a catalogue built once in SetUp. The written files include
// names that must not be listed: the wrong suffix case, a shorter suffix, a picture, a folder
// ending in .mlr, and a file in a subfolder other than Grund.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test below shows that recipeFolder joins the root, "KW-Rezepte", the group name and
        // a trailing slash.
        folder = Catalogue::recipeFolder(dir.path(), s("Backstube"));
        for (const char* name :
             {"Grund/Brot.mlr", "Grund/Weizenteig.mlr", "Grund/Bild.jpg", "Brot.mlr", "Brötchen.mlr",
              "Laugen#$Brezel.mlr", "GROSS.MLR", "ARCHIV/Alt.mlr", "kurz.ml"})
            dir.write(s("KW-Rezepte/Backstube/") + s(name), "MLR\r\n");
        QDir().mkpath(folder + s("Ordner.mlr"));
        catalogue.build(folder);
    }
    TempDir dir;
    QString folder;
    Catalogue catalogue;
};

// There are five recipes: two from Grund and three from the group folder. ARCHIV/Alt.mlr is not
// one of them.
TEST_F(CatalogueTest, ListsBaseRecipesFirstAndOnlyExactMlrFiles) {
    EXPECT_EQ(folder, dir.path() + s("KW-Rezepte/Backstube/"));
    ASSERT_EQ(catalogue.recipeCount(), 5);
    EXPECT_TRUE(catalogue.at(0).name.isEmpty() && catalogue.at(0).path.isEmpty());
    // The order of the two base entries is not fixed, so they are sorted before the comparison.
    QStringList base = {catalogue.at(1).name, catalogue.at(2).name};
    base.sort();
    EXPECT_EQ(base, QStringList({s("Brot"), s("Weizenteig")}));
    EXPECT_TRUE(catalogue.at(1).path.startsWith(folder + s("Grund/")));
    QStringList names = catalogue.names();
    names.sort();
    EXPECT_EQ(names,
              QStringList({s("Brot"), s("Brot"), s("Brötchen"), s("Laugen#$Brezel"), s("Weizenteig")}));
}

// There are two entries named Brot. findRecipe returns the one in the group folder itself, which
// comes after the base entries. Matching is case-sensitive, and 0, the placeholder's index, means
// not found. An empty name never matches the placeholder.
TEST_F(CatalogueTest, FindRecipePrefersTheRecipeFolderAndNeverMatchesThePlaceholder) {
    const int brot = catalogue.findRecipe(s("Brot"));
    ASSERT_GT(brot, 2);
    EXPECT_EQ(catalogue.at(brot).path, folder + s("Brot.mlr"));
    EXPECT_EQ(catalogue.at(catalogue.findRecipe(s("Weizenteig"))).path, folder + s("Grund/Weizenteig.mlr"));
    EXPECT_EQ(catalogue.findRecipe(QString()), 0);
    EXPECT_EQ(catalogue.findRecipe(s("brot")), 0);
}

// The filter lower-cases ASCII letters only: "brö" finds the name, but "BRÖ" does not, because the
// Ö is left as it is.
TEST_F(CatalogueTest, FilterFoldsOnlyAsciiLetters) {
    QStringList found = catalogue.filter(s("brö"));
    EXPECT_EQ(found, QStringList({s("Brötchen")}));
    EXPECT_TRUE(catalogue.filter(s("BRÖ")).isEmpty());
    found = catalogue.filter(s("bro"));
    EXPECT_EQ(found.size(), 2);                                               // both Brot entries
    EXPECT_EQ(catalogue.filter(s("n b")), QStringList({s("Laugen Brezel")})); // "#$" shows as a blank
    EXPECT_TRUE(catalogue.filter(s("xyz")).isEmpty());
}

// Names from a Windows archive are stored as single bytes that are not valid UTF-8. They must show
// as readable text, be found by that text, and open through the path the catalogue holds.
TEST(CatalogueNames, ANameThatIsNotUtf8ShowsAsWindows1252AndOpens) {
    TempDir dir;
    const QString folder = Catalogue::recipeFolder(dir.path(), s("Backstube"));
    QDir().mkpath(folder + s("Grund"));
    // QTemporaryDir cannot remove names that are not UTF-8.
    const auto removeAll = qScopeGuard([&] { std::filesystem::remove_all(dir.path().toStdString()); });
    // "Bröt" and "Käse" in Windows-1252, as an archive from Windows names them.
    const QByteArray raw = folder.toUtf8();
    // std::ofstream writes the raw bytes as the file name, bypassing Qt's name encoding.
    std::ofstream(raw.toStdString() + "Br\xF6t.mlr", std::ios::binary)
        << "MLR\r\nAngelegt#M#x\r\nBr\xF6t\r\n";
    std::ofstream(raw.toStdString() + "Grund/K\xE4se.mlr", std::ios::binary) << "MLR\r\n";
    Catalogue catalogue;
    catalogue.build(folder);
    QStringList names = catalogue.names();
    names.sort();
    EXPECT_EQ(names, QStringList({s("Bröt"), s("Käse")}));
    EXPECT_EQ(catalogue.filter(s("rö")), QStringList{s("Bröt")});
    const int found = catalogue.findRecipe(s("Bröt"));
    ASSERT_GT(found, 0);
    // The stored path must reach the file with the undecodable name, and the second line's "M"
    // must read as savedBy.
    const recipefile::ReadResult read = recipefile::readRecipeFile(catalogue.at(found).path);
    ASSERT_EQ(read.status, recipefile::ReadResult::Status::Ok);
    EXPECT_EQ(read.data.savedBy, s("M"));
    EXPECT_EQ(recipefile::readRecipeFile(catalogue.at(catalogue.findRecipe(s("Käse"))).path).status,
              recipefile::ReadResult::Status::Ok);
}

TEST(CatalogueTitles, Texts) {
    EXPECT_EQ(Catalogue::title(12, s("Konditorei")), s("Rezepte: 12 in Konditorei"));
    EXPECT_EQ(Catalogue::filteredTitle(12, 0, s("Konditorei")),
              s("Rezepte: 12 davon gefiltert 0 in Konditorei"));
    // A folder that does not exist gives no recipes, but the placeholder is still there, so size()
    // is 1.
    Catalogue empty;
    empty.build(s("/gibt/es/nicht/"));
    EXPECT_EQ(empty.recipeCount(), 0);
    EXPECT_EQ(empty.size(), 1);
}
