#pragma once
#include "costing/PriceFile.h"

#include <QStringList>

// Two copies of "Preise.ini" made one by a synchronisation: every price of either side stays in the
// history (a price is never replaced, only followed by a newer one), and of a recipe's selling
// price the one changed last stands.
namespace costing {

struct MergedPrices {
    PriceFile file;
    QStringList lines; // one per raw material that got two prices for the same day, one on each side
};

// Both files must be readable whole.
MergedPrices merge(const PriceFile& computer, const PriceFile& backup);

// Whether two files hold the same prices and selling prices, whatever their stamps.
bool sameContent(const PriceFile& a, const PriceFile& b);

} // namespace costing
