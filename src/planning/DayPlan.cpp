/*
 * Builds one day's production table by merging the saved plan's rows with every branch's order
 * lines into a single list of products, each holding a piece count per weighing row and per
 * column. Column 0 is the bakehouse's own plan, and branch b of the Orders owns column b+1.
 * assemble first asks the recipe graph to prepare every recipe that the plan or the orders name.
 * It then walks the plan rows, matching saved counts to weighing rows by name, and finally adds
 * branch counts, creating products for recipes that only branches order. Problems from the orders
 * and from stale plan rows are collected in the Day.
 */
#include "planning/DayPlan.h"

#include "planning/PlanNames.h"
#include "platform/Numbers.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeGraph.h"
#include "view/Scaling.h"

#include <QHash>
#include <numeric>

namespace planning {

// The qint64 start value keeps the sum in 64 bits rather than int; empty counts give 0.
qint64 ProductWeighing::total() const { return std::accumulate(counts.begin(), counts.end(), qint64(0)); }

// One text per weighing row, in the order of weighings; a product planned by weight yields an
// empty list.
QStringList Product::pieceTexts() const {
    QStringList texts;
    for (const ProductWeighing& weighing : weighings)
        texts.append(numbers::wholeText(weighing.total()));
    return texts;
}

// A by-weight product counts as ordered as soon as its kilogram text is non-empty, without parsing
// it; otherwise any weighing row with a non-zero total over all columns suffices.
bool Product::ordered() const {
    if (byWeight())
        return !kilograms.isEmpty();
    for (const ProductWeighing& weighing : weighings)
        if (weighing.total() != 0)
            return true;
    return false;
}

namespace {
// One ProductWeighing per row that scaling::weighingRows derives from the recipe, each with
// `columns` zero counts, so every column index written later exists; no rows leaves weighings
// empty, which makes byWeight true.
Product productOf(int recipe, recipes::RecipeGraph& graph, qsizetype columns) {
    Product product;
    product.recipe = recipe;
    product.name = graph.catalogue().at(recipe).name;
    const recipes::RecipeGraph::Recipe& read = graph.recipe(recipe);
    for (const RezeptEinwage& weighing : scaling::weighingRows(read.data.weighingLines).weighings)
        product.weighings.push_back({weighing.name, std::vector<qint64>(std::size_t(columns), 0)});
    return product;
}
} // namespace

Day assemble(const QDate& date, const Plan& plan, const QString& planFile, const Orders& orders,
             recipes::RecipeGraph& graph) {
    Day day;
    day.date = date;
    // The own column goes first so that the plan writes column 0 and branch b writes b+1 below.
    day.columns.append(kOwnColumn);
    for (const BranchOrder& order : orders.branches)
        day.columns.append(order.branch);
    day.problems = orders.problems;
    // The day's recipes and all below them are read at once, several files at a time.
    std::vector<int> recipes;
    for (const PlanRow& row : plan.rows)
        recipes.push_back(graph.recipeNamed(row.recipe));
    std::vector<int> all = recipes;
    for (const BranchOrder& order : orders.branches)
        for (const OrderLine& line : order.lines)
            all.push_back(line.recipe);
    // Plan and order recipes go together, duplicates included, as well as 0 for plan names
    // recipeNamed did not find.
    graph.prepare(std::move(all));
    // Maps a recipe index to its position in day.products; it rejects a second plan row of one
    // recipe and lets branch orders add into the plan's product.
    QHash<int, std::size_t> byRecipe;
    for (std::size_t r = 0; r < plan.rows.size(); ++r) {
        const PlanRow& row = plan.rows[r];
        // Built only when a problem is reported; the row index counts from 0 and the message from
        // 1.
        const auto where = [&planFile, r] { return planFile + QStringLiteral(", Zeile %1: ").arg(r + 1); };
        const int recipe = recipes[r];
        if (recipe == 0) {
            day.problems.append(where() +
                                QStringLiteral("Rezept %1 gibt es nicht mehr").arg(quoted(row.recipe)));
            continue;
        }
        // The later row is dropped with its counts, and the message names the row kept.
        if (byRecipe.contains(recipe)) {
            day.problems.append(where() + QStringLiteral("Rezept %1 steht schon in Zeile %2")
                                              .arg(quoted(row.recipe))
                                              .arg(day.products[byRecipe.value(recipe)].planRow + 1));
            continue;
        }
        Product product = productOf(recipe, graph, day.columns.size());
        product.planRow = int(r);
        // A saved kilogram value is kept only while the recipe still has no weighing rows.
        if (product.byWeight())
            product.kilograms = row.kilograms;
        // Saved counts go to the weighing row of their name; two rows of one name in turn.
        std::vector<bool> taken(product.weighings.size(), false);
        // Each saved count takes the first untaken weighing row of the same name; with rows
        // "Laib", "Laib" and saved Laib 5 then Laib 3, the first row gets 5 and the second 3,
        // while a third Laib count finds none.
        for (const PieceCount& count : row.pieces) {
            std::size_t w = 0;
            while (w < product.weighings.size() &&
                   (taken[w] || !recipes::sameName(product.weighings[w].name, count.weighing)))
                ++w;
            if (w == product.weighings.size()) {
                // A zero count for a vanished weighing row is dropped without a message.
                if (count.pieces != 0)
                    day.problems.append(where() +
                                        QStringLiteral("Einwage %1 gibt es in %2 nicht mehr (%3 Stück)")
                                            .arg(quoted(count.weighing), quoted(product.name))
                                            .arg(count.pieces));
                continue;
            }
            taken[w] = true;
            product.weighings[w].counts[0] = count.pieces;
        }
        // The size before push_back is the new product's position.
        byRecipe.insert(recipe, day.products.size());
        day.products.push_back(std::move(product));
    }
    // Branch b adds into column b+1, so several lines of one recipe and weighing row in one file
    // sum. Products first seen here keep planRow −1 and follow the plan's products in order of
    // first appearance.
    for (std::size_t b = 0; b < orders.branches.size(); ++b)
        for (const OrderLine& line : orders.branches[b].lines) {
            auto found = byRecipe.constFind(line.recipe);
            if (found == byRecipe.cend()) {
                // insert's iterator to the new entry serves the lookup below.
                found = byRecipe.insert(line.recipe, day.products.size());
                day.products.push_back(productOf(line.recipe, graph, day.columns.size()));
            }
            Product& product = day.products[*found];
            // The index counts rows as weighingRows lists them, as parseOrder computed it; an
            // index outside this product's rows adds nothing.
            if (line.weighing >= 0 && std::size_t(line.weighing) < product.weighings.size())
                product.weighings[std::size_t(line.weighing)].counts[b + 1] += line.pieces;
        }
    return day;
}

} // namespace planning
