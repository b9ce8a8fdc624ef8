/*
 * Reads and writes the pack texts that prices refer to, and turns a pack into kilograms. parsePack
 * splits a text with one regular expression into count, amount, unit word and name. It looks the
 * unit word up in a table of supplier spellings, reads the amount through typedFigure and rounds
 * it to three places, so that packText, through figureText, writes it back in the same form.
 * packKilograms converts a pack to kilograms, using the weight of one litre or one piece for those
 * units. rounded and figureText share one rounding, so a written figure reads back as the same
 * number.
 */
#include "costing/Packs.h"

#include "platform/Csv.h"

#include <QRegularExpression>
#include <cmath>

namespace costing {

namespace {
struct UnitWord {
    const char* word; // case-folded
    Unit unit;
};
// What suppliers write for a unit; "st." and "stk." with or without their dot.
constexpr UnitWord kUnitWords[] = {
    {"kg", Unit::Kilogram},   {"kilo", Unit::Kilogram}, {"kilogramm", Unit::Kilogram},
    {"g", Unit::Gram},        {"gr", Unit::Gram},       {"gramm", Unit::Gram},
    {"l", Unit::Litre},       {"ltr", Unit::Litre},     {"liter", Unit::Litre},
    {"ml", Unit::Millilitre}, {"stück", Unit::Piece},   {"stueck", Unit::Piece},
    {"stk", Unit::Piece},     {"st", Unit::Piece},
};

// Case-folds the word and drops one trailing dot, so "Stk." and "STK" both match "stk". An unknown
// word gives nothing, and parsePack then rejects the whole text.
std::optional<Unit> unitOf(QString word) {
    word = word.toCaseFolded();
    if (word.endsWith(u'.'))
        word.chop(1);
    for (const UnitWord& u : kUnitWords)
        if (word == QString::fromUtf8(u.word))
            return u.unit;
    return std::nullopt;
}
} // namespace

std::optional<double> typedFigure(const QString& text) {
    QString t = text.trimmed();
    // Only a trailing currency is stripped: "1,29 €" becomes "1,29", but "€ 1,29" keeps its sign
    // and fails to read.
    for (const QString& currency : {QStringLiteral("€"), QStringLiteral("EUR")})
        if (t.endsWith(currency, Qt::CaseInsensitive))
            t = t.chopped(currency.size()).trimmed();
    if (t.startsWith(u'-'))
        return std::nullopt;
    // A single mark is the decimal mark, whichever it is; both marks only as "1.234,56".
    const bool comma = t.contains(u',');
    const bool point = t.contains(u'.');
    // With both marks, the later one is the decimal mark: "1.234,56" gives ',' and "1,234.56"
    // gives '.'.
    const QChar mark = comma && point ? (t.lastIndexOf(u',') > t.lastIndexOf(u'.') ? u',' : u'.')
                       : comma        ? u','
                                      : u'.';
    // When only one kind of mark appears, it may occur just once, so "1,2,3" and "1.234.567" give
    // nothing.
    if (comma != point && t.count(mark) > 1)
        return std::nullopt;
    const std::optional<double> value = csv::number(t, mark);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<Pack> parsePack(const QString& text) {
    // [count x] [amount] unit [name]: "10 x 1 l", "25 kg Sack", "kg", "30Stück"
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(?:(\\d+)\\s*[xX×]\\s*)?(\\d+(?:[.,]\\d+)?)?\\s*([^\\d\\s.,]+\\.?)(?:\\s+(.*))?$"));
    // Group 1 is the count before x, X or ×. Group 2 is the amount. Group 3 is a unit word without
    // digits, spaces or marks, plus an optional dot. Group 4 is the name. "Sack" fails in unitOf,
    // and "25" does not match at all.
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<Unit> unit = unitOf(m.captured(3));
    if (!unit)
        return std::nullopt;
    double amount = 1;
    if (m.hasCaptured(2)) {
        const std::optional<double> read = typedFigure(m.captured(2));
        if (!read)
            return std::nullopt;
        amount = *read;
    }
    // The count multiplies the amount: "10 x 1 l" gives 10 litres, and "3 x kg" gives 3 kg.
    if (m.hasCaptured(1))
        amount *= m.captured(1).toDouble();
    // Rounding happens before the range check, so "0,0004 kg" rounds to 0 and is rejected. A NaN
    // also fails !(amount > 0).
    amount = rounded(amount, 3);
    if (!(amount > 0) || amount > kMaxAmount)
        return std::nullopt;
    Pack pack{amount, *unit, m.captured(4).simplified()};
    return pack;
}

QString unitText(Unit unit) {
    switch (unit) {
    case Unit::Kilogram:
        return QStringLiteral("kg");
    case Unit::Gram:
        return QStringLiteral("g");
    case Unit::Litre:
        return QStringLiteral("l");
    case Unit::Millilitre:
        return QStringLiteral("ml");
    case Unit::Piece:
        return QStringLiteral("Stück");
    }
    return {};
}

QString packText(const Pack& pack) {
    QString text = figureText(pack.amount, 3) + u' ' + unitText(pack.unit);
    if (!pack.name.isEmpty())
        text += u' ' + pack.name;
    return text;
}

bool needsUnitWeight(Unit unit) {
    return unit == Unit::Litre || unit == Unit::Millilitre || unit == Unit::Piece;
}

QString unitWeightCaption(Unit unit) {
    if (unit == Unit::Piece)
        return QStringLiteral("kg je Stück");
    if (needsUnitWeight(unit))
        return QStringLiteral("kg je Liter");
    return {};
}

std::optional<double> packKilograms(const Pack& pack, double unitKg) {
    // unitKg must be above 0; 0, a negative value or NaN gives nothing for litres, millilitres and
    // pieces.
    if (needsUnitWeight(pack.unit) && !(unitKg > 0))
        return std::nullopt;
    switch (pack.unit) {
    case Unit::Kilogram:
        return pack.amount;
    case Unit::Gram:
        return pack.amount / 1000.0;
    case Unit::Litre:
    case Unit::Piece:
        return pack.amount * unitKg;
    case Unit::Millilitre:
        // 500 ml at 1.03 kg per litre: 500 / 1000 × 1.03 = 0.515 kg.
        return pack.amount / 1000.0 * unitKg;
    }
    return std::nullopt;
}

double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QString figureText(double value, int decimals) {
    // QString::number with 'f' always writes '.', so 84 gives "84.000" and then "84", and 1.030
    // gives "1.03". A tiny negative value gives "-0.000", then "-0", and then "0".
    QString text = QString::number(rounded(value, decimals), 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

} // namespace costing
