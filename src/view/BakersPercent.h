#pragma once
#include "recipes/RecipeRecords.h"

#include <QString>
#include <QStringList>
#include <vector>

// Baker's percentages: every ingredient against the flour, and the dough yield ("TA") that tells
// how soft a dough is.
namespace bakerspercent {

inline const QString kHeader = QStringLiteral("%");
// A recipe without flour has its shares taken of the total.
inline const QString kHeaderOfTotal = QStringLiteral("% ges.");
inline const QString kDoughYieldName = QStringLiteral("TA");

// Names are compared with their ASCII letters folded; umlauts must match exactly.
bool isFlour(const QString& name);  // holds "mehl" or "schrot"
bool isLiquid(const QString& name); // holds "wasser", "milch" or "schüttflüssigkeit"

struct Shares {
    QString header;
    QStringList cells; // one per ingredient line: "%.1f", empty without weight or divisor
    bool hasFlour = false;
    QString doughYield; // "%.0f" of (flour + liquids) ÷ flour × 100; empty without flour weight
};

// `kilograms` holds one scaled weight per ingredient line (0 for a line without weight text),
// `totalKg` their sum, both as the view shows them.
Shares shares(const std::vector<Rezeptur>& ingredients, const std::vector<float>& kilograms, float totalKg);

} // namespace bakerspercent
