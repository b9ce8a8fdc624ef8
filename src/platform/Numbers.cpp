#include "platform/Numbers.h"

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\v' || u == '\f';
}
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Roughly the power of ten of "[sign]digits[.digits][e[sign]digits]": above 0 for values of 1 and more.
long long magnitude(const QByteArray& number) {
    qsizetype i = (number.startsWith('-') || number.startsWith('+')) ? 1 : 0;
    while (i < number.size() && number[i] == '0')
        ++i;
    long long whole = 0;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
        ++whole;
    const qsizetype e = number.indexOf('e');
    const long long exponent = e < 0 ? 0 : std::strtoll(number.constData() + e + 1, nullptr, 10);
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
    // Take only [sign]digits[.digits][e[sign]digits]; strtod then reads it in the C locale.
    QByteArray number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        number.append(char(text[i++].unicode()));
    bool digits = false;
    for (; i < text.size() && isDigit(text[i]); ++i, digits = true)
        number.append(char(text[i].unicode()));
    if (i < text.size() && text[i] == u'.') {
        number.append('.');
        for (++i; i < text.size() && isDigit(text[i]); ++i, digits = true)
            number.append(char(text[i].unicode()));
    }
    if (!digits)
        return 0.0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            exponent.append(char(text[j++].unicode()));
        if (j < text.size() && isDigit(text[j])) {
            for (; j < text.size() && isDigit(text[j]); ++j)
                exponent.append(char(text[j].unicode()));
            number.append(exponent);
        }
    }
    // from_chars reads with "." whatever the locale; out of range it leaves the value alone.
    double value = 0.0;
    const char* first = number.constData() + (number.startsWith('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(first, number.constData() + number.size(), value);
    Q_UNUSED(end);
    if (error == std::errc::result_out_of_range) {
        // Like atof: too large saturates, too small is zero.
        const bool negative = number.startsWith('-');
        value = magnitude(number) > 0
                    ? (negative ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max())
                    : 0.0;
    }
    return std::isfinite(value)
               ? value
               : (value > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest());
}

} // namespace numbers
