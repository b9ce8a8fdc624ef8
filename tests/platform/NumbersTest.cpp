/*
 * Tests numbers, which reads whole and decimal numbers from the start of a text and writes whole
 * numbers. readWhole and readDecimal stop at the first character that does not fit and give 0 when
 * no digits come first. readNumber must produce the same doubles as std::from_chars, down to the
 * bit. wholeText must match QString::number.
 */
#include "platform/Numbers.h"

#include <QString>
#include <bit>
#include <charconv>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

struct WholeCase {
    const char* text;
    int expected;
};

// Leading blanks and tabs are skipped and a sign must be followed directly by a digit, so "- 5"
// gives 0. Reading stops at the first non-digit, so "1,5" gives 1. A value outside int's range
// saturates: "99999999999" gives 2147483647.
TEST(Numbers, WholeNumbersReadLikeTheCLibrary) {
    const WholeCase cases[] = {
        {"500", 500},
        {"  42", 42},
        {"\t-7", -7},
        {"+12", 12},
        {"1,5", 1},
        {"500g", 500},
        {"g500", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"007", 7},
        {"12 34", 12},
        {"-500", -500},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::readWhole(QString::fromUtf8(c.text)), c.expected) << c.text;
}

struct DecimalCase {
    const char* text;
    double expected;
};

// Only '.' is a decimal point, so "1,5" stops at the comma and gives 1.0. An exponent with no
// digits is ignored, so "2e" gives 2. Overflow clamps to the largest finite double rather than
// infinity, and underflow gives 0.
TEST(Numbers, DecimalNumbersUseAPointWhateverTheLocale) {
    const DecimalCase cases[] = {
        {"1.5", 1.5},
        {"1,5", 1.0},
        {" 2.25kg", 2.25},
        {"-0.5", -0.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"", 0.0},
        {"abc", 0.0},
        {".", 0.0},
        {"1e3", 1000.0},
        {"2e", 2.0},
        {"+3", 3.0},
        {"1e999", std::numeric_limits<double>::max()},
        {"-1e999", std::numeric_limits<double>::lowest()},
        {"1e-999", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(numbers::readDecimal(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Short decimals are read without from_chars; they must come out bit for bit as it reads them.
TEST(Numbers, ShortDecimalsReadExactlyAsFromChars) {
    // The fixed seed makes the 20000 random texts the same on every run.
    std::mt19937_64 random(11);
    std::vector<std::string> texts{"0",
                                   "-0",
                                   "-0.0",
                                   "0.1",
                                   "0.3",
                                   "9007199254740993",
                                   "123456789012345",
                                   "1234567890123456",
                                   "0.000000000000001",
                                   "999999999999999.9",
                                   "-18.0",
                                   "4.35",
                                   "2.675",
                                   "1.005"};
    for (int i = 0; i < 20000; ++i) {
        // Each random text has 1 to 17 digits.
        const int digits = 1 + int(random() % 17);
        std::string text = random() % 2 ? "-" : "";
        // point runs from 0 to digits. The point is placed only when 0 < d == point, so point 0 or
        // point == digits gives a whole number; for example, digits 3 with point 1 gives "d.dd".
        const int point = int(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += '.';
            text += char('0' + random() % 10);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        double expected = 0;
        // from_chars is the reference. Every text built here is a form it parses, so expected
        // always receives a value.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const std::optional<double> read = numbers::readNumber(QString::fromStdString(text));
        ASSERT_TRUE(read) << text;
        // Comparing bit patterns catches a sign difference on zero ("-0") and a last-bit rounding
        // difference, both of which EXPECT_DOUBLE_EQ would let pass.
        EXPECT_EQ(std::bit_cast<quint64>(*read), std::bit_cast<quint64>(expected)) << text;
        // The QByteArrayView overload of readNumber must give the same bits as the QString
        // overload.
        const std::optional<double> bytes =
            numbers::readNumber(QByteArrayView(text.data(), qsizetype(text.size())));
        ASSERT_TRUE(bytes) << text;
        EXPECT_EQ(std::bit_cast<quint64>(*bytes), std::bit_cast<quint64>(expected)) << text;
    }
}

TEST(Numbers, WholeTextsReadAsQtWritesThem) {
    // The values include both qint64 extremes; the minimum's magnitude has no positive qint64
    // counterpart.
    for (const qint64 v : {qint64(0), qint64(7), qint64(-7), qint64(10), qint64(-1000), qint64(123456789),
                           std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(numbers::wholeText(v), QString::number(v)) << v;
}
