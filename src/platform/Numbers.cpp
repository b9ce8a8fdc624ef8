/*
 * Parses whole and decimal numbers from UTF-16 or byte text with one template per reader, mapping
 * each element through unit so both view types share the code. It also writes whole and
 * fixed-point numbers into a stack buffer without locale formatting. readNumberOf takes a fast
 * exact path for short plain decimals and hands the rest to std::from_chars, using magnitude to
 * saturate results out of range.
 */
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
    // Leading zeros are skipped so only significant whole digits count: "0.5e3" gives 0 + 3 = 3,
    // "123" gives 3, "1e-400" gives 1 - 400 = -399.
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
QChar unit(QChar c) { return c; }
// Bytes of ASCII text; any other byte is no blank, sign or digit.
QChar unit(char c) { return QChar(char16_t(static_cast<unsigned char>(c) < 0x80 ? c : 0x80)); }

template <typename View> int readWholeOf(View text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(unit(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (unit(text[i]) == u'+' || unit(text[i]) == u'-'))
        negative = unit(text[i++]) == u'-';
    long long value = 0;
    // Clamping at INT_MAX + 1 keeps the sum from overflowing and lets "-2147483648" give INT_MIN
    // exactly, while "99999999999" gives INT_MAX.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && isDigit(unit(text[i])); ++i) {
        value = value * 10 + (unit(text[i]).unicode() - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

template <typename View> std::optional<double> readNumberOf(View text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(unit(text[i])))
        ++i;
    // Take only [sign]digits[.digits][e[sign]digits]; from_chars then reads it with "." whatever
    // the locale.
    const qsizetype start = i;
    const bool negative = i < text.size() && unit(text[i]) == u'-';
    if (i < text.size() && (unit(text[i]) == u'+' || unit(text[i]) == u'-'))
        ++i;
    // The digits as a whole number too, for the short decimals that nearly every text holds.
    quint64 mantissa = 0;
    int digitCount = 0;
    int decimals = 0;
    // mantissa can wrap past 19 digits, but it is used only when digitCount is at most 15.
    for (; i < text.size() && isDigit(unit(text[i])); ++i, ++digitCount)
        mantissa = mantissa * 10 + quint64(unit(text[i]).unicode() - '0');
    if (i < text.size() && unit(text[i]) == u'.')
        for (++i; i < text.size() && isDigit(unit(text[i])); ++i, ++digitCount, ++decimals)
            mantissa = mantissa * 10 + quint64(unit(text[i]).unicode() - '0');
    // A lone sign or point, as in "-.", is no number.
    if (digitCount == 0)
        return std::nullopt;
    bool exponent = false;
    // An e counts only when digits follow it, so "3e" and "3e+" read as 3 with the e left unread.
    if (i < text.size() && (unit(text[i]) == u'e' || unit(text[i]) == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (unit(text[j]) == u'+' || unit(text[j]) == u'-'))
            ++j;
        if (j < text.size() && isDigit(unit(text[j]))) {
            while (j < text.size() && isDigit(unit(text[j])))
                ++j;
            i = j;
            exponent = true;
        }
    }
    // Up to 15 digits both the whole number and the power of ten are exact doubles, and one
    // division rounds as from_chars does.
    if (!exponent && digitCount <= 15) {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // "12.345" gives mantissa 12345 and decimals 3, so 12345 / 1e3.
        const double value = double(mantissa) / kPowers[decimals];
        return negative ? -value : value;
    }
    std::string number; // short numbers stay in the string's own buffer
    // from_chars rejects a leading plus, so copying starts after it; every copied unit was checked
    // above to be ASCII.
    for (qsizetype k = unit(text[start]) == u'+' ? start + 1 : start; k < i; ++k)
        number.push_back(char(unit(text[k]).unicode()));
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
} // namespace

namespace numbers {

int readWhole(QStringView text) { return readWholeOf(text); }

char* writeDecimal(char* end, quint64 magnitude, int decimals) {
    char* at = end;
    // Digits are written backwards, and the loop runs at least decimals + 1 times, so small values
    // get leading zeros: 5 with 3 decimals gives "0.005".
    for (int digit = 0; digit <= decimals || magnitude > 0; ++digit) {
        if (digit == decimals && decimals > 0)
            *--at = '.';
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    return at;
}

QString decimalText(qint64 value, int decimals) {
    char text[32];
    // 0 - quint64(value) takes the magnitude in unsigned arithmetic, which also holds the lowest
    // qint64 negated.
    char* at = writeDecimal(text + sizeof text, value < 0 ? 0 - quint64(value) : quint64(value), decimals);
    if (value < 0)
        *--at = '-';
    return QString::fromLatin1(at, text + sizeof text - at);
}

QString wholeText(qint64 value) { return decimalText(value, 0); }

int readWhole(QByteArrayView text) { return readWholeOf(text); }

double readDecimal(QStringView text) { return readNumber(text).value_or(0.0); }

std::optional<double> readNumber(QStringView text) { return readNumberOf(text); }

std::optional<double> readNumber(QByteArrayView text) { return readNumberOf(text); }

} // namespace numbers
