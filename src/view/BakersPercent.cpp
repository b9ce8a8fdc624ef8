/*
 * Computes baker's percentages for the ingredient list. Each weighed line is classed once, as
 * flour or as liquid, by searching its case-folded name. The flour weights are summed into the
 * divisor, and every weighed line gets its share of that divisor, or of the total weight when no
 * line is flour. The dough yield is flour plus liquids over flour.
 */
#include "view/BakersPercent.h"

#include "recipes/Catalogue.h"

#include <cmath>

namespace bakerspercent {

namespace {
bool holdsAny(const QString& name, std::initializer_list<const char16_t*> words) {
    // Only ASCII letters are folded, so "MEHL" matches "mehl" but an upper-case umlaut does not
    // match "ü".
    const QString folded = foldAsciiUpper(name);
    for (const char16_t* word : words)
        if (folded.contains(foldAsciiUpper(QString::fromUtf16(word))))
            return true;
    return false;
}

// "inf" and "nan" never reach the screen: a share without a divisor stays empty.
QString ratioText(float part, float whole, const char* format) {
    // A zero divisor gives an empty cell rather than a division.
    if (whole == 0.0f)
        return {};
    // Water 0.7 kg over flour 1.0 kg gives 70, shown as "70.0" with "%.1f".
    const float value = part / whole * 100.0f;
    return std::isfinite(value) ? QString::asprintf(format, double(value)) : QString();
}
} // namespace

bool isFlour(const QString& name) { return holdsAny(name, {u"mehl", u"schrot"}); }

bool isLiquid(const QString& name) { return holdsAny(name, {u"wasser", u"milch", u"schüttflüssigkeit"}); }

Shares shares(const std::vector<Rezeptur>& ingredients, const std::vector<float>& kilograms, float totalKg) {
    Shares result;
    float flour = 0.0f;
    float liquids = 0.0f;
    bool weighed = false;
    for (std::size_t i = 0; i < ingredients.size() && i < kilograms.size(); ++i) {
        if (ingredients[i].weightText.isEmpty())
            continue;
        weighed = true;
        // A line counts once: "Roggenmehl" is flour, not a liquid, whatever else its name holds.
        if (isFlour(ingredients[i].name)) {
            result.hasFlour = true;
            flour += kilograms[i];
        } else if (isLiquid(ingredients[i].name)) {
            liquids += kilograms[i];
        }
    }
    // The share of the total is used only when some line was weighed and none of them is flour.
    // With no weighed line at all, the plain header stays.
    const bool ofTotal = !result.hasFlour && weighed;
    result.header = ofTotal ? kHeaderOfTotal : kHeader;
    const float divisor = result.hasFlour ? flour : totalKg;
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        // A line past the end of `kilograms` also gets an empty cell, so there is always one cell
        // per ingredient line.
        const bool hasWeight = !ingredients[i].weightText.isEmpty() && i < kilograms.size();
        result.cells.append(hasWeight ? ratioText(kilograms[i], divisor, "%.1f") : QString());
    }
    if (result.hasFlour)
        result.doughYield = ratioText(flour + liquids, flour, "%.0f");
    return result;
}

} // namespace bakerspercent
