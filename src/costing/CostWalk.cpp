/*
 * Computes raw-material cost per kilogram of dough by flattening each recipe into fractions of raw
 * materials. composition() recurses through intermediate recipes, multiplies each line's share of
 * the dough by the inner recipe's fractions, and caches the result per catalogue index in m_done.
 * Raw materials get ids from materialId(), which merges spellings by nameKey and fixes the price
 * for the walk's date on first sight. usePrices() re-prices those materials in place and leaves
 * cached compositions as they are. Prices enter only at the end, in eurosOf(), beneath perKg,
 * ofRecipe and addTo.
 */
#include "costing/CostWalk.h"

#include "recipes/Catalogue.h"
#include "view/Scaling.h"

#include <algorithm>

namespace costing {

namespace {
// Appends only lines not yet present, so a problem reported by several intermediates appears once.
void appendDistinct(QStringList& into, const QStringList& lines) {
    for (const QString& line : lines)
        if (!into.contains(line))
            into.append(line);
}
} // namespace

// Three decimals, so 1.2449 gives "1.245 €"; with lowerBound it reads "mindestens 1.245 €".
QString euroText(double euros, bool lowerBound) {
    const QString figure = QString::asprintf("%.3f €", euros);
    return lowerBound ? QStringLiteral("mindestens ") + figure : figure;
}

QString withoutPriceLine(const QStringList& names) {
    return names.isEmpty() ? QString() : QStringLiteral("ohne Preis: ") + names.join(QStringLiteral(", "));
}

// Both vectors are indexed by catalogue index and hold at least one slot, even for an empty
// catalogue.
CostWalk::CostWalk(const Catalogue& catalogue, const PriceFile& prices, const QDate& date)
    : m_catalogue(catalogue), m_prices(&prices), m_date(date), m_graph(catalogue) {
    const std::size_t size = std::size_t(std::max(1, catalogue.size()));
    m_done.resize(size);
    m_onStack.assign(size, 0);
}

// Looks up the exact spelling first, then nameKey, so spellings sharing a key share one Material.
// That Material keeps the trimmed first spelling and the price current on m_date, looked up once.
// Each new spelling is added to m_materialByName, so its next lookup skips nameKey.
int CostWalk::materialId(const QString& name) {
    if (const auto it = m_materialByName.constFind(name); it != m_materialByName.cend())
        return *it;
    const QString key = recipes::nameKey(name);
    int id = m_materialByKey.value(key, -1);
    if (id < 0) {
        id = int(m_materials.size());
        const PriceRecord* price = m_prices->current(name, m_date);
        m_materials.push_back({name.trimmed(), price ? price->perKg() : std::nullopt});
        m_materialByKey.insert(key, id);
    }
    m_materialByName.insert(name, id);
    return id;
}

// Starts a walk with an empty path; the looped flag is not needed by these callers.
const CostWalk::Composition& CostWalk::composition(int index) {
    std::vector<int> stack;
    bool looped = false;
    return composition(index, stack, looped);
}

// Depth-first over intermediates with the current path in stack and m_onStack; a finished,
// loop-free composition is returned from m_done without reading again.
const CostWalk::Composition& CostWalk::composition(int index, std::vector<int>& stack, bool& looped) {
    if (const auto& done = m_done[std::size_t(index)])
        return *done;
    const recipes::RecipeGraph::Recipe& recipe = m_graph.recipe(index);
    Composition c;
    c.problems = recipe.problems;
    // A derived recipe whose base is missing holds differences only: its weights are no dough.
    const bool usable = recipe.readable && recipe.merged;
    double grams = 0;
    for (std::size_t i = 0; i < recipe.lines.size(); ++i)
        if (recipe.isIngredient(i))
            grams += recipe.lines[i].grams;
    // Lines of 600 g and 400 g give 1.0 kg. An unusable recipe gets 0 kg and weighed false, so it
    // contributes no parts, but its lines are still walked to find problems and loops.
    c.kilograms = usable ? grams / 1000.0 : 0;
    c.weighed = usable && grams > 0;

    stack.push_back(index);
    m_onStack[std::size_t(index)] = 1;
    bool loopBelow = false;
    std::vector<Part> parts;
    parts.reserve(recipe.lines.size());
    for (std::size_t i = 0; i < recipe.lines.size(); ++i) {
        if (!recipe.isIngredient(i))
            continue;
        // 300 g of a 1000 g dough gives a share of 0.3.
        const double share = c.weighed ? recipe.lines[i].grams / grams : 0;
        // 0 marks a raw material; any other value is the catalogue index of an intermediate
        // recipe.
        const int inner = recipe.intermediate[i];
        if (inner == 0) {
            parts.push_back({materialId(recipe.lines[i].name), share});
            continue;
        }
        // The inner recipe is already on the current path. The loop is recorded and the line
        // skipped, which ends the recursion.
        if (m_onStack[std::size_t(inner)]) {
            c.problems.append(m_graph.loopLine(stack, inner));
            loopBelow = true;
            continue;
        }
        bool innerLooped = false;
        const Composition& part = composition(inner, stack, innerLooped);
        loopBelow = loopBelow || innerLooped;
        appendDistinct(c.problems, part.problems);
        // An intermediate without weight adds no parts; it gets its own line only when no other
        // problem already explains it.
        if (!part.weighed) {
            if (part.problems.isEmpty())
                appendDistinct(c.problems,
                               {QStringLiteral("Rezept ohne Gewicht: ") + m_catalogue.at(inner).name});
            continue;
        }
        // Fractions multiply through: 0.3 of the dough being an intermediate that is 0.5 flour
        // gives 0.15 kg flour per kg.
        for (const Part& p : part.parts)
            parts.push_back({p.material, share * p.kgPerKg});
    }
    stack.pop_back();
    m_onStack[std::size_t(index)] = 0;

    if (c.weighed) {
        // Each raw material once, in the order it was first met in the workspace.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Part& a, const Part& b) { return a.material < b.material; });
        for (const Part& p : parts) {
            if (!c.parts.empty() && c.parts.back().material == p.material)
                c.parts.back().kgPerKg += p.kgPerKg;
            else
                c.parts.push_back(p);
        }
    }
    // Its parts lack what the loop cut off, so it stays out of m_done. m_transient keeps it alive
    // so the returned reference stays valid for the walk, and looped tells the caller above not to
    // cache either.
    if (loopBelow) {
        // Cut short by a loop: what this entry point reached, not kept for others.
        looped = true;
        m_transient.push_back(std::make_unique<Composition>(std::move(c)));
        return *m_transient.back();
    }
    return *(m_done[std::size_t(index)] = std::move(c));
}

// Sums kgPerKg × price. A material without a price adds 0 and its name once to withoutPrice, which
// makes the sum a lower bound.
double CostWalk::eurosOf(const Composition& c, QStringList* withoutPrice) const {
    double euros = 0;
    for (const Part& p : c.parts) {
        const Material& m = m_materials[std::size_t(p.material)];
        if (m.eurosPerKg)
            euros += p.kgPerKg * *m.eurosPerKg;
        else if (withoutPrice && !withoutPrice->contains(m.name))
            withoutPrice->append(m.name);
    }
    return euros;
}

// Index 0 and indices past the catalogue give nothing. Problems are still collected when the dough
// weighs nothing.
std::optional<double> CostWalk::perKg(int index, QStringList* withoutPrice, QStringList* problems) {
    if (index < 1 || index >= m_catalogue.size())
        return std::nullopt;
    const Composition& c = composition(index);
    if (problems)
        appendDistinct(*problems, c.problems);
    if (!c.weighed)
        return std::nullopt;
    return eurosOf(c, withoutPrice);
}

void CostWalk::usePrices(const PriceFile& prices) {
    m_prices = &prices;
    for (Material& m : m_materials) {
        const PriceRecord* price = prices.current(m.name, m_date);
        m.eurosPerKg = price ? price->perKg() : std::nullopt;
    }
}

RecipeCost CostWalk::ofRecipe(int index, bool withShares) {
    RecipeCost cost;
    cost.eurosPerKg = perKg(index, &cost.withoutPrice, &cost.problems);
    if (!cost.eurosPerKg)
        return cost;
    const Composition& c = composition(index);
    cost.kilograms = c.kilograms;
    // 0.15 kg per kg of a 2 kg dough is 0.3 kg of that material. At 1.20 €/kg that is 0.36 €,
    // which is 20 % of a 1.80 € total.
    const double total = *cost.eurosPerKg * c.kilograms;
    for (std::size_t i = 0; withShares && i < c.parts.size(); ++i) {
        const Material& m = m_materials[std::size_t(c.parts[i].material)];
        Share share{m.name, c.parts[i].kgPerKg * c.kilograms, m.eurosPerKg, 0, 0};
        share.euros = share.kilograms * m.eurosPerKg.value_or(0);
        share.percent = total > 0 ? share.euros / total * 100.0 : 0;
        cost.shares.push_back(share);
    }
    // The stable sort keeps first-met order among equal costs, such as materials without a price
    // at 0.
    std::stable_sort(cost.shares.begin(), cost.shares.end(),
                     [](const Share& a, const Share& b) { return a.euros > b.euros; });

    const recipes::RecipeGraph::Recipe& recipe = m_graph.recipe(index);
    const float tolerance = recipe.data.generalTolerance();
    // Weighings of 0 g or less are skipped. 550 g at 3.20 €/kg costs 3.20 × 550 / 1000 = 1.76 €.
    for (const RezeptEinwage& weighing : recipe.data.weighings()) {
        if (weighing.grams <= 0)
            continue;
        // The piece as the view weighs it: the unit with its allowance.
        const double grams = double(scaling::pieceWeight(weighing, float(weighing.grams), tolerance));
        cost.pieces.push_back({weighing.name, grams, *cost.eurosPerKg * grams / 1000.0});
    }
    return cost;
}

QStringList CostWalk::rawMaterials() {
    // All recipes are read ahead, then each is composed so every raw material it reaches receives
    // an id in first-met order.
    m_graph.prepareAll();
    for (int i = 1; i < m_catalogue.size(); ++i) {
        composition(i);
        // A recipe that holds differences only still names its raw materials.
        const recipes::RecipeGraph::Recipe& recipe = m_graph.recipe(i);
        for (std::size_t l = 0; l < recipe.lines.size(); ++l)
            if (recipe.isIngredient(l) && recipe.intermediate[l] == 0)
                materialId(recipe.lines[l].name);
    }
    QStringList names;
    for (const Material& m : m_materials)
        names.append(m.name);
    return names;
}

void CostWalk::addTo(Total& total, const QString& name, double kilograms) {
    // A name that is a recipe's costs that recipe's dough per kilogram, and a dough without weight
    // is reported as a problem. Any other name is priced as a raw material.
    if (const int recipe = m_graph.recipeNamed(name); recipe > 0) {
        QStringList problems;
        const std::optional<double> euros = perKg(recipe, &total.withoutPrice, &problems);
        if (euros)
            total.euros += *euros * kilograms;
        else if (problems.isEmpty())
            problems.append(QStringLiteral("Rezept ohne Gewicht: ") + m_catalogue.at(recipe).name);
        appendDistinct(total.problems, problems);
        return;
    }
    const Material& m = m_materials[std::size_t(materialId(name))];
    if (m.eurosPerKg)
        total.euros += *m.eurosPerKg * kilograms;
    else if (!total.withoutPrice.contains(m.name))
        total.withoutPrice.append(m.name);
}

Total costOf(const Catalogue& catalogue, const PriceFile& prices, const QDate& date,
             const QList<QPair<QString, double>>& kilograms) {
    // A fresh walk per call, so compositions are shared only among the names of one list.
    CostWalk walk(catalogue, prices, date);
    Total total;
    for (const auto& [name, kg] : kilograms)
        walk.addTo(total, name, kg);
    return total;
}

} // namespace costing
