/*
 * Covers the arithmetic behind the scaled recipe view, with no window. It tests weights, totals
 * and piece counts from parsed ingredient lines and weighings, the forms the amount field accepts,
 * and going back from piece counts to an amount. It also covers the notes calculator that turns
 * "line#grams" into kilograms, the plus/minus reader and the five-slot memory of recent amounts.
 * Number formatting is compared with printf over fixed, halfway and random values. The notes
 * calculator is compared with a pattern-replacing version over random notes.
 */
#include "view/Scaling.h"
#include "platform/Numbers.h"
#include "view/RecentAmounts.h"

#include "recipes/RecipeFile.h"

#include <gtest/gtest.h>
#include <random>

using namespace scaling;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Parses each line with the recipe file's own parser, so the tests see the same Rezeptur values a
// recipe file gives.
std::vector<Rezeptur> ingredients(std::initializer_list<const char*> lines) {
    std::vector<Rezeptur> list;
    for (const char* line : lines)
        list.push_back(recipefile::parseIngredientLine(s(line)));
    return list;
}
} // namespace

TEST(Scaling, WeightsTotalsAndPieceCounts) {
    const auto lines = ingredients({"Mehl#10000", "Teig", "Wasser#2500", ""});
    const std::vector<RezeptEinwage> weighings = {
        {s("Brötchen"), 60, 2}, {s("Semmel"), 60, 0}, {s("Nichts"), 0, 0}};
    // The last argument scales the weights: 10 + 2.5 = 12.5 kg. "Teig" with no '#' and the empty
    // line give empty cells.
    const Scaled one = scale(lines, weighings, 1.5f, 1.0f);
    EXPECT_FLOAT_EQ(one.totalKg, 12.5f);
    EXPECT_EQ(one.weightCells, QStringList({s("10.000 kg"), QString(), s("2.500 kg"), QString()}));
    // The third weighing value is a percentage added to the piece weight; 0 takes the general 1.5
    // %. So 60 g + 2 % = 61.2 g and 60 g + 1.5 % = 60.9 g. The total here is 12.5 × 12 ÷ 12.5 = 12
    // kg.
    const Scaled twelve = scale(lines, weighings, 1.5f, 12.0f / 12.5f);
    EXPECT_EQ(twelve.pieceCells[0], s("196.1")); // 12 ÷ 0.0612
    EXPECT_EQ(twelve.pieceCells[1], s("197.0")); // 12 ÷ 0.0609, general tolerance
    EXPECT_EQ(twelve.pieceCells[2], QString());  // no weight, no count
}

// The figures are written without printf; they must read exactly as printf's, halfway cases,
// negative zero and the float's full range included.
TEST(Scaling, FiguresReadAsPrintfWritesThem) {
    std::vector<float> values{0.0f,    -0.0f,   0.0005f, -0.0005f, 0.0625f, 0.125f, 0.25f, -0.25f, 0.75f,
                              1.0625f, 2.4375f, 1e9f,    -3.4e38f, 3.4e38f, 0.05f,  0.15f, 12.345f};
    // A fixed seed makes the random values the same on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> amounts(-5000.0f, 5000.0f);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(amounts(random));
        values.push_back(float(i - 10000) / 16.0f); // every exact thousandths halfway case nearby
    }
    for (const float v : values) {
        ASSERT_EQ(kgText(v), QString::asprintf("%.3f kg", double(v))) << v;
        ASSERT_EQ(amountFieldText(v), QString::asprintf("%.3f", double(v))) << v;
    }
    const std::vector<RezeptEinwage> pieces{{s("Stück"), 1000, 0}};
    for (const float v : values) {
        // One kilogram of flour times v gives a total of v kg. With 1000 g pieces and no
        // percentage added, the piece count equals the total, so it must read like printf's "%.1f"
        // of it. Non-finite totals are skipped.
        const Scaled scaled = scale(ingredients({"Mehl#1000"}), pieces, 0.0f, v);
        if (std::isfinite(scaled.totalKg))
            ASSERT_EQ(scaled.pieceCells[0], QString::asprintf("%.1f", double(scaled.totalKg))) << v;
    }
}

TEST(Scaling, AmountForms) {
    const auto lines = ingredients({"Mehl#10000", "Wasser#2500", "Salz#0"});
    struct Case {
        const char* typed;
        AmountRequest::Kind kind;
        float factor;
    };
    using K = AmountRequest::Kind;
    const Case cases[] = {
        {"25", K::Scale, 2.0f},
        {"x2", K::Scale, 2.0f},
        {"X3", K::Scale, 3.0f},
        {"15-5", K::Scale, 0.8f},
        {"2:0,5", K::Scale, 0.2f},
        {"2:0.5", K::Scale, 0.2f},
        {":", K::CountRows, 1.0f},
        {"12,5", K::Scale, 1.0f},
        {"5-15", K::Nothing, 0},
        {"9:1", K::Nothing, 0},
        {"3:1", K::Nothing, 0},
        {"2:0", K::Nothing, 0},
        {"0:1", K::Nothing, 0},
        {"", K::Scale, 0.0f},
        {"abc", K::Scale, 0.0f},
        // Amounts beyond a billion kilograms are refused, never shown as "inf" or 0.
        {"x1e30", K::Nothing, 0},
        {"x1e8", K::Nothing, 0},
        {"1e999", K::Nothing, 0},
        {"x-1e999", K::Nothing, 0},
        {"2:1e999", K::Nothing, 0},
        {"1e999-1", K::Nothing, 0},
    };
    for (const Case& c : cases) {
        const AmountRequest request = parseAmount(s(c.typed), lines, 12.5f);
        EXPECT_EQ(request.kind, c.kind) << c.typed;
        if (c.kind == K::Scale) {
            EXPECT_NEAR(request.factor, c.factor, 1e-6) << c.typed;
        }
    }
    // A recipe without weight cannot be scaled by a kilogram figure.
    EXPECT_EQ(parseAmount(s("25"), lines, 0.0f).kind, K::Nothing);
    EXPECT_EQ(parseAmount(s("x2"), lines, 0.0f).kind, K::Scale);
}

TEST(Scaling, AmountFromPieces) {
    const std::vector<RezeptEinwage> weighings = {{s("Brötchen"), 60, 2}, {s("Zopf"), 500, 0}};
    EXPECT_EQ(QString::asprintf(
                  "%.3f", amountFromPieces(weighings, {s("100"), QString()}, {s("60"), s("500")}, 1.5f)),
              s("6.120"));
    // 10 × 61.2 g = 0.612 kg, plus 2 × 500 g × 1.015 (the general 1.5 %) = 1.015 kg.
    EXPECT_NEAR(amountFromPieces(weighings, {s("10"), s("2")}, {s("60"), s("500")}, 1.5f), 0.612f + 1.015f,
                1e-5);
}

TEST(Notes, CalculatorReplacesLineTimesMultiplier) {
    const QStringList pieces = {s("40"), QString(), s("50")};
    struct Case {
        const char* notes;
        const char* shown;
    };
    const Case cases[] = {
        {"1#25", "1.000"},
        {"Mohn: 3#12 kg", "Mohn: 0.600 kg"},
        {"x#5", "x_ERROR_5"},
        {"#5 vorne", "_ERROR_5 vorne"},
        {"1#2.5 und 3#12", "1_ERROR_2.5 und 0.600"},
        {"1#025", "1_ERROR_025"},
        {"1# 25", "1_ERROR_ 25"},
        {"3#12 3#12", "0.600 0.600"},
        {"9#10", "0.000"},
        {"1#03 dann 1#3", "1_ERROR_03 dann 0.120"},
        {"ohne", "ohne"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calculateNotes(s(c.notes), pieces), s(c.shown)) << c.notes;
}

namespace {
// The notes calculator as it first was: a pattern replaced all over the text per "#".
QString notesByReplacing(const QString& notes, const QStringList& pieceTexts) {
    // Each pass takes the first '#' and reads the multiplier after it. It then walks back over
    // ASCII digits to find the line number and rebuilds the pattern "line#multiplier". A "0#"
    // pattern marks that '#' as an error. Otherwise every occurrence of the pattern is replaced.
    // If no '#' went away, the text didn't match the rebuilt pattern (for example "1#025" rebuilds
    // as "1#25"), and that '#' is marked as an error. Each pass removes at least one '#', so the
    // loop ends.
    QString text = notes;
    qsizetype hash;
    while ((hash = text.indexOf(u'#')) >= 0) {
        const float multiplier = float(numbers::readDecimal(QStringView(text).mid(hash + 1)));
        qsizetype digitsStart = hash;
        while (digitsStart > 0 && text[digitsStart - 1].isDigit() && text[digitsStart - 1].unicode() < 128)
            --digitsStart;
        const int line =
            hash == 0 ? -1 : numbers::readWhole(QStringView(text).mid(digitsStart, hash - digitsStart));
        const QString pattern = QString::asprintf("%d#%.0f", line, double(multiplier));
        if (pattern.startsWith(QStringLiteral("0#"))) {
            text.replace(hash, 1, QStringLiteral("_ERROR_"));
            continue;
        }
        // value() gives an empty string for a line past the list, so such a line counts as 0
        // pieces.
        const float pieces = float(numbers::readDecimal(pieceTexts.value(line - 1)));
        const qsizetype before = text.count(u'#');
        text.replace(pattern, QString::asprintf("%.3f", double(pieces * multiplier / 1000.0f)));
        if (text.count(u'#') == before)
            text.replace(hash, 1, QStringLiteral("_ERROR_"));
    }
    return text;
}
} // namespace

TEST(Notes, OnePassGivesWhatReplacingGaveOnNotesAsTyped) {
    // Notes as bakers write them: single-digit lines, words in between; multipliers none of
    // which reads as the start of another (the old way put "2#0" of "2#x" into "2#025").
    const QStringList pieces = {s("40"), QString(), s("50"), s("12.5"), s("7")};
    const char* words[] = {" Mohn ", " kg Sesam: ", ", ", " je Blech\r\n", "Teig "};
    const char* multipliers[] = {"5", "12", "40", "2.5", " 7", "x", "", "-3"};
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        QString notes;
        const int tokens = int(random() % 8);
        for (int t = 0; t < tokens; ++t) {
            notes += s(words[random() % std::size(words)]);
            notes += QString::number(random() % 7) + u'#' + s(multipliers[random() % std::size(multipliers)]);
        }
        notes += s(words[random() % std::size(words)]);
        ASSERT_EQ(calculateNotes(notes, pieces).toStdString(), notesByReplacing(notes, pieces).toStdString())
            << notes.toStdString();
    }
}

TEST(Notes, FiguresHalfwayRoundAwayFromZeroAndZeroHasNoSign) {
    // 62.5 × 1 g = 0.0625 kg exactly, 187.5 × 1 g = 0.1875 kg; no pieces times −3 g is no "-0.000".
    EXPECT_EQ(calculateNotes(s("1#1 2#1 3#-3"), {s("62.5"), s("187.5")}), s("0.063 0.188 0.000"));
    // A negative figure rounds its halfway case away from zero too: −0.0625 becomes −0.063.
    EXPECT_EQ(calculateNotes(s("1#-1"), {s("62.5")}), s("-0.063"));
}

TEST(Notes, ALineNumberIsNotTakenFromInsideAnother) {
    // Replacing "1#2" everywhere once turned "11#2" into "1" and line 1's figure.
    EXPECT_EQ(
        calculateNotes(s("1#2 und 11#2"), {s("1000"), QString(), QString(), QString(), QString(), QString(),
                                           QString(), QString(), QString(), QString(), s("500")}),
        s("2.000 und 1.000"));
}

TEST(PlusMinus, Expressions) {
    const std::pair<const char*, int> cases[] = {{"12+8-5", 15}, {"10-2,5", 8}, {"-5+3", 8}, {"3+2", 5},
                                                 {"", 0},        {"abc", 0},    {"5+-3", 2}, {"7--", 7}};
    // The results are whole numbers, and empty or non-numeric input gives 0.
    for (const auto& [expression, result] : cases)
        EXPECT_EQ(plusMinus(s(expression)), result) << expression;
}

TEST(RecentAmounts, FiveSlotsThenReplacementFromSlotZero) {
    RecentAmounts memory;
    for (int i = 1; i <= 5; ++i)
        memory.remember(s("R%1").arg(i), {s("%1").arg(i), QString()}, s("%1.000").arg(i));
    EXPECT_EQ(memory.slots()[1].piecesText, s("R2#2# "));
    // Remembering a name already held updates its slot in place, and the replacement index stays
    // at 0.
    memory.remember(s("R3"), {s("30")}, s("3.5"));
    EXPECT_EQ(memory.slots()[2].piecesText, s("R3#30"));
    EXPECT_EQ(memory.replacementIndex(), 0);
    // A new name takes the slot at the replacement index, which then moves on to 1. The evicted R1
    // can no longer be recalled.
    memory.remember(s("R6"), {}, s("6.000"));
    EXPECT_EQ(memory.slots()[0].piecesText, s("R6"));
    EXPECT_EQ(memory.replacementIndex(), 1);
    EXPECT_FALSE(memory.recall(s("R1")));
    const auto r2 = memory.recall(s("R2"));
    ASSERT_TRUE(r2);
    // Recall gives the pieces back as stored, the blank included, together with the amount text.
    EXPECT_EQ(r2->first, QStringList({s("2"), s(" ")}));
    EXPECT_EQ(r2->second, s("2.000"));
}
