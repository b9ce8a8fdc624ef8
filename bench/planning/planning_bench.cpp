// A day's plan of 300 products in the 10,000-recipe workspace, each product on a pre-dough that is
// made with a sour dough that is made with a starter (three levels of intermediates), worked out
// from the recipe files against the least any plan must do: read those recipe files, nothing more.
// Then the plan printed as a PDF against printing recipe pages as Ctrl+E prints them (each dough of
// the plan scaled to the same amount, with pieces, allergen line, notes and logo).
//
// The printing is held against recipe pages that carry as much text, within 1.3x: drawing the same
// text costs the plan what it costs recipe pages, but the plan first lays its pages out (every text
// measured to set its table columns and wrap its lines; some 12 % of its time), which a recipe page
// does not need. Against as many recipe pages it is reported only: a plan page carries 1.7 times
// the characters of such a recipe page (the overview and the raw materials are tables of figures),
// and the PDF writer writes and compresses every glyph on its own.
#include "BenchRecipes.h"
#include "BenchSupport.h"

#include "planning/DayPlan.h"
#include "planning/PlanPages.h"
#include "planning/PlanPrint.h"
#include "planning/Production.h"
#include "platform/PrintDevice.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"
#include "recipes/RecipeGraph.h"
#include "view/RecipePage.h"
#include "view/RecipePrint.h"
#include "view/Scaling.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>
#include <unistd.h>

namespace {

const QDateTime kSaved(QDate(2026, 1, 1), QTime(4, 0));
constexpr int kRecipes = 10000;
constexpr int kBases = 1000;
constexpr int kChains = 50; // starter → sour dough → pre-dough
constexpr int kProducts = 300;

QString productName(int i) { return QStringLiteral("Rezept %1 Brötchen").arg(i); }

// One base recipe in ten, derived recipes on them, and the doughs of the chains in "Grund".
void makeWorkspace(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("Grund"));
    const recipefile::RecipeTexts base = rollDough();
    for (int i = 0; i < kBases; ++i)
        recipefile::writeRecipeFile(folder + QStringLiteral("Grund/Teig %1.mlr").arg(i), base, kSaved);
    recipefile::RecipeTexts derived = base;
    for (int i = kBases; i < kRecipes - 3 * kChains; ++i) {
        derived.baseRecipe = QStringLiteral("Teig %1").arg(i % kBases);
        derived.ingredientText =
            QStringLiteral("Weizenmehl Type 550#0\nWasser#-80\nHefe#0\nSalz#0\nBackmalz#0\n"
                           "Butter#20\n\nZum Bestreuen\nMohn#-50\nSesam#0\nVorteig %1#200")
                .arg(i % kChains);
        recipefile::writeRecipeFile(folder + productName(i) + QStringLiteral(".mlr"), derived, kSaved);
    }
    recipefile::RecipeTexts dough;
    dough.savedBy = base.savedBy;
    dough.toleranceText = QStringLiteral("0");
    for (int k = 0; k < kChains; ++k) {
        dough.ingredientText = QStringLiteral("Roggenmehl Type 1150#500\nWasser#500");
        recipefile::writeRecipeFile(folder + QStringLiteral("Grund/Anstellgut %1.mlr").arg(k), dough, kSaved);
        dough.ingredientText =
            QStringLiteral("Anstellgut %1#100\nRoggenmehl Type 1150#450\nWasser#450").arg(k);
        recipefile::writeRecipeFile(folder + QStringLiteral("Grund/Sauerteig %1.mlr").arg(k), dough, kSaved);
        dough.ingredientText = QStringLiteral("Sauerteig %1#300\nWeizenmehl Type 550#400\nWasser#300").arg(k);
        recipefile::writeRecipeFile(folder + QStringLiteral("Grund/Vorteig %1.mlr").arg(k), dough, kSaved);
    }
}

// `more` pieces on every product's first weighing row make another day with other figures.
planning::Plan dayPlan(int more = 0) {
    planning::Plan plan;
    for (int i = 0; i < kProducts; ++i)
        plan.rows.push_back({productName(kBases + i * 29),
                             {{QStringLiteral("Brötchen"), 120 + i + more},
                              {QStringLiteral("Kaiserbrötchen"), 60},
                              {QStringLiteral("Schnittbrötchen"), 40}},
                             {}});
    return plan;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString program = tmp.path() + u'/';
    const QString folder = program + QStringLiteral("KW-Rezepte/Gross/");
    makeWorkspace(folder);
    // Written back before anything is timed: the flush would take a core from whichever side
    // runs while it lasts.
    ::sync();
    Catalogue catalogue;
    catalogue.build(folder);
    const planning::Plan plan = dayPlan();

    // The files the plan stands on: the products, their bases and the three doughs of each chain.
    QStringList files;
    {
        recipes::RecipeGraph graph(catalogue);
        const planning::Day day = planning::assemble(QDate(2026, 6, 8), plan, QString(), {}, graph);
        const planning::Result result = planning::compute(day, graph, {}, 120.0);
        QSet<QString> paths;
        for (const planning::Sheet& sheet : result.sheets)
            paths.insert(catalogue.at(sheet.recipe).path);
        for (const planning::Product& product : day.products) {
            const recipefile::ReadResult read = recipefile::readRecipeFile(catalogue.at(product.recipe).path);
            paths.insert(catalogue.at(catalogue.findRecipe(read.data.baseRecipe)).path);
        }
        // In the order the file system lists them, the quickest order to read them in.
        for (int i = 1; i < catalogue.size(); ++i)
            if (paths.contains(catalogue.at(i).path))
                files.append(catalogue.at(i).path);
        std::printf("plan of %d products: %zu sheets, %lld recipe files\n", kProducts, result.sheets.size(),
                    static_cast<long long>(files.size()));
    }

    // The fastest of many rounds of each (61, some 0.7 s): work that reads on every core is slowed
    // whenever this virtual machine lends a core elsewhere (then it takes up to twice as long, in a
    // third of all rounds, in phases of seconds), the single-threaded read much less, so medians
    // measured the machine's phase. The medians are reported beside it.
    const auto [computed, read] = alternatingTimesMs(
        61,
        [&] {
            recipes::RecipeGraph graph(catalogue);
            const planning::Day day = planning::assemble(QDate(2026, 6, 8), plan, QString(), {}, graph);
            keep(planning::compute(day, graph, {}, 120.0));
        },
        [&] {
            for (const QString& path : files) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    keep(file.readAll());
            }
        });
    printRatio("plan of 300 products vs reading its recipes", computed.front(), read.front(), 1.5);
    printReport("the same, medians", computed[computed.size() / 2], read[read.size() / 2]);

    // Printing: the plan's pages against as many recipe pages, both into PDF files.
    PrintDevice::routeDefaultPrinter([] { return std::unique_ptr<PrintDevice>(); });
    recipes::RecipeGraph graph(catalogue);
    const planning::Day day = planning::assemble(QDate(2026, 6, 8), plan, QString(), {}, graph);
    const planning::Result result = planning::compute(day, graph, {}, 120.0);
    planning::Printout printout;
    printout.workspace = QStringLiteral("Gross");
    printout.day = &day;
    printout.result = &result;
    printout.mixerKg = 120.0;
    printout.allergenLines.assign(day.products.size(),
                                  {QStringLiteral("Allergene: Glutenhaltiges Getreide (Weizen)")});
    const auto charactersOf = [](const QList<printpage::Items>& pages) {
        qint64 characters = 0;
        for (const printpage::Items& page : pages)
            for (const printpage::Item& item : page)
                if (item.kind == printpage::Item::Kind::Text)
                    characters += item.text.size();
        return characters;
    };
    const printpage::Paper a4{600, 600, 4960, 210, 7016};
    const QList<printpage::Items> planPages = planning::planPages(printout, a4);
    const int pageCount = int(planPages.size());
    // The recipe pages a baker would print instead: each dough of the plan as Ctrl+E prints its
    // recipe scaled to the same amount, with the pieces, the allergen line, the notes and the logo;
    // then those of other days, so that no page repeats another's figures.
    std::vector<recipepage::Snapshot> recipePages;
    for (int more = 0; recipePages.size() < 2 * std::size_t(pageCount); more += 7) {
        const planning::Day other =
            planning::assemble(QDate(2026, 6, 8), dayPlan(more), QString(), {}, graph);
        const planning::Result figures = planning::compute(other, graph, {}, 120.0);
        for (const planning::Sheet& sheet : figures.sheets) {
            recipepage::Snapshot snapshot;
            snapshot.title = sheet.name;
            for (const planning::SheetLine& line : sheet.lines)
                snapshot.ingredients.append({line.name, line.cell, {}});
            snapshot.total = planning::amountText(sheet.mixedGrams);
            if (sheet.product >= 0) {
                const planning::Product& product = other.products[std::size_t(sheet.product)];
                const scaling::WeighingRows rows =
                    scaling::weighingRows(graph.recipe(product.recipe).data.weighingLines);
                for (std::size_t w = 0; w < product.weighings.size(); ++w)
                    snapshot.weighings.append({product.weighings[w].name,
                                               QString::number(product.weighings[w].total()),
                                               rows.unitTexts.value(qsizetype(w))});
                snapshot.allergenLines = printout.allergenLines[std::size_t(sheet.product)];
            }
            snapshot.notes = sheet.notes;
            recipePages.push_back(std::move(snapshot));
        }
    }
    const qint64 planCharacters = charactersOf(planPages);
    std::vector<qint64> charactersOnPage;
    for (const recipepage::Snapshot& snapshot : recipePages)
        charactersOnPage.push_back(charactersOf({recipepage::layout(snapshot, a4, QSize())}));
    // As many recipe pages as the plan has pages, and as many as it takes to carry its text.
    int textPages = 0;
    qint64 pageCharacters = 0;
    for (qint64 characters = 0; characters < planCharacters; ++textPages) {
        characters += charactersOnPage[std::size_t(textPages) % recipePages.size()];
        if (textPages < pageCount)
            pageCharacters = characters;
    }
    // Both into a new PDF of "Ausdrucke", as Ctrl+E writes one without a printer, in a program folder
    // in memory: the disk's write-back of one side's pages would slow whichever side runs meanwhile.
    QTemporaryDir memory(QStringLiteral("/dev/shm/mehlora-bench-XXXXXX"));
    const QString printFolder = memory.isValid() ? memory.path() + u'/' : program;
    const auto printRecipePages = [&](int count) {
        QDir(printFolder + QStringLiteral("Ausdrucke")).removeRecursively();
        keep(recipeprint::printOrSaveAs(
            QStringLiteral("Rezepte.pdf"), printFolder, QSizeF(210, 297), false, [&](PrintDevice& device) {
                device.begin(QStringLiteral("Rezepte"));
                for (int n = 0; n < count; ++n) {
                    if (n > 0)
                        device.newPage();
                    recipeprint::drawRecipePage(device, recipePages[std::size_t(n) % recipePages.size()]);
                }
                return device.end();
            }));
    };
    const auto printThePlan = [&] {
        QDir(printFolder + QStringLiteral("Ausdrucke")).removeRecursively();
        keep(planprint::printPlan(printout, printFolder));
    };
    // The fastest rounds, as for the working out: a print is only ever slowed by the machine, and on
    // this one a round of either side now and then takes a third longer.
    const auto [plans, texts] = alternatingTimesMs(9, printThePlan, [&] { printRecipePages(textPages); });
    double pagePrint = std::numeric_limits<double>::max();
    for (int round = 0; round < 3; ++round)
        pagePrint = std::min(pagePrint, medianMs(1, [&] { printRecipePages(pageCount); }));
    std::printf("plan: %d pages, %lld characters; as many recipe pages: %lld characters; the plan's "
                "text: %d recipe pages\n",
                pageCount, static_cast<long long>(planCharacters), static_cast<long long>(pageCharacters),
                textPages);
    printRatio("plan printed vs recipe pages of as much text", plans.front(), texts.front(), 1.3);
    printReport("the same, medians", plans[plans.size() / 2], texts[texts.size() / 2]);
    printReport("plan printed vs as many recipe pages", plans.front(), pagePrint);
    return 0;
}
