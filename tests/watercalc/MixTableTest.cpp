/*
 * Tests the MixTable model behind the mixing calculator, with no dialog. It reads a kneading-time
 * correction from text. It also checks the row layout: a room row, one row per ingredient, one
 * empty row and a target row, each with a shade. Water rows are found by name, and a division by
 * zero leaves a cell empty instead of showing a number.
 */
#include "watercalc/MixTable.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using watercalc::MixTable;
using watercalc::Shade;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(MixTable, KneadingCorrectionIsHalfTheSlowPlusTheFastTime) {
    // "a x b" gives a ÷ 2 + b: 3x7 = 1.5 + 7 = 8.5. Without a lowercase x the correction is 0, and
    // blanks are allowed. "2,5x1" reads only the 2: 2 ÷ 2 + 1 = 2.
    const std::pair<const char*, double> cases[] = {
        {"3x7", 8.5}, {"10x5", 10.0}, {"10", 0.0}, {"", 0.0},
        {"3X7", 0.0}, {" 4x 6", 8.0}, {"x7", 7.0}, {"2,5x1", 2.0},
    };
    for (const auto& [text, correction] : cases)
        EXPECT_DOUBLE_EQ(watercalc::kneadingCorrection(s(text)), correction) << text;
}

TEST(MixTable, RowsAreRoomIngredientsOneEmptyRowAndTarget) {
    // Six rows: room, three ingredients, the empty row (4) and the target (5). The room row shows
    // " " as its weight. The empty row can't be edited, and the salt row, with no weight, isn't
    // weighed.
    const MixTable table({{s("Mehl"), s("10.000 kg")}, {s("Wasser"), s("6.000 kg")}, {s("Salz"), QString()}});
    ASSERT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.row(0).name, s("Raum Temperatur"));
    EXPECT_EQ(table.row(0).weight, s(" "));
    EXPECT_EQ(table.row(5).name, s("Ziel Temperatur"));
    const Shade shades[] = {Shade::Grey, Shade::White, Shade::Grey, Shade::White, Shade::Grey, Shade::Peach};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(table.row(row).shade, shades[row]) << row;
    EXPECT_TRUE(table.canEdit(0));
    EXPECT_FALSE(table.canEdit(4));
    EXPECT_TRUE(table.isWeighed(1));
    EXPECT_FALSE(table.isWeighed(3)); // no weight in kg
    EXPECT_TRUE(table.isWaterRow(2));

    // With no ingredients there are still the room row, the empty row and the target row.
    const MixTable empty({});
    EXPECT_EQ(empty.rowCount(), 3);
    EXPECT_EQ(empty.row(1).shade, Shade::White);
}

TEST(MixTable, WaterRowsAreFoundByTheirNameAsWritten) {
    const MixTable table({{s("Wasser kalt"), s("1.000 kg")},
                          {s("H2O"), s("1.000 kg")},
                          {s("h2o kalt"), s("1.000 kg")},
                          {s("H2o"), s("1.000 kg")},
                          {s("Eiswasser"), s("1.000 kg")},
                          {s("Wasser"), s("-")}});
    // A name counts as water when written as Wasser or H2O in any case, but not "Eiswasser". A
    // water row whose weight is "-" doesn't count either.
    const bool water[] = {true, true, true, true, false, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table.isWaterRow(i + 1), water[i]) << i;
}

TEST(MixTable, DivisionsByZeroShowNoNumber) {
    // No weighed row: no dough temperature.
    MixTable noWeights({{s("Mehl"), QString()}});
    noWeights.temperatureTyped(0, s("20"));
    EXPECT_EQ(noWeights.row(noWeights.targetRow()).temperature, QString());

    // Every row has a temperature: no water temperature, and no row turns green.
    MixTable allKnown({{s("Mehl"), s("10.000 kg")}, {s("Wasser"), s("6.000 kg")}});
    allKnown.temperatureTyped(1, s("20"));
    allKnown.temperatureTyped(2, s("10"));
    allKnown.temperatureTyped(allKnown.targetRow(), s("26"));
    for (int row = 1; row < allKnown.targetRow(); ++row)
        EXPECT_NE(allKnown.row(row).shade, Shade::Computed);
    // With every temperature known, the typed water temperature stays as it is and nothing is
    // computed over it.
    EXPECT_EQ(allKnown.row(2).temperature, s("10"));

    // A water row of 0 kg has no temperature to give.
    MixTable noWater({{s("Mehl"), s("10.000 kg")}, {s("Wasser"), s("0.000 kg")}});
    noWater.temperatureTyped(1, s("20"));
    noWater.temperatureTyped(noWater.targetRow(), s("26"));
    EXPECT_EQ(noWater.row(2).temperature, QString());
}
