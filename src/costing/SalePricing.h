#pragma once
#include "costing/CostWalk.h"

#include <optional>

// A selling price against what the piece costs: the net price without VAT, and the raw material
// cost ("Wareneinsatz") in percent of it.
namespace costing {

struct Margin {
    int piece = -1;                // of the cost's pieces: the one the price is for; -1 when none
    double net = 0;                // euros per piece without VAT
    std::optional<double> percent; // Wareneinsatz; nothing without a piece, a cost or a price
    bool lowerBound = false;       // the cost misses a price or a recipe
    bool costed = false;           // the recipe's dough has a cost at all
};

// The net price of a gross price at a VAT rate in percent.
double netOf(double gross, double vatPercent);

// The selling price's piece among the cost's pieces: the weighing row it names, else the first; -1
// when the recipe has none.
int pieceFor(const RecipeCost& cost, const QString& pieceName);

Margin marginOf(const RecipeCost& cost, const SalePrice& sale);

// "Wareneinsatz 32.4 %", "Wareneinsatz mindestens 32.4 %"; "Wareneinsatz: kein Verkaufspreis" and
// the like where it cannot be formed.
QString marginText(const RecipeCost& cost, const Margin& margin, const SalePrice& sale);
// The figure alone for a list: "32.4 %", "mind. 32.4 %", or empty.
QString marginFigure(const Margin& margin);

} // namespace costing
