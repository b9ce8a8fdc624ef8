#pragma once
#include "costing/CostWalk.h"

#include <QDate>
#include <vector>

class Catalogue;

// What new prices would do, before they are saved: every recipe whose cost changes, per piece of
// each weighing row (per kilogram for a recipe without one).
namespace costing {

struct ChangeRow {
    QString recipe;
    QString piece; // the weighing row; empty: per kilogram of dough
    double before = 0;
    double after = 0;
    bool beforeLowerBound = false; // the figure misses a price or a recipe
    bool afterLowerBound = false;
    double change() const { return after - before; }
};

struct PriceChange {
    QDate date;                  // the prices compared are those of this day
    std::vector<ChangeRow> rows; // by recipe as the chooser lists them, then weighing row
    int recipes = 0;             // recipes that change
};

// The costs with `prices` against those with `added` saved on top, as of `date`.
PriceChange previewOf(const Catalogue& catalogue, const PriceFile& prices,
                      const std::vector<PriceRecord>& added, const QDate& date);

// "+1.2 ct", "−0.4 ct", "±0.0 ct" for a change in euros.
QString centText(double euros);
// "+3.4 %" of the change against the figure before; empty when there was none.
QString percentText(double before, double after);

} // namespace costing
