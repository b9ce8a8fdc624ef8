#pragma once
#include "planning/Orders.h"
#include "planning/PlanStore.h"

#include <QDate>
#include <QStringList>
#include <vector>

namespace recipes {
class RecipeGraph;
}

// The products of a day: the bakehouse's own plan and every branch's order side by side, pieces per
// weighing row and column, and the total that is made.
namespace planning {

inline const QString kOwnColumn = QStringLiteral("Plan");

struct ProductWeighing {
    QString name;               // the weighing row ("Laib 1000 g")
    std::vector<qint64> counts; // per column: the plan's own, then each branch
    qint64 total() const;
};

struct Product {
    int recipe = 0; // catalogue index
    QString name;
    int planRow = -1;                       // the plan's row, -1 when only branches order it
    std::vector<ProductWeighing> weighings; // as the view lists them; empty: planned in kg
    QString kilograms;                      // a product without weighing rows: kg of dough

    bool byWeight() const { return weighings.empty(); }
    // The "Menge" cells of the view for the total pieces.
    QStringList pieceTexts() const;
    bool ordered() const; // anything at all to make
};

struct Day {
    QDate date;
    QStringList columns;           // "Plan", then the branches
    std::vector<Product> products; // the plan's rows in order, then what only branches order
    QStringList problems;
};

// `planFile` names the plan's file in the lines of what it holds that the workspace no longer knows.
Day assemble(const QDate& date, const Plan& plan, const QString& planFile, const Orders& orders,
             recipes::RecipeGraph& graph);

} // namespace planning
