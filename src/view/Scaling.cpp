#include "view/Scaling.h"

#include "platform/Numbers.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace scaling {

namespace {
// A number in ASCII as printf's "%d" or "%.Nf" writes it, without an allocation: the notes of a
// shared recipe hold thousands of calculations, and each keystroke works them all out again.
struct Ascii {
    char text[64];
    int size = 0;

    bool endOf(QStringView view) const {
        if (view.size() < size)
            return false;
        return startOf(view.mid(view.size() - size));
    }
    bool startOf(QStringView view) const {
        if (view.size() < size)
            return false;
        for (int i = 0; i < size; ++i)
            if (view[i] != QLatin1Char(text[i]))
                return false;
        return true;
    }
    QLatin1StringView view() const { return QLatin1StringView(text, size); }
    QString string() const { return QString::fromLatin1(text, size); }
};

Ascii whole(int value) {
    Ascii a;
    a.size = int(std::to_chars(a.text, a.text + sizeof a.text, value).ptr - a.text);
    return a;
}

// As QString::number(value, 'f', decimals) and QString::asprintf("%.Nf") write it, for 0, 1 or 3
// decimals: a value exactly halfway rounds away from zero, and zero has no sign. Floats fit in the
// buffer; anything larger gives no figure.
Ascii fixed(double value, int decimals) {
    Q_ASSERT(decimals == 0 || decimals == 1 || decimals == 3);
    // A float times 1, 10 or 1000 is exact in a double, so llround (halfway away from zero) rounds
    // the exact value; the digits then need no conversion of a double.
    if (double(float(value)) == value && std::fabs(value) < 1e12) {
        const quint64 scaled = quint64(std::llround(std::fabs(value) * (decimals == 0   ? 1.0
                                                                        : decimals == 1 ? 10.0
                                                                                        : 1000.0)));
        char digits[32];
        char* at = numbers::writeDecimal(digits + sizeof digits, scaled, decimals);
        if (value < 0)
            *--at = '-';
        Ascii a;
        a.size = int(digits + sizeof digits - at);
        std::memcpy(a.text, at, std::size_t(a.size));
        return a;
    }
    // Halfway between two figures exactly: 2 × value odd for whole numbers, 4 × value odd for tenths,
    // 16 × value odd for thousandths (the only such binary fractions). The next double away from zero
    // rounds the same way.
    const double halves = value * (decimals == 0 ? 2.0 : decimals == 1 ? 4.0 : 16.0);
    if (std::isfinite(halves) && halves == std::trunc(halves) && std::fmod(std::fabs(halves), 2.0) == 1.0)
        value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    if (value == 0)
        value = 0.0;
    Ascii a;
    const auto result =
        std::to_chars(a.text, a.text + sizeof a.text, value, std::chars_format::fixed, decimals);
    a.size = result.ec == std::errc() ? int(result.ptr - a.text) : 0;
    return a;
}
} // namespace

// Written without printf: a production plan writes thousands of them.
QString kgText(float kilograms) {
    const Ascii figure = fixed(double(kilograms), 3);
    QString text(figure.size + 3, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < figure.size; ++i)
        out[i] = QLatin1Char(figure.text[i]);
    out[figure.size] = u' ';
    out[figure.size + 1] = u'k';
    out[figure.size + 2] = u'g';
    return text;
}

float pieceWeight(const RezeptEinwage& weighing, float unitGrams, float generalTolerance) {
    const float allowance = weighing.tolerancePercent != 0
                                ? float(weighing.tolerancePercent) * unitGrams / 100.0f
                                : generalTolerance / 100.0f * unitGrams;
    return unitGrams + allowance;
}

namespace {
float scaledKg(const Rezeptur& line, float factor) { return float(line.grams) * factor / 1000.0f; }
} // namespace

float scaledTotalKg(const std::vector<Rezeptur>& ingredients, float factor) {
    float total = 0.0f;
    for (const Rezeptur& line : ingredients)
        if (!line.weightText.isEmpty())
            total += scaledKg(line, factor);
    return total;
}

Scaled scale(const std::vector<Rezeptur>& ingredients, const std::vector<RezeptEinwage>& weighings,
             float generalTolerance, float factor) {
    Scaled result;
    result.kilograms.reserve(ingredients.size());
    result.weightCells.reserve(qsizetype(ingredients.size()));
    result.pieceCells.reserve(qsizetype(weighings.size()));
    for (const Rezeptur& line : ingredients) {
        if (line.weightText.isEmpty()) {
            result.weightCells.append(QString());
            result.kilograms.push_back(0.0f);
            continue;
        }
        const float kilograms = scaledKg(line, factor);
        result.weightCells.append(kgText(kilograms));
        result.kilograms.push_back(kilograms);
        result.totalKg += kilograms;
    }
    for (const RezeptEinwage& weighing : weighings) {
        const float piece = pieceWeight(weighing, float(weighing.grams), generalTolerance) / 1000.0f;
        const float pieces = result.totalKg / piece;
        // A weightless piece yields no count rather than "inf" or "nan".
        result.pieceCells.append(std::isfinite(pieces) ? fixed(double(pieces), 1).string() : QString());
    }
    return result;
}

QString normaliseAmount(const QString& typed) {
    QString text = foldAsciiUpper(typed);
    text.replace(u',', u'.');
    return text;
}

AmountRequest parseAmount(const QString& typed, const std::vector<Rezeptur>& ingredients, float baseTotal) {
    const QString text = normaliseAmount(typed);
    // No dough weighs a billion kilograms; beyond that figures lose their digits and then turn
    // infinite, on screen and on paper.
    double grams = 0.0;
    for (const Rezeptur& line : ingredients)
        grams += std::fabs(double(line.grams));
    const auto scaleBy = [grams](float factor) {
        const bool fits = std::isfinite(factor) && grams * std::fabs(double(factor)) / 1000.0 < kMaxAmountKg;
        return fits ? AmountRequest{AmountRequest::Kind::Scale, factor} : AmountRequest{};
    };
    if (text.startsWith(u'X'))
        return scaleBy(float(numbers::readDecimal(QStringView(text).mid(1))));
    if (text.startsWith(u':'))
        return {AmountRequest::Kind::CountRows, 1.0f};
    if (const qsizetype colon = text.indexOf(u':'); colon >= 0) {
        const int line = numbers::readWhole(QStringView(text).left(colon));
        const float kilograms = float(numbers::readDecimal(QStringView(text).mid(colon + 1)));
        if (kilograms == 0.0f || line < 1 || line > int(ingredients.size()))
            return {};
        const float lineKg = float(ingredients[std::size_t(line - 1)].grams) / 1000.0f;
        return lineKg == 0.0f ? AmountRequest{} : scaleBy(kilograms / lineKg);
    }
    if (const qsizetype minus = text.indexOf(u'-'); minus >= 0) {
        const float a = float(numbers::readDecimal(QStringView(text).left(minus)));
        const float b = float(numbers::readDecimal(QStringView(text).mid(minus + 1)));
        if (b > a || baseTotal == 0.0f)
            return {};
        return scaleBy((a - b) / baseTotal);
    }
    if (baseTotal == 0.0f)
        return {};
    return scaleBy(float(numbers::readDecimal(text)) / baseTotal);
}

float amountFromPieces(const std::vector<RezeptEinwage>& weighings, const QStringList& pieceTexts,
                       const QStringList& unitTexts, float generalTolerance) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < weighings.size(); ++i) {
        const float pieces = float(numbers::readDecimal(pieceTexts.value(qsizetype(i))));
        const float unit = float(numbers::readDecimal(unitTexts.value(qsizetype(i))));
        sum += pieces * pieceWeight(weighings[i], unit, generalTolerance) / 1000.0f;
    }
    return sum;
}

WeighingRows weighingRows(const QStringList& weighingLines) {
    WeighingRows rows;
    rows.weighings.reserve(std::size_t(weighingLines.size()));
    for (const QString& line : weighingLines) {
        QString unit;
        const std::optional<RezeptEinwage> weighing = recipefile::parseWeighingLine(line, &unit);
        if (!weighing)
            continue;
        rows.weighings.push_back(*weighing);
        rows.unitTexts.append(unit);
    }
    return rows;
}

QString amountFieldText(float kilograms) { return fixed(double(kilograms), 3).string(); }

std::optional<Scaled> scaleToAmount(const QString& amountText, const std::vector<Rezeptur>& ingredients,
                                    const std::vector<RezeptEinwage>& weighings, float generalTolerance,
                                    float baseTotal) {
    const AmountRequest request = parseAmount(amountText, ingredients, baseTotal);
    if (request.kind != AmountRequest::Kind::Scale)
        return std::nullopt;
    return scale(ingredients, weighings, generalTolerance, request.factor);
}

QString calculateNotes(const QString& notes, const QStringList& pieceTexts) {
    // One pass: everything before the "#" being looked at is final, so each "#" is read once.
    // A "#" is replaced when the text reads back as "%d#%.0f" of its line and multiplier, and marked
    // with "_ERROR_" otherwise (no line number, decimals, leading zeros, blanks, "#" first).
    std::vector<float> pieces;
    pieces.reserve(std::size_t(pieceTexts.size()));
    for (const QString& text : pieceTexts)
        pieces.push_back(float(numbers::readDecimal(text)));
    const float noPieces = float(numbers::readDecimal(QString()));
    QString out;
    out.reserve(notes.size() + notes.size() / 4);
    const QStringView text(notes);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype hash = notes.indexOf(u'#', pos);
        if (hash < 0) {
            out += text.mid(pos);
            return out;
        }
        out += text.mid(pos, hash - pos);
        const QStringView rest = text.mid(hash + 1);
        qsizetype digitsStart = out.size();
        while (digitsStart > 0 && out[digitsStart - 1].isDigit() && out[digitsStart - 1].unicode() < 128)
            --digitsStart;
        const int line = out.isEmpty() ? -1 : numbers::readWhole(QStringView(out).mid(digitsStart));
        const float multiplier = float(numbers::readDecimal(rest));
        const Ascii lineText = whole(line);
        const Ascii multiplierText = fixed(double(multiplier), 0);
        if (line == 0 || multiplierText.size == 0 || !lineText.endOf(out) || !multiplierText.startOf(rest)) {
            out += QStringLiteral("_ERROR_");
            pos = hash + 1;
            continue;
        }
        const float count =
            line >= 1 && line <= qsizetype(pieces.size()) ? pieces[std::size_t(line - 1)] : noPieces;
        const float value = count * multiplier / 1000.0f;
        if (!std::isfinite(value)) {
            out += QStringLiteral("_ERROR_");
            pos = hash + 1;
            continue;
        }
        out.chop(lineText.size);
        out += fixed(double(value), 3).view();
        pos = hash + 1 + multiplierText.size;
    }
}

int plusMinus(const QString& expression) {
    long long sum = 0;
    bool subtract = false;
    bool first = true;
    qsizetype i = 0;
    while (i < expression.size() && (expression[i] == u'+' || expression[i] == u'-'))
        ++i; // a separator at the start is skipped
    for (;;) {
        qsizetype end = i;
        while (end < expression.size() && expression[end] != u'+' && expression[end] != u'-')
            ++end;
        const int value = numbers::readWhole(QStringView(expression).mid(i, end - i));
        sum += (!first && subtract) ? -value : value;
        first = false;
        if (end >= expression.size())
            break;
        while (end < expression.size() && (expression[end] == u'+' || expression[end] == u'-'))
            subtract = expression[end++] == u'-';
        if (end >= expression.size())
            break;
        i = end;
    }
    return int(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

} // namespace scaling
