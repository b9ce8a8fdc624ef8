#include "platform/Numbers.h"

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace {
bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\v' || u == '\f';
}
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Roughly the power of ten of "[sign]digits[.digits][e[sign]digits]": above 0 for values of 1 and more.
long long magnitude(std::string_view number) {
    std::size_t i = (number.front() == '-' || number.front() == '+') ? 1 : 0;
    while (i < number.size() && number[i] == '0')
        ++i;
    long long whole = 0;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
        ++whole;
    const std::size_t e = number.find_first_of("eE");
    long long exponent = 0;
    if (e != std::string_view::npos)
        std::from_chars(number.data() + e + (number[e + 1] == '+' ? 2 : 1), number.data() + number.size(),
                        exponent);
    return whole + exponent;
}
} // namespace

namespace numbers {

int readWhole(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

double readDecimal(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    // Take only [sign]digits[.digits][e[sign]digits]; from_chars then reads it with "." whatever
    // the locale.
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    for (; i < text.size() && isDigit(text[i]); ++i, digits = true) {
    }
    if (i < text.size() && text[i] == u'.')
        for (++i; i < text.size() && isDigit(text[i]); ++i, digits = true) {
        }
    if (!digits)
        return 0.0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    std::string number; // short numbers stay in the string's own buffer
    for (qsizetype k = text[start] == u'+' ? start + 1 : start; k < i; ++k)
        number.push_back(char(text[k].unicode()));
    const std::string_view view(number);
    double value = 0.0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    Q_UNUSED(end);
    if (error == std::errc::result_out_of_range) {
        // Like atof: too large saturates, too small is zero.
        const bool negative = view.front() == '-';
        value = magnitude(view) > 0
                    ? (negative ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max())
                    : 0.0;
    }
    return value;
}

} // namespace numbers
