/*
 * Computes the mixing calculator's temperatures over a fixed row layout. Row 0 is the room
 * temperature, the middle rows are the ingredients plus one blank row, and the last row is the
 * target. Cell texts are read as leading numbers. temperatureTyped and kneadingTimeChanged choose
 * between doughCalculation and waterCalculation. doughCalculation gives the weight-weighted mean
 * temperature plus the kneading correction; waterCalculation solves for the temperature that the
 * weighed rows without one must have. Both write their texts and shades back into the rows for the
 * dialog to show.
 */
#include "watercalc/MixTable.h"

#include "platform/Numbers.h"

#include <cmath>

namespace watercalc {

namespace {
// The two sets differ only in the minus sign; water weights are read through kDigits.
const QString kSignedDigits = QStringLiteral("-0123456789.");
const QString kDigits = QStringLiteral("0123456789.");

// The number at the start of a cell, read from the characters of `allowed` only.
double leadingNumber(const QString& text, const QString& allowed) {
    // Reading stops at the first character outside `allowed`, so "12.5 kg" reads as 12.5.
    qsizetype length = 0;
    while (length < text.size() && allowed.contains(text[length]))
        ++length;
    return numbers::readDecimal(QStringView(text).left(length));
}

double weightOf(const Row& row) { return leadingNumber(row.weight, kSignedDigits); }
double temperatureOf(const Row& row) { return leadingNumber(row.temperature, kSignedDigits); }
} // namespace

double kneadingCorrection(const QString& kneadingTime) {
    // Only the first "x" splits the text. For example, "3x7" gives slow 3 and fast 7, which yields
    // 0.5 × 3 + 7 = 8.5 degrees.
    const qsizetype x = kneadingTime.indexOf(u'x');
    if (x < 0)
        return 0.0;
    const double fast = numbers::readDecimal(QStringView(kneadingTime).mid(x + 1));
    const double slow = numbers::readDecimal(QStringView(kneadingTime).left(x));
    return 0.5 * slow + fast;
}

MixTable::MixTable(const Ingredients& ingredients) {
    // The " " weight makes canEdit true for the room and target rows. isWeighed still keeps these
    // rows out of every sum, because it also demands "kg" and a middle index.
    m_rows.push_back({QStringLiteral("Raum Temperatur"), QStringLiteral(" "), QString(), Shade::Grey});
    // Shading alternates from White on the first ingredient. The blank row continues the pattern:
    // with three ingredients (white, grey, white), the blank row is grey.
    for (qsizetype i = 0; i < ingredients.size(); ++i)
        m_rows.push_back({ingredients[i].first, ingredients[i].second, QString(),
                          i % 2 == 1 ? Shade::Grey : Shade::White});
    m_rows.push_back(
        {QString(), QString(), QString(), ingredients.size() % 2 == 1 ? Shade::Grey : Shade::White});
    m_rows.push_back({QStringLiteral("Ziel Temperatur"), QStringLiteral(" "), QString(), Shade::Peach});
}

bool MixTable::isWeighed(int index) const { return isMiddle(index) && row(index).weight.contains(u"kg"); }

bool MixTable::isWaterRow(int index) const {
    if (!isWeighed(index))
        return false;
    const QString& name = row(index).name;
    for (const char16_t* water : {u"Wasser", u"H2O", u"h2o", u"H2o"})
        if (name.contains(QStringView(water)))
            return true;
    return false;
}

void MixTable::setTemperature(int index, const QString& text) {
    QString temperature = text;
    temperature.replace(u',', u'.');
    at(index).temperature = temperature;
}

void MixTable::temperatureTyped(int index, const QString& text) {
    if (index < 0 || index >= rowCount())
        return;
    setTemperature(index, text);
    if (index == targetRow()) {
        waterCalculation();
        return;
    }
    // A typed room temperature overwrites the temperature of every weighed row except the water
    // rows, then the dough temperature is computed.
    if (index == 0)
        for (int i = 1; i < targetRow(); ++i)
            if (isWeighed(i) && !isWaterRow(i))
                at(i).temperature = row(0).temperature;
    doughCalculation();
}

void MixTable::temperatureLeft(int index, const QString& text) {
    if (index >= 0 && index < rowCount())
        setTemperature(index, text);
}

void MixTable::kneadingTimeChanged(const QString& kneadingTime) {
    m_correction = kneadingCorrection(kneadingTime);
    // Computed rows exist only after a water calculation. Those rows are cleared so they count as
    // unknown again, and the same kind of calculation is redone with the new correction.
    bool cleared = false;
    for (Row& r : m_rows)
        if (r.shade == Shade::Computed) {
            r.temperature.clear();
            cleared = true;
        }
    if (cleared)
        waterCalculation();
    else
        doughCalculation();
}

void MixTable::doughCalculation() {
    double mass = 0.0;
    double sum = 0.0;
    // Every middle row is reset to White, so green left by a water calculation disappears.
    for (int i = 1; i < targetRow(); ++i) {
        at(i).shade = Shade::White;
        if (!isWeighed(i))
            continue;
        // For example, 10 kg at 20 and 5 kg at 26 give a sum of 330 over a mass of 15, which is
        // 22; with a correction of 8.5 the target shows "30.50".
        const double m = weightOf(row(i));
        mass += m;
        sum += m * temperatureOf(row(i));
    }
    // Without any weight there is no dough temperature: no number rather than "nan" or "inf".
    const double result = m_correction + sum / mass;
    at(targetRow()).temperature = std::isfinite(result) ? QString::asprintf("%0.2f", result) : QString();
    at(targetRow()).shade = Shade::Result;
}

void MixTable::waterCalculation() {
    at(targetRow()).shade = Shade::White;
    const double target = temperatureOf(row(targetRow()));
    double known = 0.0;
    double water = 0.0;
    double sum = 0.0;
    for (int i = 1; i < targetRow(); ++i) {
        // Earlier results are cleared first, so those rows are solved for again rather than
        // counted as known.
        if (row(i).shade == Shade::Computed)
            at(i).temperature.clear();
        if (!isWeighed(i))
            continue;
        // A weighed row without a temperature counts as water whose temperature is unknown.
        if (row(i).temperature.isEmpty()) {
            water += leadingNumber(row(i).weight, kDigits);
        } else {
            const double m = weightOf(row(i));
            known += m;
            sum += m * temperatureOf(row(i));
        }
    }
    // The heat balance is (known + water) × (target − correction) = sum + water × T. For example,
    // with target 26 and correction 8.5, 10 kg flour at 20 and 6 kg water give (16 × 17.5 − 200) ÷
    // 6 = 13.33. With no water the result is not finite, so no row receives it.
    const double waterTemperature = ((known + water) * (target - m_correction) - sum) / water;
    const QString shown =
        std::isfinite(waterTemperature) ? QString::asprintf("%.2f", waterTemperature) : QString();
    for (int i = 1; i < targetRow(); ++i) {
        // Receiving rows turn green; every other middle row turns white, as the target row already
        // did above.
        const bool receives = isWeighed(i) && row(i).temperature.isEmpty() && !shown.isEmpty();
        if (receives)
            at(i).temperature = shown;
        at(i).shade = receives ? Shade::Computed : Shade::White;
    }
}

} // namespace watercalc
