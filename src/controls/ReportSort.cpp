/*
 * Implements the ordering rules for report cells by trying three parsers in turn on both texts;
 * the first one that accepts both decides. Each parser returns an empty optional for text it does
 * not accept, and text that none of them accepts on both sides is compared as plain strings.
 */
#include "controls/ReportSort.h"

#include <QDate>
#include <QLocale>
#include <limits>
#include <optional>

namespace reportsort {
namespace {

std::optional<quint64> hexValue(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    // Accumulates four bits per digit, so "1F" gives 31.
    quint64 value = 0;
    for (QChar c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return std::nullopt;
        // Overlong values saturate like the C library's conversion.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            value = std::numeric_limits<quint64>::max();
        else
            value = (value << 4) | quint64(digit);
    }
    return value;
}

std::optional<double> decimalValue(QString text) {
    if (text.endsWith(u'%'))
        text.chop(1);
    int i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // At least one ASCII digit is required, so "", "-", "." and "%" alone are rejected; the check
    // against 128 keeps out digits of other scripts that isDigit accepts.
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i].isDigit() && text[i].unicode() < 128)
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QDate> dateValue(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QLocale locale;
    // For a short format such as dd.MM.yy this yields dd.MM.yyyy and then d.M.yyyy, and the
    // relaxed form is tried first.
    QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QString fullYear = shortFormat;
    if (!fullYear.contains(QStringLiteral("yyyy")))
        fullYear.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    // Day and month may come without their leading zero ("9.6.2023").
    QString relaxed = fullYear;
    relaxed.replace(QStringLiteral("dd"), QStringLiteral("d"))
        .replace(QStringLiteral("MM"), QStringLiteral("M"));
    for (const QString& format : {relaxed, fullYear, shortFormat, locale.dateFormat(QLocale::LongFormat)}) {
        const QDate date = locale.toDate(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// Needs only operator<, which quint64, double and QDate all provide.
template <typename T> int order(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

int compare(const QString& a, const QString& b) {
    // Plain decimal digit strings are already caught here as hex: "10" (16) sorts after "9".
    if (const auto ha = hexValue(a), hb = hexValue(b); ha && hb)
        return order(*ha, *hb);
    if (const auto da = decimalValue(a), db = decimalValue(b); da && db)
        return order(*da, *db);
    if (const auto ta = dateValue(a), tb = dateValue(b); ta && tb)
        return order(*ta, *tb);
    return a.compare(b, Qt::CaseSensitive);
}

} // namespace reportsort
