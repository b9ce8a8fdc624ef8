/*
 * Tests costing across nested recipes. CostWalk prices a recipe per kilogram, descending through
 * its intermediates, and lists its pieces and its raw-material shares. It names missing prices,
 * loops, unreadable intermediates and intermediates without weight, and turns each into a lower
 * bound rather than a silent 0. Further tests cover the day's cost of a list of items, the
 * Wareneinsatz against a selling price, a preview of which pieces a price rise makes dearer, and
 * the example bakeries shipped with the sources.
 */
#include "costing/CostWalk.h"
#include "costing/CostList.h"
#include "costing/CostingTestSupport.h"
#include "costing/PriceChange.h"
#include "costing/SalePricing.h"
#include "platform/NativePaths.h"
#include "recipes/Catalogue.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <map>

using namespace costing;
using costingtest::s;
using costingtest::Workspace;

namespace {

// Three levels: the bread holds a pre-dough, which holds a sour dough. Hand figures:
//   Sauer     0.5 kg rye at 0.80 €/kg + 0.5 kg water at 0       = 0.40 €/kg
//   Vorteig   0.4 kg Sauer at 0.40 + 0.6 kg wheat at 0.70        = 0.58 €/kg
//   Brot      1 kg Vorteig 0.58 + 0.5 kg milk 0.45 + 0.11 kg eggs 0.33 + 0.09 kg butter 0.756
//             = 2.116 € for 1.7 kg = 1.244706 €/kg
class CostWalks : public ::testing::Test {
protected:
    // Rows are "name#grams"; rows without a weight, such as "Teig", "" and "Zum Bestreichen", add
    // nothing to the cost. Pieces are "name#grams" with an optional own allowance; "Probe#0" has
    // no weight and gives no piece. The last argument is the recipe's allowance in percent.
    void SetUp() override {
        ws.recipe(s("Grund/Sauer"), {s("Roggenmehl Type 1150#500"), s("Wasser#500")});
        ws.recipe(s("Grund/Vorteig"), {s("Sauer#400"), s("Weizenmehl Type 550#600")});
        ws.recipe(s("Brot"),
                  {s("Teig"), s("Vorteig#1000"), s("Milch#500"), s("Eier#110"), s(""), s("Zum Bestreichen"),
                   s("Butter#90"), s("Mohn#0")},
                  {s("Laib#500#2"), s("Kleiner Laib#250"), s("Probe#0")}, s("4"));
        // Each price is the pack price, the pack text and, where given, kilograms per unit. Rye
        // costs 20.00/25 = 0.80 €/kg. Milk costs 9.27/(10 × 1.03) = 0.90 €/kg. Eggs cost 4.95/(30
        // × 0.055) = 3.00 €/kg, and butter 84/10 = 8.40 €/kg. "wasser" is written in lower case
        // but still prices the recipes' "Wasser".
        ws.prices({Workspace::price(s("Roggenmehl Type 1150"), 20.00, s("25 kg Sack")),
                   Workspace::price(s("wasser"), 0, s("1000 l"), 1.0),
                   Workspace::price(s("Weizenmehl Type 550"), 17.50, s("25 kg Sack")),
                   Workspace::price(s("Milch"), 9.27, s("10 l"), 1.03),
                   Workspace::price(s("Eier"), 4.95, s("30 Stück"), 0.055),
                   Workspace::price(s("Butter"), 84.00, s("10 kg Karton"))});
    }

    RecipeCost of(const QString& name) {
        // The catalogue and the price file are rebuilt on every call, so recipe or price files a
        // test changes take effect.
        catalogue.build(ws.folder());
        file.load(ws.priceFile());
        CostWalk walk(catalogue, file, costingtest::kToday);
        return walk.ofRecipe(catalogue.findRecipe(name));
    }

    Workspace ws;
    Catalogue catalogue;
    PriceFile file;
};

} // namespace

TEST_F(CostWalks, ThroughThreeLevelsOfIntermediatesAgainstHandFigures) {
    EXPECT_NEAR(*of(s("Sauer")).eurosPerKg, 0.40, 1e-12);
    EXPECT_NEAR(*of(s("Vorteig")).eurosPerKg, 0.58, 1e-12);

    const RecipeCost bread = of(s("Brot"));
    ASSERT_TRUE(bread.eurosPerKg);
    EXPECT_TRUE(bread.complete());
    EXPECT_NEAR(bread.kilograms, 1.7, 1e-12);
    EXPECT_NEAR(*bread.eurosPerKg, 2.116 / 1.7, 1e-12);
    EXPECT_NEAR(bread.euros(), 2.116, 1e-12);
    // Figures are shown to three decimals, so 1.2447 becomes "1.245 €".
    EXPECT_EQ(euroText(*bread.eurosPerKg, !bread.complete()), s("1.245 €"));

    // Pieces with their allowance as the view weighs them: 2 % of its own, else the recipe's 4 %;
    // a row without weight gives no piece.
    ASSERT_EQ(bread.pieces.size(), 2u);
    EXPECT_EQ(bread.pieces[0].name, s("Laib"));
    // Laib is 500 g with its own 2 %, giving 510 g. Kleiner Laib is 250 g with the recipe's 4 %,
    // giving 260 g. Each piece costs its kilograms times the €/kg.
    EXPECT_NEAR(bread.pieces[0].grams, 510.0, 1e-4);
    EXPECT_NEAR(bread.pieces[0].euros, 0.5100 * 2.116 / 1.7, 1e-6);
    EXPECT_NEAR(bread.pieces[1].grams, 260.0, 1e-4);
    EXPECT_NEAR(bread.pieces[1].euros, 0.2600 * 2.116 / 1.7, 1e-6);

    // Every raw material once through the intermediates, the largest cost first.
    struct Expected {
        const char* name;
        double kilograms;
        double euros;
    };
    // The rye reaches the bread as 1 kg Vorteig × 0.4 Sauer × 0.5 rye = 0.2 kg, costing 0.16 €.
    // The water also comes to 0.2 kg, at no cost.
    const Expected expected[] = {{"Butter", 0.09, 0.756},
                                 {"Milch", 0.5, 0.45},
                                 {"Weizenmehl Type 550", 0.6, 0.42},
                                 {"Eier", 0.11, 0.33},
                                 {"Roggenmehl Type 1150", 0.2, 0.16},
                                 {"Wasser", 0.2, 0.0}};
    ASSERT_EQ(bread.shares.size(), std::size(expected));
    double percent = 0;
    for (std::size_t i = 0; i < bread.shares.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(bread.shares[i].material, s(expected[i].name));
        EXPECT_NEAR(bread.shares[i].kilograms, expected[i].kilograms, 1e-12);
        EXPECT_NEAR(bread.shares[i].euros, expected[i].euros, 1e-12);
        EXPECT_NEAR(bread.shares[i].percent, expected[i].euros / 2.116 * 100, 1e-9);
        percent += bread.shares[i].percent;
    }
    // The shares' percentages must add up to 100.
    EXPECT_NEAR(percent, 100.0, 1e-9);
}

TEST_F(CostWalks, AMissingPriceMakesEveryFigureAboveItALowerBoundAndIsNamed) {
    PriceFile without;
    without.load(ws.priceFile());
    PriceFile only;
    for (const QString& material : without.materials())
        if (material != s("Roggenmehl Type 1150") && material != s("Eier"))
            for (const PriceRecord& r : without.history(material))
                only.add(r);
    // Only rye and eggs are left out of the saved file, so just those two have no price.
    only.save(ws.priceFile(), QDateTime(QDate(2026, 12, 2), QTime(5, 0)));

    const RecipeCost bread = of(s("Brot"));
    EXPECT_FALSE(bread.complete());
    // The missing materials are listed in the order they are reached: the rye inside Vorteig comes
    // before the eggs row.
    EXPECT_EQ(bread.withoutPrice, QStringList({s("Roggenmehl Type 1150"), s("Eier")}));
    EXPECT_EQ(withoutPriceLine(bread.withoutPrice), s("ohne Preis: Roggenmehl Type 1150, Eier"));
    // What is known, never a silent 0: 2.116 less the rye (0.16) and the eggs (0.33).
    EXPECT_NEAR(bread.euros(), 1.626, 1e-12);
    // 0.51 kg × 1.626/1.7 €/kg gives 0.4878 €, shown with "mindestens" because the cost is
    // incomplete.
    EXPECT_EQ(euroText(bread.pieces[0].euros, !bread.complete()), s("mindestens 0.488 €"));
    // Shares without a price carry no €/kg and come last.
    EXPECT_FALSE(bread.shares.back().eurosPerKg);
    EXPECT_EQ(costlist::mark(bread), s("*"));
    // 1.626/1.7 gives 0.9565 €/kg, shown as a lower bound in the short cost-list form.
    EXPECT_EQ(costlist::figure(bread.eurosPerKg, true), s("mind. 0.956 €"));
    // A recipe above the missing rye only through its intermediates misses it too.
    EXPECT_EQ(of(s("Vorteig")).withoutPrice, QStringList{s("Roggenmehl Type 1150")});
}

TEST_F(CostWalks, ALoopIsNamedAndEndsAndAnUnreadableIntermediateLeavesALowerBound) {
    // Quellstück and Brühstück hold each other, so the walk must find the loop and stop instead of
    // descending without end.
    ws.recipe(s("Grund/Quellstück"), {s("Brühstück#100"), s("Weizenmehl Type 550#100")});
    ws.recipe(s("Grund/Brühstück"), {s("Quellstück#100"), s("Wasser#100")});
    ws.recipe(s("Kastenbrot"), {s("Quellstück#200"), s("Weizenmehl Type 550#800")});
    // Kaputt is a recipe file whose content cannot be read as a recipe; Leer holds only a heading
    // and so has no weight.
    ws.dir.write(s("KW-Rezepte/Backstube/Grund/Kaputt.mlr"), "kein Rezept");
    ws.recipe(s("Fladen"), {s("Kaputt#100"), s("Weizenmehl Type 550#900"), s("Leer#10")});
    ws.recipe(s("Grund/Leer"), {s("Überschrift")});

    const RecipeCost loaf = of(s("Kastenbrot"));
    EXPECT_FALSE(loaf.complete());
    EXPECT_TRUE(loaf.problems.contains(s("Rezepte im Kreis: Quellstück → Brühstück → Quellstück")))
        << loaf.problems.join(u'|').toStdString();
    EXPECT_EQ(costlist::mark(loaf), s("!"));
    // The wheat that was reached is counted.
    EXPECT_GE(*loaf.eurosPerKg, 0.8 * 0.70 - 1e-12);

    const RecipeCost flat = of(s("Fladen"));
    EXPECT_EQ(flat.problems, QStringList({s("Rezept nicht lesbar: Kaputt"), s("Rezept ohne Gewicht: Leer")}));
    // Of 1010 g, only the 900 g of wheat is priced: 0.63 € over 1.01 kg. The unreadable and the
    // weightless rows still count in the weight.
    EXPECT_NEAR(*flat.eurosPerKg, 0.9 * 0.70 / 1.01, 1e-12);
    EXPECT_FALSE(of(s("Kaputt")).eurosPerKg);
    // A recipe with no figure at all is shown as a dash.
    EXPECT_EQ(costlist::figure(of(s("Kaputt")).eurosPerKg, true), s("–"));
}

TEST_F(CostWalks, TheDaysCostOfRawMaterialsAndDoughsNamesWhatHasNoPrice) {
    catalogue.build(ws.folder());
    file.load(ws.priceFile());
    const Total total =
        costOf(catalogue, file, costingtest::kToday,
               {{s("Brot"), 17.0}, {s("BUTTER "), 2.0}, {s("Salz"), 1.0}, {s("Sauer"), 10.0}});
    EXPECT_NEAR(total.euros, 21.16 + 16.80 + 4.0, 1e-9);
    EXPECT_EQ(total.withoutPrice, QStringList{s("Salz")});
    EXPECT_FALSE(total.complete());
    // Before any price held, nothing is known.
    const Total early = costOf(catalogue, file, QDate(2026, 10, 31), {{s("Butter"), 1.0}});
    EXPECT_EQ(early.euros, 0.0);
    EXPECT_EQ(early.withoutPrice, QStringList{s("Butter")});
}

TEST_F(CostWalks, SellingPriceGivesTheNetPriceAndTheWareneinsatzOfItsPiece) {
    const RecipeCost bread = of(s("Brot"));
    SalePrice sale;
    sale.recipe = s("Brot");
    sale.gross = 2.14; // 7 %: 2.00 net
    // The gross price divides out at the 7 % rate, giving 2.00 net. With no piece named, the first
    // piece (Laib) is used: 0.51 × 1.244706 = 0.6348 €, or 31.7 % of net.
    const Margin first = marginOf(bread, sale);
    EXPECT_EQ(first.piece, 0);
    EXPECT_NEAR(first.net, 2.0, 1e-12);
    EXPECT_NEAR(*first.percent, bread.pieces[0].euros / 2.0 * 100, 1e-9);
    EXPECT_EQ(marginText(bread, first, sale),
              s("Wareneinsatz 31.7 % vom Nettopreis 2.000 € (Laib, 7.0 % MwSt)"));

    sale.piece = s("Kleiner Laib");
    sale.gross = 1.19;
    sale.vat = 19;
    const Margin small = marginOf(bread, sale);
    EXPECT_EQ(small.piece, 1);
    EXPECT_NEAR(*small.percent, bread.pieces[1].euros / 1.0 * 100, 1e-9);
    // 1.19 gross at 19 % gives 1.00 net, and the 260 g piece costs 0.3236 €, or 32.4 %.
    EXPECT_EQ(marginFigure(small), s("32.4 %"));

    sale.gross = 0;
    // A gross price of 0 gives no margin. Sauer has no pieces, so a sale of it finds no weight to
    // compare.
    EXPECT_EQ(marginText(bread, marginOf(bread, sale), sale), s("Wareneinsatz: kein Verkaufspreis"));
    SalePrice sour;
    sour.gross = 1.0;
    const RecipeCost dough = of(s("Sauer"));
    EXPECT_EQ(marginText(dough, marginOf(dough, sour), sour),
              s("Wareneinsatz: keine Einwaage für ein Stück"));
}

TEST_F(CostWalks, APriceRiseShowsBeforehandWhichPiecesGetDearerByHowManyCents) {
    // Wasserweck holds no butter, so only Brot is counted as an affected recipe.
    ws.recipe(s("Wasserweck"), {s("Weizenmehl Type 550#1000"), s("Wasser#600")}, {s("Weck#60")});
    catalogue.build(ws.folder());
    file.load(ws.priceFile());
    // Butter 20 % dearer from the 15th: 8.40 → 10.08 €/kg.
    const PriceRecord dearer =
        Workspace::price(s("Butter"), 100.80, s("10 kg Karton"), 0, QDate(2026, 12, 15), s("20261213090000"));
    // The proposed records are compared against the stored prices for the given day without being
    // saved.
    const PriceChange change = previewOf(catalogue, file, {dearer}, QDate(2026, 12, 15));
    EXPECT_EQ(change.recipes, 1);
    ASSERT_EQ(change.rows.size(), 2u);
    // 0.09 kg butter of 1.7 kg dough: +0.1512 € per 1.7 kg, per 510 g piece +0.04536 €.
    EXPECT_EQ(change.rows[0].recipe, s("Brot"));
    EXPECT_EQ(change.rows[0].piece, s("Laib"));
    // Butter rises by 1.68 €/kg. 0.09 kg of it in 1.7 kg of dough adds 0.0889 €/kg, or 0.04536 €
    // to a 510 g Laib.
    EXPECT_NEAR(change.rows[0].change(), 0.09 * 1.68 / 1.7 * 0.51, 1e-9);
    EXPECT_EQ(centText(change.rows[0].change()), s("+4.5 ct"));
    // The Laib goes from 0.6348 € to 0.6802 €, which is +7.1 %.
    EXPECT_EQ(percentText(change.rows[0].before, change.rows[0].after), s("+7.1 %"));
    EXPECT_EQ(change.rows[1].piece, s("Kleiner Laib"));
    // Negative changes get a true minus sign, and changes that round to zero get ±.
    EXPECT_EQ(centText(-0.0012), s("−0.1 ct"));
    EXPECT_EQ(centText(0.00004), s("±0.0 ct"));
    // Nothing is saved by looking.
    PriceFile again;
    again.load(ws.priceFile());
    EXPECT_EQ(again.history(s("Butter")).size(), 1u);
    // Before the day it holds, the rise changes nothing.
    EXPECT_EQ(previewOf(catalogue, file, {dearer}, costingtest::kToday).rows.size(), 0u);
}

TEST(ExampleBakery, EveryRecipeHasItsFullCostAndTheRollsTheirWareneinsatz) {
    // The example workspaces are found under the source directory named by the environment
    // variable.
    const QString examples = qEnvironmentVariable("MEHLORA_SOURCE_DIR") + s("/examples/KW-Rezepte/");
    for (const char* workspace : {"Backstube", "Konditorei"}) {
        SCOPED_TRACE(workspace);
        const QString folder = examples + s(workspace) + u'/';
        PriceFile file;
        ASSERT_EQ(file.load(PriceFile::pathIn(folder)), PriceFile::Status::Ok);
        // As the program writes it: a save changes nothing but the stamp.
        QByteArray bytes;
        ASSERT_TRUE(nativepaths::readWhole(PriceFile::pathIn(folder), bytes));
        // Writing the loaded file back with its own stamp must give the exact bytes on disk.
        EXPECT_EQ(file.bytes(file.stamp()), bytes);
        Catalogue catalogue;
        catalogue.build(folder);
        ASSERT_GT(catalogue.recipeCount(), 2);
        CostWalk walk(catalogue, file, costingtest::kToday);
        for (int i = 1; i < catalogue.size(); ++i) {
            const RecipeCost cost = walk.ofRecipe(i);
            // Every recipe from index 1 upward must cost out completely, with its missing prices
            // named on failure.
            EXPECT_TRUE(cost.complete() && cost.eurosPerKg)
                << catalogue.at(i).name.toStdString() << ": "
                << withoutPriceLine(cost.withoutPrice).toStdString();
        }
        EXPECT_FALSE(file.sales().empty());
        for (const SalePrice& sale : file.sales()) {
            const RecipeCost cost = walk.ofRecipe(catalogue.findRecipe(sale.recipe));
            const Margin margin = marginOf(cost, sale);
            ASSERT_TRUE(margin.percent) << sale.recipe.toStdString();
            // Each recorded sale must give a margin and select the piece the sale names.
            EXPECT_EQ(cost.pieces[std::size_t(margin.piece)].name, sale.piece);
        }
    }
    // One Weizenbrötchen of 61.2 g: 1.11894 € of raw materials for 1.68 kg of dough, sold at 0.45 €.
    const QString folder = examples + s("Backstube/");
    PriceFile file;
    file.load(PriceFile::pathIn(folder));
    Catalogue catalogue;
    catalogue.build(folder);
    CostWalk walk(catalogue, file, costingtest::kToday);
    const RecipeCost rolls = walk.ofRecipe(catalogue.findRecipe(s("Weizenbrötchen")));
    EXPECT_NEAR(rolls.euros(), 1.11894, 1e-9);
    // 1.11894 € over 1.68 kg is 0.6660 €/kg, so a 61.2 g roll costs 0.0408 €.
    EXPECT_EQ(euroText(rolls.pieces[0].euros, false), s("0.041 €"));
    const Margin margin = marginOf(rolls, *file.sale(s("Weizenbrötchen")));
    EXPECT_EQ(marginFigure(margin), s("9.7 %"));
    // The plait's eggs by the piece and milk by the litre: 5.40 € for 30 of 55 g, 9.27 € for 10 l of 1.03 kg.
    const RecipeCost plait = walk.ofRecipe(catalogue.findRecipe(s("Hefezopf")));
    std::map<QString, double> perKg;
    for (const Share& share : plait.shares)
        perKg[share.material] = share.eurosPerKg.value_or(-1);
    // Eggs by the piece: 5.40/30 per 0.055 kg gives about 3.27 €/kg. Milk by the litre:
    // 9.27/10/1.03 gives 0.90 €/kg.
    EXPECT_NEAR(perKg[s("Eier")], 5.4 / 30 / 0.055, 1e-9);
    EXPECT_NEAR(perKg[s("Milch statt Wasser")], 0.9, 1e-9);
}
