#pragma once
#include "costing/PriceFile.h"
#include "recipes/RecipeGraph.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Catalogue;

// What recipes cost in raw materials, from the prices of one day. An ingredient line that names a
// recipe of the workspace costs what that recipe costs per kilogram, at any depth; headings, empty
// names and lines weighing 0 are no ingredients. A raw material without a price counts as 0 and is
// named, so that every figure that misses one is a lower bound, never a silent 0.
namespace costing {

// One raw material of a recipe's dough, through every intermediate.
struct Share {
    QString material;                 // first spelling met
    double kilograms = 0;             // in the recipe's dough as written
    std::optional<double> eurosPerKg; // nothing: no price on that day
    double euros = 0;                 // 0 without a price
    double percent = 0;               // of the recipe's cost
};

// One weighing row of a recipe: a piece with its allowance, as the recipe view weighs it.
struct PieceCost {
    QString name;
    double grams = 0;
    double euros = 0;
};

struct RecipeCost {
    double kilograms = 0;             // the dough as written; 0 when it weighs nothing
    std::optional<double> eurosPerKg; // nothing when the dough weighs nothing or was not read
    std::vector<Share> shares;        // the largest cost first
    std::vector<PieceCost> pieces;    // one per weighing row with a weight
    QStringList withoutPrice;         // raw materials with no price on that day
    QStringList problems;             // recipes in a loop or unreadable, one line each

    // Every price was known and every recipe read: the figures are what the dough costs.
    bool complete() const { return withoutPrice.isEmpty() && problems.isEmpty(); }
    double euros() const { return eurosPerKg.value_or(0) * kilograms; }
};

// A sum of raw materials, for a day's production.
struct Total {
    double euros = 0;
    QStringList withoutPrice;
    QStringList problems;
    bool complete() const { return withoutPrice.isEmpty() && problems.isEmpty(); }
};

class CostWalk {
public:
    // Both must outlive the walk. Prices as of `date`.
    CostWalk(const Catalogue& catalogue, const PriceFile& prices, const QDate& date);

    // Index 1 up to the catalogue's size; each recipe is read once per walk. Without `shares` the
    // table of raw materials stays empty.
    RecipeCost ofRecipe(int catalogueIndex, bool shares = true);
    // Reads these recipes and what they build on ahead, several at a time, before a walk through them.
    void prepare(std::vector<int> catalogueIndices) { m_graph.prepare(std::move(catalogueIndices)); }
    // Euros per kilogram of a recipe's dough without its table of shares; nothing as ofRecipe.
    std::optional<double> perKg(int catalogueIndex, QStringList* withoutPrice = nullptr,
                                QStringList* problems = nullptr);
    // Every raw material of the workspace's recipes, first spelling kept, in catalogue order.
    QStringList rawMaterials();

    // The cost of `kilograms` of a raw material, or of a recipe's dough when the name is a recipe's.
    void addTo(Total& total, const QString& name, double kilograms);

    // Prices of another file from now on (what a change would give); the recipes are not read again.
    // The file must outlive the walk.
    void usePrices(const PriceFile& prices);

    recipes::RecipeGraph& graph() { return m_graph; }
    const QDate& date() const { return m_date; }

private:
    struct Part {
        int material;
        double kgPerKg; // of the recipe's dough
    };
    struct Composition {
        std::vector<Part> parts; // by material, each once
        double kilograms = 0;
        bool weighed = false; // read whole and weighing something
        QStringList problems;
    };
    struct Material {
        QString name;
        std::optional<double> eurosPerKg;
    };

    const Composition& composition(int index, std::vector<int>& stack, bool& looped);
    const Composition& composition(int index);
    int materialId(const QString& name);
    double eurosOf(const Composition& c, QStringList* withoutPrice) const;

    const Catalogue& m_catalogue;
    const PriceFile* m_prices;
    QDate m_date;
    recipes::RecipeGraph m_graph;
    std::vector<std::optional<Composition>> m_done;
    std::vector<char> m_onStack;
    std::vector<Material> m_materials;
    QHash<QString, int> m_materialByKey;  // nameKey → materials
    QHash<QString, int> m_materialByName; // a line's name as written → materials
    // Compositions cut short by a loop hold only what one entry point reached: kept per call.
    std::vector<std::unique_ptr<Composition>> m_transient;
};

// The cost of given kilograms of raw materials or recipes' doughs in a workspace as of `date`: what a
// day's production plan costs. Names that are a recipe's cost that recipe's dough.
Total costOf(const Catalogue& catalogue, const PriceFile& prices, const QDate& date,
             const QList<QPair<QString, double>>& kilograms);

// "1.245 €", or "mindestens 1.245 €" when the figure misses a price or a recipe.
QString euroText(double euros, bool lowerBound);
// "ohne Preis: Hefe, Backmalz"; empty when every price is known.
QString withoutPriceLine(const QStringList& names);

} // namespace costing
