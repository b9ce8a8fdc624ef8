#pragma once
#include "planning/DayPlan.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace recipes {
class RecipeGraph;
}

// What the day's plan comes to: every dough once (a product's, or an intermediate's made for all
// products that use it), its figures as the recipe view shows them, split into mixer batches by the
// rule of "/KESSEL", and the raw materials to fetch summed from exactly the figures the sheets print.
namespace planning {

// How much of an intermediate one dough takes.
struct Use {
    QString dough;    // the recipe that takes it
    int recipe = 0;   // its catalogue index
    qint64 grams = 0; // over all its batches
    qint64 batches = 1;
    qint64 gramsPerBatch = 0;
};

struct SheetLine {
    QString name;
    QString cell;         // the figure of one batch as printed ("12.345 kg"), empty without one
    qint64 grams = 0;     // that figure in whole grams, times the batches: what the line takes
    int intermediate = 0; // the catalogue index of the intermediate it names, else 0
    bool rawMaterial = false;
};

struct Sheet {
    int recipe = 0;
    QString name;
    bool intermediate = false; // made for other doughs
    int depth = 0;             // how many doughs lie above it
    int product = -1;          // its product in the day, -1 for an intermediate only
    qint64 neededGrams = 0;    // the products' pieces as the view sums them, plus what others take
    qint64 mixedGrams = 0;     // needed ÷ (1 − loss): what the amount field holds
    double lossPercent = 0.0;
    float neededTotalKg = 0.0f; // the view's total for what is needed
    float totalKg = 0.0f;       // the view's total for what is mixed
    qint64 batches = 1;
    float perBatchKg = 0.0f;
    QString batchLine; // "250.000 kg = 3 Kessel zu je 83.333 kg", empty for one batch
    std::vector<SheetLine> lines;
    std::vector<Use> uses; // an intermediate: who gets how much
    QString notes;         // the recipe's notes with their sums, lines ending in CR
};

struct RawMaterial {
    QString name;
    qint64 grams = 0;
    QStringList recipes;
};

struct Result {
    std::vector<Sheet> sheets;             // intermediates deepest first, then the products in plan order
    std::vector<int> sheetOfProduct;       // per product of the day: its sheet, -1 for none
    std::vector<RawMaterial> rawMaterials; // by name
    QStringList problems;

    // The day's kilograms of a raw material, 0 when no dough takes it.
    double rawMaterialKg(const QString& name) const;
};

// `mixerKg` 0 means one batch per dough.
Result compute(const Day& day, recipes::RecipeGraph& graph, const Settings& settings, double mixerKg);

// Whole grams as the amount field holds them ("12.345"), and back from a figure as printed
// ("12.345 kg" or "12.345"); a text that is no such figure gives 0.
QString amountText(qint64 grams);
qint64 gramsOf(const QString& figure);
// "12.345 kg" of whole grams.
QString kgText(qint64 grams);

} // namespace planning
