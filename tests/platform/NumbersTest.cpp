#include "platform/Numbers.h"

#include <QString>
#include <gtest/gtest.h>
#include <limits>

struct WholeCase {
    const char* text;
    int expected;
};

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
