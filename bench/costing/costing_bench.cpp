// What every recipe of a 10,000-recipe workspace costs, through its doughs, against a bare read of
// those recipes, one after another; the prices with a history of a year. Most of the time goes into
// the recipe graph (each recipe read once with its base recipe's weights added, shared with the
// allergens and the production plan), which reads ahead on the thread pool as the cost list does;
// the figure against the graph alone is reported.
#include "BenchRecipes.h"
#include "BenchSupport.h"

#include "costing/CostWalk.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Twelve prices a year for every raw material but the poppy seed, so that every recipe is a lower
// bound and the date picks among many.
void writePrices(const QString& folder) {
    costing::PriceFile file;
    const char* materials[] = {
        "Weizenmehl Type 550", "Wasser", "Hefe", "Salz", "Backmalz", "Butter", "Sesam", "Haselnusskerne",
        "Roggenmehl Type 1150"};
    for (const char* name : materials)
        for (int month = 1; month <= 12; ++month) {
            costing::PriceRecord r;
            r.material = QString::fromUtf8(name);
            r.validFrom = QDate(2026, month, 1);
            r.price = 10.0 + month;
            r.pack = *costing::parsePack(QStringLiteral("25 kg Sack"));
            r.supplier = QStringLiteral("Mühle");
            r.savedAt = QStringLiteral("20260101040000");
            r.savedBy = QStringLiteral("Bäcker");
            file.add(r);
        }
    file.save(costing::PriceFile::pathIn(folder), QDateTime(QDate(2026, 1, 1), QTime(4, 0)));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/KW-Rezepte/Gross/");
    writeRollWorkspace(folder, 10000);
    writePrices(folder);
    // Written back before anything is timed: the flush would take a core from whichever side runs.
    ::sync();
    Catalogue catalogue;
    catalogue.build(folder);

    const double graph = medianMs(5, [&] {
        recipes::RecipeGraph recipes(catalogue);
        recipes.prepareAll();
        for (int i = 1; i < catalogue.size(); ++i)
            keep(recipes.recipe(i).lines.size());
    });
    double euros = 0;
    // In turns with the bare read: a slow phase of the machine meets both alike.
    const auto [costing, reading] = alternatingMedianMs(
        7,
        [&] {
            costing::PriceFile prices;
            prices.load(costing::PriceFile::pathIn(folder));
            costing::CostWalk walk(catalogue, prices, QDate(2026, 7, 15));
            walk.prepare(everyRecipe(catalogue)); // as the cost list does
            euros = 0;
            for (int i = 1; i < catalogue.size(); ++i)
                euros += walk.ofRecipe(i).euros();
        },
        [&] { readEveryRecipe(catalogue); });
    keep(euros);
    printRatio("cost of 11,000 recipes with their raw materials vs a bare read", costing, reading, 1.5);
    printReport("cost of 11,000 recipes vs reading them into the recipe graph", costing, graph);
    return 0;
}
