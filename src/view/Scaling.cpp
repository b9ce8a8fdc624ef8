#include "view/Scaling.h"

#include "platform/Numbers.h"
#include "recipes/Catalogue.h"

#include <cmath>
#include <limits>

namespace scaling {

QString kgText(float kilograms) { return QString::asprintf("%.3f kg", double(kilograms)); }

float pieceWeight(const RezeptEinwage& weighing, float unitGrams, float generalTolerance) {
    const float allowance = weighing.tolerancePercent != 0
                                ? float(weighing.tolerancePercent) * unitGrams / 100.0f
                                : generalTolerance / 100.0f * unitGrams;
    return unitGrams + allowance;
}

Scaled scale(const std::vector<Rezeptur>& ingredients, const std::vector<RezeptEinwage>& weighings,
             float generalTolerance, float factor) {
    Scaled result;
    result.kilograms.reserve(ingredients.size());
    for (const Rezeptur& line : ingredients) {
        if (line.weightText.isEmpty()) {
            result.weightCells.append(QString());
            result.kilograms.push_back(0.0f);
            continue;
        }
        const float kilograms = float(line.grams) * factor / 1000.0f;
        result.weightCells.append(kgText(kilograms));
        result.kilograms.push_back(kilograms);
        result.totalKg += kilograms;
    }
    for (const RezeptEinwage& weighing : weighings) {
        const float piece = pieceWeight(weighing, float(weighing.grams), generalTolerance) / 1000.0f;
        const float pieces = result.totalKg / piece;
        // A weightless piece yields no count rather than "inf" or "nan".
        result.pieceCells.append(std::isfinite(pieces) ? QString::asprintf("%.1f", double(pieces))
                                                       : QString());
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

QString calculateNotes(const QString& notes, const QStringList& pieceTexts) {
    // One pass: everything before the "#" being looked at is final, so each "#" is read once.
    // A "#" is replaced when the text reads back as "%d#%.0f" of its line and multiplier, and marked
    // with "_ERROR_" otherwise (no line number, decimals, leading zeros, blanks, "#" first).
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
        const QString lineText = QString::number(line);
        // QString::number formats as asprintf's "%.0f" does, without parsing a format.
        const QString multiplierText = QString::number(double(multiplier), 'f', 0);
        if (line == 0 || !out.endsWith(lineText) || !rest.startsWith(multiplierText)) {
            out += QStringLiteral("_ERROR_");
            pos = hash + 1;
            continue;
        }
        const float pieces = float(numbers::readDecimal(pieceTexts.value(line - 1)));
        const float value = pieces * multiplier / 1000.0f;
        if (!std::isfinite(value)) {
            out += QStringLiteral("_ERROR_");
            pos = hash + 1;
            continue;
        }
        out.chop(lineText.size());
        out += QString::number(double(value), 'f', 3);
        pos = hash + 1 + multiplierText.size();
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
