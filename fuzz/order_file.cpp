// A branch's order file as a spreadsheet program may save it, or not: every line used names a
// recipe and weighing row of the workspace with a count, every other line is named on one line.
#include "FuzzSupport.h"
#include "planning/Orders.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
#include "recipes/RecipeGraph.h"

using namespace fuzzsupport;

namespace {
// Built once: a temporary folder with "Backstube/Grund" holding Roggenbrot, given two weighing
// rows, and Sauerteig, given none; the catalogue is built only after both files are written, so it
// lists both.
struct Workspace {
    QTemporaryDir dir;
    Catalogue catalogue;
    Workspace() {
        const QString folder = dir.path() + QStringLiteral("/Backstube/");
        QDir().mkpath(folder + QStringLiteral("Grund"));
        recipefile::RecipeTexts bread;
        bread.savedBy = QStringLiteral("Meister");
        bread.weighingText = QStringLiteral("Laib#1000#2\nLaib 500 g#500");
        bread.ingredientText = QStringLiteral("Sauerteig#400\nRoggenmehl#600");
        recipefile::writeRecipeFile(folder + QStringLiteral("Grund/Roggenbrot.mlr"), bread, QDateTime());
        recipefile::RecipeTexts sour;
        sour.savedBy = bread.savedBy;
        sour.ingredientText = QStringLiteral("Roggenmehl#500\nWasser#500");
        recipefile::writeRecipeFile(folder + QStringLiteral("Grund/Sauerteig.mlr"), sour, QDateTime());
        catalogue.build(folder);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the folder and catalogue are made on the first input and reused by every later
    // one for the whole run.
    static Workspace workspace;
    recipes::RecipeGraph graph(workspace.catalogue);
    QStringList problems;
    const std::vector<planning::OrderLine> lines = planning::parseOrder(
        bytesOf(data, size), QStringLiteral("Bestellungen/Filiale/2026-06-08.csv"), graph, problems);
    // Sauerteig has no weighing rows, so every line parseOrder returns must name Roggenbrot, and
    // its two rows make 0 and 1 the only valid weighing indexes.
    const int bread = workspace.catalogue.findRecipe(QStringLiteral("Roggenbrot"));
    int previous = 0;
    for (const planning::OrderLine& line : lines) {
        require(line.recipe == bread, "a line of a recipe that takes no pieces");
        require(line.weighing == 0 || line.weighing == 1, "a weighing row the recipe does not have");
        require(line.pieces >= 0, "a count below 0");
        // Strictly rising line numbers: lines come in file order, none twice, and the first is
        // above 0.
        require(line.line > previous, "lines out of order");
        previous = line.line;
    }
    // Each problem must start with the path passed to parseOrder and hold no control character, so
    // it names its file and stays on one line.
    for (const QString& problem : problems) {
        require(problem.startsWith(QStringLiteral("Bestellungen/Filiale/2026-06-08.csv")),
                "a problem without its file");
        for (const QChar c : problem)
            require(c.category() != QChar::Other_Control, "a problem line that breaks");
    }
    return 0;
}
