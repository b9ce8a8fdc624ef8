// The allergens of every recipe of a 10,000-recipe workspace against reading those recipes, and the
// counter list of 500 recipes against printing 500 recipe pages, both into PDF files.
#include "BenchRecipes.h"
#include "BenchSupport.h"

#include "allergens/AllergenFile.h"
#include "allergens/AllergenPrint.h"
#include "allergens/Rollup.h"
#include "platform/PrintDevice.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
#include "view/RecipePage.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

const QDateTime kSaved(QDate(2026, 1, 1), QTime(4, 0));

// The roll workspace with the allergens of its raw materials declared.
void makeWorkspace(const QString& folder, int count) {
    writeRollWorkspace(folder, count);
    allergens::AllergenFile file;
    for (const char* name : {"Weizenmehl Type 550", "Wasser", "Hefe", "Salz", "Butter", "Mohn"})
        file.set({QString::fromUtf8(name), allergens::Set(), allergens::Set(), true});
    file.save(allergens::AllergenFile::pathIn(folder), kSaved);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString program = tmp.path() + u'/';

    {
        const QString folder = program + QStringLiteral("KW-Rezepte/Gross/");
        makeWorkspace(folder, 10000);
        // Written back before anything is timed: the flush would take a core from whichever side runs.
        ::sync();
        Catalogue catalogue;
        catalogue.build(folder);
        // In turns with the bare read: a slow phase of the machine meets both alike.
        const auto [rollup, reading] = alternatingMedianMs(
            7,
            [&] {
                allergens::AllergenFile file;
                file.load(allergens::AllergenFile::pathIn(folder));
                allergens::Rollup rollup(catalogue, file);
                rollup.prepare(everyRecipe(catalogue)); // as the counter list does
                for (int i = 1; i < catalogue.size(); ++i)
                    keep(rollup.ofRecipe(i));
            },
            [&] { readEveryRecipe(catalogue); });
        printRatio("allergens of 11,000 recipes vs reading them", rollup, reading, 1.5);
    }

    {
        const QString folder = program + QStringLiteral("KW-Rezepte/Laden/");
        makeWorkspace(folder, 550); // 500 recipes outside "Grund"
        PrintDevice::routeDefaultPrinter([] { return std::unique_ptr<PrintDevice>(); });
        Catalogue catalogue;
        catalogue.build(folder);
        const QString pagesPdf = program + QStringLiteral("seiten.pdf");
        const double pages = medianMs(3, [&] {
            const std::unique_ptr<PrintDevice> pdf = PrintDevice::pdfFile(pagesPdf, QSizeF(210, 297), 600);
            pdf->begin(QStringLiteral("Rezepte"));
            bool first = true;
            for (int i = 1; i < catalogue.size(); ++i) {
                if (catalogue.at(i).path.contains(QStringLiteral("/Grund/")))
                    continue;
                const auto read = recipefile::readRecipeFile(catalogue.at(i).path);
                recipepage::Snapshot snapshot;
                snapshot.title = catalogue.at(i).name;
                for (const Rezeptur& line : read.data.ingredients())
                    snapshot.ingredients.append({line.name, line.weightText, {}});
                snapshot.notes = read.data.notesLines.join(u'\r');
                if (!first)
                    pdf->newPage();
                first = false;
                for (const printpage::Item& item : recipepage::layout(snapshot, pdf->paper(), QSize()))
                    if (item.kind == printpage::Item::Kind::Text)
                        pdf->draw(item);
            }
            pdf->end();
        });
        const double list = medianMs(3, [&] {
            keep(allergenprint::printList(program, QStringLiteral("Laden"), QDateTime::currentDateTime()));
        });
        printReport("counter list of 500 vs 500 recipe pages", list, pages);
    }
    return 0;
}
