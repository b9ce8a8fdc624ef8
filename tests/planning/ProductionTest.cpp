/*
 * Checks the production computation from start to finish on a small rye bakery workspace. Each
 * test fills a plan with rows given in pieces or in kilograms. The fixture then rebuilds the
 * recipe catalogue and graph, assembles the day and computes the result. The tests read the
 * result's sheets, which are one per dough, ordered with the deepest intermediate first and then
 * in plan order. They also read the uses each intermediate serves, the mixer batches, loss, recipe
 * loops, problems, the printed pages and the summed raw materials. Raw-material totals are
 * compared with what the printed sheet cells add up to, so the totals and the printout cannot
 * drift apart.
 */
#include "planning/Production.h"
#include "PlanFixture.h"
#include "planning/DayPlan.h"
#include "planning/PlanPages.h"
#include "recipes/RecipeGraph.h"

#include <gtest/gtest.h>
#include <optional>

using namespace planning;
using namespace planfixture;

namespace {
// Builds a plan row that orders pieces per weight name and leaves the kilogram field empty;
// kilograms() below does the reverse.
PlanRow pieces(const char* recipe, std::vector<PieceCount> counts) {
    return {s(recipe), std::move(counts), {}};
}
PlanRow kilograms(const char* recipe, const char* kg) { return {s(recipe), {}, s(kg)}; }

// What the sheets print for a raw material, added up: each figure as printed, times its batches.
qint64 sheetsSum(const Result& result, const QString& rawMaterial) {
    qint64 grams = 0;
    for (const Sheet& sheet : result.sheets)
        for (const SheetLine& line : sheet.lines)
            if (line.rawMaterial && recipes::nameKey(line.name) == recipes::nameKey(rawMaterial)) {
                EXPECT_TRUE(line.cell.endsWith(s(" kg"))) << line.cell.toStdString();
                // chopped(3) drops " kg", the printed kilograms become rounded grams, and each
                // batch weighs them again: "1.333 kg" on a sheet of 3 batches adds 1333 × 3 =
                // 3999.
                grams += std::llround(line.cell.chopped(3).toDouble() * 1000.0) * sheet.batches;
            }
    return grams;
}
} // namespace

class Production : public ::testing::Test {
protected:
    // Rebuilds everything from the workspace on each call, so one test can compute twice with
    // other rows or another mixer size. The old graph is reset before the catalogue is rebuilt,
    // then a new graph is built from that catalogue. A mixerKg of 0 means no mixer limit.
    void compute(std::vector<PlanRow> rows, const Settings& settings = {}, double mixerKg = 0.0) {
        Plan plan;
        plan.rows = std::move(rows);
        graph.reset();
        catalogue.build(ws.folder());
        graph.emplace(catalogue);
        day = assemble(QDate(2026, 6, 8), plan, s("Planung/2026-06-08.ini"), {}, *graph);
        result = planning::compute(day, *graph, settings, mixerKg);
    }
    // Finds a sheet by exact name. A missing sheet fails the test and returns a static empty
    // sheet, so the caller's checks can still run.
    const Sheet& sheet(const char* name) const {
        for (const Sheet& sheet : result.sheets)
            if (sheet.name == s(name))
                return sheet;
        ADD_FAILURE() << "no sheet " << name;
        static const Sheet none;
        return none;
    }
    QStringList sheetNames() const {
        QStringList names;
        for (const Sheet& sheet : result.sheets)
            names.append(sheet.name);
        return names;
    }
    QStringList cells(const char* name) const {
        QStringList texts;
        for (const SheetLine& line : sheet(name).lines)
            texts.append(line.name + u'=' + line.cell);
        return texts;
    }
    // One text per use: the dough taking the intermediate, its total grams, then the batches and
    // the grams per batch.
    QStringList uses(const char* name) const {
        QStringList texts;
        for (const Use& use : sheet(name).uses)
            texts.append(QStringLiteral("%1 %2 (%3 × %4)")
                             .arg(use.dough)
                             .arg(use.grams)
                             .arg(use.batches)
                             .arg(use.gramsPerBatch));
        return texts;
    }

    Workspace ws;
    Catalogue catalogue;
    // Optional so that compute() can drop the graph and build it again for each call.
    std::optional<recipes::RecipeGraph> graph;
    Day day;
    Result result;
};

TEST_F(Production, AnIntermediateIsMadeOnceForEveryDoughThatTakesItAtAnyDepth) {
    ws.ryeBakery();
    compute({pieces("Roggenbrot", {{s("Laib"), 10}}), pieces("Bauernbrot", {{s("Laib"), 4}})});
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();
    // The starter inside the sour dough inside the breads: deepest first, then the plan's order.
    EXPECT_EQ(sheetNames(), QStringList({s("Anstellgut"), s("Sauerteig"), s("Roggenbrot"), s("Bauernbrot")}));
    // Starter into sour dough into bread gives the starter depth 2.
    EXPECT_EQ(sheet("Anstellgut").depth, 2);
    EXPECT_TRUE(sheet("Sauerteig").intermediate);
    EXPECT_FALSE(sheet("Bauernbrot").intermediate);
    // The sheet index for each plan row: Roggenbrot is sheet 2 and Bauernbrot sheet 3, after the
    // two intermediates.
    EXPECT_EQ(result.sheetOfProduct, std::vector<int>({2, 3}));

    // 10 loaves of 1000 g and 4 of 1500 g: 10 kg and 6 kg of dough, as the view shows them.
    EXPECT_EQ(cells("Roggenbrot"),
              QStringList({s("Sauerteig="), s("Sauerteig=4.000 kg"), s("Roggenmehl=3.000 kg"),
                           s("Wasser=2.800 kg"), s("Salz=0.200 kg")}));
    EXPECT_FLOAT_EQ(sheet("Bauernbrot").neededTotalKg, 6.0f);
    EXPECT_EQ(uses("Sauerteig"),
              QStringList({s("Roggenbrot 4000 (1 × 4000)"), s("Bauernbrot 1500 (1 × 1500)")}));
    // 4000 g from Roggenbrot (40 % of its 10 kg) plus 1500 g from Bauernbrot (25 % of 6 kg) make
    // 5500 g of sour dough.
    EXPECT_EQ(sheet("Sauerteig").neededGrams, 5500);
    // The starter is 10 % of 5500 g, which is 550 g; flour and water share the other 4950 g
    // equally.
    EXPECT_EQ(cells("Sauerteig"),
              QStringList({s("Anstellgut=0.550 kg"), s("Roggenmehl=2.475 kg"), s("Wasser=2.475 kg")}));
    EXPECT_EQ(uses("Anstellgut"), QStringList({s("Sauerteig 550 (1 × 550)")}));
    EXPECT_EQ(cells("Anstellgut"), QStringList({s("Roggenmehl=0.275 kg"), s("Wasser=0.275 kg")}));
    // The notes with their sums for the pieces.
    EXPECT_EQ(sheet("Roggenbrot").notes, s("Mehl zum Stauben, 10 g je Laib: 0.100 kg\r"));
    EXPECT_EQ(sheet("Sauerteig").notes, s("Reifezeit 16 Stunden\r"));

    // Raw materials by name, each spelling of one name summed once, with the recipes they go into.
    QStringList raw;
    for (const RawMaterial& material : result.rawMaterials)
        raw.append(QStringLiteral("%1 %2: %3")
                       .arg(material.name)
                       .arg(material.grams)
                       .arg(material.recipes.join(u',')));
    // Roggenmehl is 275 g in the starter + 2475 g in the sour dough + 3000 g in the bread = 5750
    // g. Wasser adds Bauernbrot's 1680 g to 275 + 2475 + 2800. The list comes out in name order.
    EXPECT_EQ(raw, QStringList({s("Roggenmehl 5750: Anstellgut,Sauerteig,Roggenbrot"),
                                s("Salz 320: Roggenbrot,Bauernbrot"),
                                s("Wasser 7230: Anstellgut,Sauerteig,Roggenbrot,Bauernbrot"),
                                s("Weizenmehl 2700: Bauernbrot")}));
    // The lookup ignores case and the leading blank, and answers in kilograms.
    EXPECT_DOUBLE_EQ(result.rawMaterialKg(s(" WASSER")), 7.23);
    for (const RawMaterial& material : result.rawMaterials)
        EXPECT_EQ(material.grams, sheetsSum(result, material.name)) << material.name.toStdString();
}

TEST_F(Production, SheetsFollowTheDeepestUseAndOtherwiseThePlan) {
    ws.ryeBakery();
    // The starter straight into a bread as well as through the sour dough.
    ws.recipe(s("Mischbrot"), {s("Laib#1000")},
              {s("Anstellgut#100"), s("Sauerteig#300"), s("Weizenmehl#600")});
    // Per 1000 g loaf, Mischbrot takes 100 g starter and 300 g sour dough, so 5 loaves take 500 g
    // and 1500 g. Bauernbrot's 2 loaves of 1500 g add 750 g of sour dough.
    compute({pieces("Bauernbrot", {{s("Laib"), 2}}), pieces("Mischbrot", {{s("Laib"), 5}}),
             pieces("Roggenbrot", {{s("Laib"), 0}})});
    // The starter comes before the sour dough because its deepest use is inside it, even though
    // Mischbrot also takes it directly.
    EXPECT_EQ(sheetNames(), QStringList({s("Anstellgut"), s("Sauerteig"), s("Bauernbrot"), s("Mischbrot")}));
    // No pieces, no dough: the bread stays in the day without a sheet.
    EXPECT_EQ(result.sheetOfProduct, std::vector<int>({2, 3, -1}));
    // 2 loaves of 1500 g and 5 of 1000 g take 0.750 kg and 1.500 kg of sour dough.
    EXPECT_EQ(uses("Anstellgut"), QStringList({s("Sauerteig 225 (1 × 225)"), s("Mischbrot 500 (1 × 500)")}));
}

TEST_F(Production, MixerBatchesSplitEachDoughAndTheSumsFollowWhatTheSheetsPrint) {
    ws.ryeBakery();
    // With a 4 kg mixer, 10 kg of Roggenbrot needs 3 batches of 3.333 kg, and 6 kg of Bauernbrot
    // needs 2 batches of 3 kg.
    compute({pieces("Roggenbrot", {{s("Laib"), 10}}), pieces("Bauernbrot", {{s("Laib"), 4}})}, {}, 4.0);
    const Sheet& bread = sheet("Roggenbrot");
    EXPECT_EQ(bread.batches, 3);
    EXPECT_EQ(bread.batchLine, s("10.000 kg = 3 Kessel zu je 3.333 kg"));
    EXPECT_EQ(cells("Roggenbrot"),
              QStringList({s("Sauerteig="), s("Sauerteig=1.333 kg"), s("Roggenmehl=1.000 kg"),
                           s("Wasser=0.933 kg"), s("Salz=0.067 kg")}));
    // The sour dough is what the batches take from it, as printed.
    EXPECT_EQ(uses("Sauerteig"),
              QStringList({s("Roggenbrot 3999 (3 × 1333)"), s("Bauernbrot 1500 (2 × 750)")}));
    // Per-batch figures are rounded before they are multiplied: 3 × 1333 + 2 × 750 = 5499 g, one
    // gram below the unbatched 5500. Being above 4 kg, it needs 2 batches.
    EXPECT_EQ(sheet("Sauerteig").neededGrams, 5499);
    EXPECT_EQ(sheet("Sauerteig").batches, 2);
    EXPECT_EQ(sheet("Anstellgut").batches, 1); // 0.550 kg fits a mixer
    for (const RawMaterial& material : result.rawMaterials)
        EXPECT_EQ(material.grams, sheetsSum(result, material.name)) << material.name.toStdString();
    // A mixer of exactly the dough's weight takes it in one batch; 0 means no limit.
    compute({pieces("Roggenbrot", {{s("Laib"), 10}})}, {}, 10.0);
    EXPECT_EQ(sheet("Roggenbrot").batches, 1);
    EXPECT_TRUE(sheet("Roggenbrot").batchLine.isEmpty());
}

TEST_F(Production, LossRaisesWhatIsMixedSoThatWhatIsWeighedOffStillGivesThePieces) {
    ws.ryeBakery();
    Settings settings;
    // The loss is set under a lower-case name and still reaches Roggenbrot.
    settings.setLoss(s("roggenbrot"), 2.0);
    settings.setLoss(s("Sauerteig"), 10.0);
    compute({pieces("Roggenbrot", {{s("Laib"), 10}}), pieces("Bauernbrot", {{s("Laib"), 4}})}, settings);
    const Sheet& bread = sheet("Roggenbrot");
    // What is needed stays at the pieces' weight; only the mixed amount grows.
    EXPECT_EQ(bread.neededGrams, 10000);
    EXPECT_EQ(bread.mixedGrams, 10204); // 10 kg ÷ 0.98
    EXPECT_FLOAT_EQ(bread.neededTotalKg, 10.0f);
    // The sour dough follows the mixed weight: 40 % of 10204 g is 4081.6 g, printed as 4.082 kg.
    EXPECT_EQ(cells("Roggenbrot").value(1), s("Sauerteig=4.082 kg"));
    EXPECT_EQ(sheet("Sauerteig").neededGrams, 4082 + 1500);
    EXPECT_EQ(sheet("Sauerteig").mixedGrams, 6202); // 5.582 kg ÷ 0.9
    // No loss is set for Bauernbrot, so it mixes exactly what it needs.
    EXPECT_EQ(sheet("Bauernbrot").mixedGrams, sheet("Bauernbrot").neededGrams);
}

TEST_F(Production, AProductThatIsAnIntermediateTooIsOneDough) {
    ws.ryeBakery();
    // The plan also orders 2 kg of sour dough on its own.
    compute({pieces("Roggenbrot", {{s("Laib"), 10}}), kilograms("Sauerteig", "2.000")});
    EXPECT_EQ(sheetNames(), QStringList({s("Anstellgut"), s("Sauerteig"), s("Roggenbrot")}));
    // There is still one sheet for it: 4000 g for Roggenbrot plus the 2000 g ordered.
    EXPECT_EQ(sheet("Sauerteig").neededGrams, 6000);
    EXPECT_EQ(sheet("Sauerteig").product, 1);
    // The sour dough's own row maps to sheet 1, whose product field points back at plan row 1.
    EXPECT_EQ(result.sheetOfProduct, std::vector<int>({2, 1}));
}

TEST_F(Production, ALoopOfRecipesIsNamedAndEnds) {
    ws.recipe(s("Vorteig"), {}, {s("Brühstück#100"), s("Mehl#900")});
    ws.recipe(s("Brühstück"), {}, {s("Vorteig#50"), s("Wasser#950")});
    ws.recipe(s("Brot"), {s("Laib#1000")}, {s("Vorteig#500"), s("Mehl#500")});
    // 2 loaves of 1000 g: Brot takes 1000 g of Vorteig, which takes 100 g of Brühstück, whose
    // Vorteig line closes the loop.
    compute({pieces("Brot", {{s("Laib"), 2}})});
    EXPECT_EQ(result.problems, QStringList({s("Rezepte im Kreis: Vorteig → Brühstück → Vorteig")}));
    EXPECT_EQ(sheetNames(), QStringList({s("Brühstück"), s("Vorteig"), s("Brot")}));
    // The line that closes the loop is neither made nor fetched.
    EXPECT_EQ(result.rawMaterialKg(s("Vorteig")), 0.0);
    // Mehl is the bread's 1000 g plus the 900 g in its 1000 g of Vorteig.
    EXPECT_DOUBLE_EQ(result.rawMaterialKg(s("Mehl")), 1.0 + 0.9);
    EXPECT_EQ(uses("Vorteig"), QStringList({s("Brot 1000 (1 × 1000)")}));
}

TEST_F(Production, WhatCannotBeWorkedOutIsListedAndNeverGuessed) {
    ws.ryeBakery();
    ws.file(s("Grund/Kaputt.mlr"), "kein Rezept");
    ws.recipe(s("Leer"), {}, {s("Mehl#0")});
    compute({pieces("Dinkelbrot", {{s("Laib"), 3}}),
             pieces("Roggenbrot", {{s("Laib 2 kg"), 5}, {s("Laib"), 1}}),
             pieces("Roggenbrot", {{s("Laib"), 1}}), kilograms("Kaputt", "1"),
             pieces("Bauernbrot", {{s("Laib"), 999999999999}}), kilograms("Leer", "3")});
    // Rows the plan cannot match to the catalogue are reported while the day is assembled, each
    // with its file and row.
    EXPECT_EQ(
        day.problems,
        QStringList({s("Planung/2026-06-08.ini, Zeile 1: Rezept „Dinkelbrot“ gibt es nicht mehr"),
                     s("Planung/2026-06-08.ini, Zeile 2: Einwage „Laib 2 kg“ gibt es in „Roggenbrot“ nicht "
                       "mehr (5 Stück)"),
                     s("Planung/2026-06-08.ini, Zeile 3: Rezept „Roggenbrot“ steht schon in Zeile 2")}));
    // Failures found while computing go to the result instead: an unreadable file, a piece count
    // whose dough is too large to compute, and a recipe whose weights add up to nothing.
    EXPECT_EQ(result.problems,
              QStringList({s("Rezept nicht lesbar: Kaputt"),
                           s("Bauernbrot: so viele Stück ergeben mehr Teig, als sich rechnen lässt"),
                           s("„Leer“ hat kein Gewicht: Teig nicht berechnet")}));
    // What could be worked out is there.
    EXPECT_EQ(sheetNames(), QStringList({s("Anstellgut"), s("Sauerteig"), s("Roggenbrot")}));
}

TEST_F(Production, PagesCarryTheDayAndPageOnEveryPageAndKeepEveryTextInside) {
    ws.ryeBakery();
    compute({pieces("Roggenbrot", {{s("Laib"), 10}}), pieces("Bauernbrot", {{s("Laib"), 4}})}, {}, 4.0);
    Printout printout;
    printout.workspace = s("Backstube");
    printout.day = &day;
    printout.result = &result;
    printout.mixerKg = 4.0;
    printout.allergenLines = {{s("Allergene: keine")}, {s("Allergene: Glutenhaltiges Getreide (Weizen)")}};
    const printpage::Paper a4{600, 600, 4960, 210, 7016};
    const QList<printpage::Items> pages = planPages(printout, a4);
    // The overview, a sheet per dough and batch (1 + 2 + 3 + 2), the raw materials.
    ASSERT_EQ(pages.size(), 1 + 8 + 1);
    const int mm = a4.pixelsPerMm();
    int boxes = 0;
    for (qsizetype n = 0; n < pages.size(); ++n) {
        QStringList texts;
        for (const printpage::Item& item : pages[n]) {
            // Boxes are only counted and checked against the right margin. Text items are checked
            // against every 15 mm margin using their estimated width and font height.
            if (item.kind == printpage::Item::Kind::Box) {
                ++boxes;
                EXPECT_LE(item.box.right(), a4.widthPx - 15 * mm);
                continue;
            }
            texts.append(item.text);
            EXPECT_GE(item.box.x(), 15 * mm) << item.text.toStdString();
            EXPECT_LE(item.box.x() + pageflow::estimatedWidth(item.text, item.font), a4.widthPx - 15 * mm)
                << item.text.toStdString();
            EXPECT_LE(item.box.y() + item.font.heightPx, a4.heightPx - 15 * mm) << item.text.toStdString();
        }
        // Every page repeats the day heading and its own page number out of the total.
        EXPECT_TRUE(texts.contains(s("Produktionsplan Montag, 08.06.2026 – Backstube")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Seite %1 von %2").arg(n + 1).arg(pages.size())));
    }
    // A box to tick for every weighed line of every batch's sheet.
    EXPECT_EQ(boxes, 2 * 1 + 2 * 3 + 4 * 3 + 4 * 2);
}

// Each gram count prints as kilograms with exactly three decimals, keeping the sign even below one
// kilogram. The qint64 extremes must print every digit, which a double could not carry.
TEST(PlanFigures, AmountsReadAsKilogramsWithThreeDecimals) {
    const struct {
        qint64 grams;
        const char* text;
    } cases[] = {{0, "0.000"},
                 {1, "0.001"},
                 {-1, "-0.001"},
                 {999, "0.999"},
                 {1000, "1.000"},
                 {-1000, "-1.000"},
                 {123456, "123.456"},
                 {-120050, "-120.050"},
                 {std::numeric_limits<qint64>::max(), "9223372036854775.807"},
                 {std::numeric_limits<qint64>::min(), "-9223372036854775.808"}};
    for (const auto& c : cases) {
        EXPECT_EQ(planning::amountText(c.grams), QString::fromLatin1(c.text)) << c.grams;
        EXPECT_EQ(planning::kgText(c.grams), QString::fromLatin1(c.text) + QStringLiteral(" kg"));
    }
}
