/*
 * Unit tests for the pure helpers behind the extra ingredient columns. They cover flour and liquid
 * detection and the baker's shares, the split into mixer batches with its message and capacity
 * parsing, and ingredientcolumns::extras, which combines both into columns. They also cover
 * command parsing for /prozent and /kessel and the printed recipe page on roll and A4 paper.
 * Weights pass through scaling::scale first, as the window does, so the shares and batches are
 * checked against scaled kilograms.
 */
#include "view/IngredientColumns.h"
#include "view/BakersPercent.h"
#include "view/Commands.h"
#include "view/HelpText.h"
#include "view/MixerBatches.h"
#include "view/RecipePage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Ingredient lines from "name#grams" ("name#" has no weight), as a recipe file gives them.
std::vector<Rezeptur> lines(std::initializer_list<const char*> texts) {
    std::vector<Rezeptur> result;
    for (const char* text : texts) {
        const QString line = s(text);
        const qsizetype hash = line.indexOf(u'#');
        Rezeptur r;
        r.name = line.left(hash);
        r.weightText = line.mid(hash + 1);
        r.grams = r.weightText.toInt();
        result.push_back(r);
    }
    return result;
}

scaling::Scaled scaled(const std::vector<Rezeptur>& ingredients, float factor) {
    // It only multiplies by the factor: no other scaling inputs are given.
    return scaling::scale(ingredients, {}, 0.0f, factor);
}
} // namespace

// Matching is by substrings: Mehl and Schrot mark flour, while Wasser, Milch and Schüttflüssigkeit
// mark liquid, with only ASCII letters case-folded.
TEST(BakersPercent, FlourAndLiquidsByNameWithAsciiFolding) {
    const struct {
        const char* name;
        bool flour;
        bool liquid;
    } cases[] = {
        {"Weizenmehl Type 550", true, false},
        {"ROGGENMEHL", true, false},
        {"Vollkornschrot", true, false},
        {"Roggen-SchRot grob", true, false},
        {"Wasser", false, true},
        {"Eiswasser", false, true},
        {"Milch statt Wasser", false, true},
        {"Schüttflüssigkeit", false, true},
        {"SCHüTTFLüSSIGKEIT", false, true},
        // Umlauts are compared exactly: only a to z are folded.
        {"SCHÜTTFLÜSSIGKEIT", false, false},
        {"Schuttflussigkeit", false, false},
        {"Salz", false, false},
        {"Mhl", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bakerspercent::isFlour(s(c.name)), c.flour) << c.name;
        EXPECT_EQ(bakerspercent::isLiquid(s(c.name)), c.liquid) << c.name;
    }
}

// Shares are of the flour weight, and TA is (flour + liquid) ÷ flour × 100. For example 1000 g
// flour with 600 g water gives 60.0 and TA 160. Mehlwasser counts as flour only for TA: (1000 +
// 500) ÷ 1000 gives 150. Scaling by 2.5 leaves shares unchanged. Without flour the header becomes
// "% ges." and shares are of the total. A zero divisor or no weights leaves cells empty.
TEST(BakersPercent, SharesOfTheFlourOrOfTheTotalAndTheDoughYield) {
    const struct {
        const char* what;
        std::vector<Rezeptur> ingredients;
        float factor;
        QString header;
        QStringList cells;
        bool hasFlour;
        QString doughYield;
    } cases[] = {
        {"wheat dough, heading without weight",
         lines({"Weizenmehl#1000", "Wasser#600", "Hefe#40", "Hauptteig#"}),
         1.0f,
         s("%"),
         {s("100.0"), s("60.0"), s("4.0"), QString()},
         true,
         s("160")},
        {"two flours and milk, scaled 2.5 times",
         lines({"Mehl#700", "Roggenschrot#300", "Milch#650", "Salz#21"}),
         2.5f,
         s("%"),
         {s("70.0"), s("30.0"), s("65.0"), s("2.1")},
         true,
         s("165")},
        {"a line that is both counts as flour",
         lines({"Mehl#800", "Mehlwasser#200", "Wasser#500"}),
         1.0f,
         s("%"),
         {s("80.0"), s("20.0"), s("50.0")},
         true,
         s("150")},
        {"no flour: shares of the total",
         lines({"Butter#500", "Zucker#300", "Eier#200"}),
         1.0f,
         s("% ges."),
         {s("50.0"), s("30.0"), s("20.0")},
         false,
         QString()},
        {"flour weighing nothing: no value, no inf",
         lines({"Mehl#0", "Wasser#500"}),
         1.0f,
         s("%"),
         {QString(), QString()},
         true,
         QString()},
        {"amount 0: no value, no nan",
         lines({"Mehl#1000", "Wasser#500"}),
         0.0f,
         s("%"),
         {QString(), QString()},
         true,
         QString()},
        {"no flour and total 0",
         lines({"Butter#0", "Zucker#0"}),
         1.0f,
         s("% ges."),
         {QString(), QString()},
         false,
         QString()},
        {"nothing weighed",
         lines({"Leinsaat#", "Mehl zum Stauben#"}),
         1.0f,
         s("%"),
         {QString(), QString()},
         false,
         QString()},
    };
    for (const auto& c : cases) {
        const scaling::Scaled weights = scaled(c.ingredients, c.factor);
        const bakerspercent::Shares shares =
            bakerspercent::shares(c.ingredients, weights.kilograms, weights.totalKg);
        EXPECT_EQ(shares.header, c.header) << c.what;
        EXPECT_EQ(shares.cells, c.cells) << c.what;
        EXPECT_EQ(shares.hasFlour, c.hasFlour) << c.what;
        EXPECT_EQ(shares.doughYield, c.doughYield) << c.what;
    }
}

// The count is the fewest equal batches each within capacity, compared in whole grams. 120.001 kg
// is one gram over 120 kg and needs 2 batches, and 240.001 kg needs 3. No value means one batch
// will do or the input is zero, negative, infinite, NaN or a capacity under a gram. 1e9 kg in 1 g
// batches gives 10^12, which needs a 64-bit count.
TEST(MixerBatches, FewestEqualBatchesComparedInWholeGrams) {
    const struct {
        float totalKg;
        double capacityKg;
        qint64 count; // 0: one batch, nothing to split
        const char* message;
    } cases[] = {
        {250.0f, 120.0, 3, "250.000 kg = 3 Kessel zu je 83.333 kg"},
        {120.0f, 120.0, 0, nullptr},
        {120.001f, 120.0, 2, nullptr},
        {240.0f, 120.0, 2, "240.000 kg = 2 Kessel zu je 120.000 kg"},
        {240.001f, 120.0, 3, nullptr},
        {0.0f, 120.0, 0, nullptr},
        {250.0f, 0.0, 0, nullptr},
        {250.0f, 0.0004, 0, nullptr}, // less than a gram is no capacity
        {-5.0f, 1.0, 0, nullptr},
        {std::numeric_limits<float>::infinity(), 120.0, 0, nullptr},
        {std::nanf(""), 120.0, 0, nullptr},
        {1e9f, 0.001, 1000000000000, nullptr},
    };
    for (const auto& c : cases) {
        const auto batches = mixerbatches::split(c.totalKg, c.capacityKg);
        // A missing result counts as 0 to match the table's convention.
        EXPECT_EQ(batches ? batches->count : 0, c.count) << c.totalKg << " in " << c.capacityKg;
        if (batches) {
            EXPECT_TRUE(std::isfinite(batches->perBatchKg) &&
                        batches->perBatchKg * 1000.0f <= c.capacityKg * 1000.0f + 0.5f);
        }
        if (c.message) {
            ASSERT_TRUE(batches);
            EXPECT_EQ(mixerbatches::messageLine(c.totalKg, *batches), s(c.message));
        }
    }
}

TEST(MixerBatches, WeightPerBatchOfEveryLineAndTheStoredCapacity) {
    const std::vector<Rezeptur> ingredients = lines({"Mehl#10000", "Teig ruhen lassen#", "Wasser#6500"});
    // (10000 + 6500) g × 15 = 247.5 kg gives three batches, so Mehl's 150 kg becomes 50 kg and
    // Wasser's 97.5 kg becomes 32.5 kg. The line without weight stays empty.
    const scaling::Scaled weights = scaled(ingredients, 15.0f); // 247.5 kg
    const auto batches = mixerbatches::split(weights.totalKg, 120.0);
    ASSERT_TRUE(batches);
    EXPECT_EQ(mixerbatches::perBatchCells(ingredients, weights.kilograms, *batches),
              QStringList({s("50.000 kg"), QString(), s("32.500 kg")}));

    // A comma or dot decimal and a leading space are accepted. Negative, non-numeric or
    // overflowing text yields 0.
    const std::pair<const char*, double> capacities[] = {
        {"120", 120.0}, {"80,5", 80.5}, {" 60.250", 60.25}, {"0", 0.0},
        {"-5", 0.0},    {"abc", 0.0},   {"1e400", 0.0},
    };
    for (const auto& [text, kg] : capacities)
        EXPECT_DOUBLE_EQ(mixerbatches::capacityOf(s(text)), kg) << text;
    // capacityText must read back to the same value through capacityOf.
    EXPECT_DOUBLE_EQ(mixerbatches::capacityOf(mixerbatches::capacityText(83.5)), 83.5);
}

TEST(IngredientColumns, OnlyWhatTheBakerSwitchedOnInFixedOrder) {
    const std::vector<Rezeptur> ingredients = lines({"Roggenmehl#600", "Wasser#450", "Salz#12"});
    // (600 + 450 + 12) g × 200 = 212.4 kg.
    const scaling::Scaled weights = scaled(ingredients, 200.0f); // 212.4 kg
    using ingredientcolumns::Choice;

    const ingredientcolumns::Extras off = ingredientcolumns::extras(ingredients, weights, Choice{});
    EXPECT_TRUE(off.columns.isEmpty());
    EXPECT_FALSE(off.doughYieldRow);
    EXPECT_TRUE(off.message.isEmpty());

    // A mixer the dough fits in adds nothing.
    const ingredientcolumns::Extras fits =
        ingredientcolumns::extras(ingredients, weights, Choice{false, 250.0});
    EXPECT_TRUE(fits.columns.isEmpty());
    EXPECT_TRUE(fits.message.isEmpty());

    const ingredientcolumns::Extras both =
        ingredientcolumns::extras(ingredients, weights, Choice{true, 120.0});
    ASSERT_EQ(both.columns.size(), 2);
    EXPECT_EQ(both.columns[0].header, s("%"));
    EXPECT_EQ(both.columns[0].cells, QStringList({s("100.0"), s("75.0"), s("2.0")}));
    EXPECT_EQ(both.columns[0].doughYield, s("175"));
    EXPECT_EQ(both.columns[1].header, s("je Kessel"));
    EXPECT_EQ(both.columns[1].cells, QStringList({s("60.000 kg"), s("45.000 kg"), s("1.200 kg")}));
    EXPECT_TRUE(both.columns[1].doughYield.isEmpty());
    EXPECT_TRUE(both.doughYieldRow);
    EXPECT_EQ(both.message, s("212.400 kg = 2 Kessel zu je 106.200 kg"));
}

// /kessel needs exactly one space and a non-negative number. 0 is valid and switches the mixer
// off, while a trailing comma, space or newline is rejected. mixerCapacityOf has a value exactly
// when the command parses as Mixer.
TEST(Commands, PercentAndMixerCapacity) {
    const struct {
        const char* text;
        Command command;
        double capacity;
    } cases[] = {
        {"/prozent", Command::Percent, 0},        {"/PROZENT", Command::Percent, 0},
        {"/Prozent ", Command::None, 0},          {"/kessel 120", Command::Mixer, 120},
        {"/KESSEL 0", Command::Mixer, 0},         {"/Kessel 80,5", Command::Mixer, 80.5},
        {"/kessel 60.25", Command::Mixer, 60.25}, {"/KESSEL", Command::None, 0},
        {"/KESSEL  120", Command::None, 0},       {"/KESSEL 120 ", Command::None, 0},
        {"/KESSEL -5", Command::None, 0},         {"/KESSEL x", Command::None, 0},
        {"/KESSEL 12,", Command::None, 0},        {"/KESSEL 120\n", Command::None, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseCommand(s(c.text)), c.command) << c.text;
        const std::optional<double> capacity = mixerCapacityOf(s(c.text));
        EXPECT_EQ(capacity.has_value(), c.command == Command::Mixer) << c.text;
        if (capacity) {
            EXPECT_DOUBLE_EQ(*capacity, c.capacity) << c.text;
        }
    }
    const QString help = helpText(QString());
    EXPECT_TRUE(help.contains(s("/prozent")));
    EXPECT_TRUE(help.contains(s("/kessel 120")));
}

TEST(RecipePage, ExtraColumnsOnWidePaperOnly) {
    recipepage::Snapshot plain;
    plain.title = s("Roggenbrot");
    plain.ingredients = {{s("Roggenmehl"), s("120.000 kg"), {}}, {s("Wasser"), s("90.000 kg"), {}}};
    plain.total = s("210.000");
    recipepage::Snapshot extended = plain;
    extended.extraHeaders = {s("%"), s("je Kessel")};
    extended.ingredients[0].extra = {s("100.0"), s("60.000 kg")};
    extended.ingredients[1].extra = {s("75.0"), s("45.000 kg")};
    extended.doughYield = recipepage::Snapshot::Ingredient{s("TA"), QString(), {s("175"), QString()}};

    // Collects the non-empty text items in page order.
    const auto texts = [](const printpage::Items& items) {
        QStringList found;
        for (const printpage::Item& item : items)
            if (item.kind == printpage::Item::Kind::Text && !item.text.isEmpty())
                found.append(item.text);
        return found;
    };
    // The receipt roll keeps its page to the pixel.
    const printpage::Paper roll{600, 600, 1889, 80, 7016};
    // Items count as equal only when kind, box and text all match in the same order.
    const auto sameItems = [](const printpage::Items& a, const printpage::Items& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].kind != b[i].kind || a[i].box != b[i].box || a[i].text != b[i].text)
                return false;
        return true;
    };
    // On the roll, the extended snapshot must lay out exactly as the plain one.
    EXPECT_TRUE(
        sameItems(recipepage::layout(extended, roll, QSize()), recipepage::layout(plain, roll, QSize())));

    const printpage::Paper a4{600, 600, 4960, 210, 7016};
    // On A4 the extra headers follow the title, and each row's extra cells follow its weight.
    const printpage::Items page = recipepage::layout(extended, a4, QSize(300, 200));
    EXPECT_EQ(texts(page).mid(0, 10),
              QStringList({s("Roggenbrot"), s("%"), s("je Kessel"), s("Roggenmehl"), s("120.000 kg"),
                           s("100.0"), s("60.000 kg"), s("Wasser"), s("90.000 kg"), s("75.0")}));
    EXPECT_TRUE(texts(page).contains(s("175")));
    // The batch column reaches into the right half: the picture starts below the ingredient rows.
    const printpage::Item picture = page.first();
    ASSERT_EQ(picture.kind, printpage::Item::Kind::Picture);
    int lowest = 0;
    for (const printpage::Item& item : page)
        if (item.kind == printpage::Item::Kind::Text && item.text == s("TA"))
            lowest = item.box.top();
    EXPECT_GT(picture.box.top(), lowest);
    EXPECT_EQ(picture.box.left(), 2480);
}
