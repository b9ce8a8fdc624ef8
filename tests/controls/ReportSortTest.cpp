/*
 * Tests reportsort::compare, which orders two texts by the first reading that fits both of them:
 * whole numbers, hexadecimal, percentages, decimals or dates. Any other pair is compared as text
 * by code unit. Each case is also run with its arguments swapped.
 */
#include "controls/ReportSort.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Reduces any comparison result to -1, 0 or 1, so the tests depend only on its sign.
int sign(int v) { return (v > 0) - (v < 0); }

class ReportSortTest : public ::testing::Test {
protected:
    // Dates are read in the user's locale; pin a German one.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(ReportSortTest, FirstRuleThatFitsBothTextsDecides) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {"9", "10", -1, "digits by value, not as text"},
        {"100", "10", 1, "digits by value"},
        {"10", "10", 0, "equal"},
        {"ff", "10", 1, "hexadecimal 255 > 16"},
        {"A", "b", -1, "hexadecimal digits ignore case"},
        {"1F", "100", -1, "hexadecimal 31 < 256"},
        {"12.5%", "9%", 1, "percentages by value"},
        {"50%", "100%", -1, "percentages by value, not as text"},
        {"10.5", "9.75", 1, "decimal numbers by value"},
        {"-5", "3", -1, "signed decimals"},
        {"12 kg", "9 kg", -1, "units make it text: '1' < '9'"},
        {"10%%", "9%", -1, "two percent signs make it text"},
        {"02.01.2024", "15.12.2023", 1, "dates chronologically"},
        {"9.6.2023", "15.12.2023", -1, "dates without leading zeros"},
        {"", "1", -1, "empty text compares as text"},
        {"Brot", "brot", -1, "text by code unit, upper case first"},
        {"Äpfel", "Zopf", 1, "umlaut after ASCII by code unit"},
        {"ffffffffffffffffff", "ffffffffffffffff", 0, "overlong hexadecimal saturates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(reportsort::compare(a, b)), c.expected);
        // Swapping the arguments must flip the sign, so the order stays consistent for sorting.
        EXPECT_EQ(sign(reportsort::compare(b, a)), -c.expected);
    }
}

} // namespace
