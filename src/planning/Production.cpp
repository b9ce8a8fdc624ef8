/*
 * Turns a day's ordered products into mixing sheets and a summed list of raw materials. compute
 * first turns each product's pieces or kilograms into grams. Walk then follows the intermediate
 * lines of the recipes depth first, so each recipe becomes one node however many doughs take it.
 * The nodes are scaled takers first: each sheet's printed per-batch figures become the grams its
 * intermediates must supply, pushed as uses onto the child node before that node is reached. The
 * sheets are then reordered for printing, and raw materials are summed from the same printed
 * figures, while problems are collected once each in the result.
 */
#include "planning/Production.h"

#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeGraph.h"
#include "view/MixerBatches.h"
#include "view/Scaling.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace planning {

// With three decimals a gram count reads as kilograms, 12345 grams as 12.345, the form the amount
// field and scaling take.
QString amountText(qint64 grams) { return numbers::decimalText(grams, 3); }

QString kgText(qint64 grams) { return amountText(grams) + QStringLiteral(" kg"); }

// Accepts only an optional minus, at least one digit, a point and exactly three digits, with an
// optional trailing " kg". For example "12.345 kg" gives point 2 and size 6, so 12345; "12.3",
// ".500" or "1,000" give 0, the same as a real zero.
qint64 gramsOf(const QString& figure) {
    QStringView text(figure);
    if (text.endsWith(QLatin1String(" kg")))
        text.chop(3);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    const qsizetype point = text.indexOf(u'.');
    // At most 15 digits before the point keeps the 18 digits within qint64.
    if (point < 1 || text.size() - point != 4 || point > 15)
        return 0;
    qint64 grams = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == point)
            continue;
        // isDigit also accepts non-ASCII digits, whose code minus '0' is not their value, so those
        // are refused as well.
        if (!text[i].isDigit() || text[i].unicode() > 127)
            return 0;
        grams = grams * 10 + (text[i].unicode() - '0');
    }
    return negative ? -grams : grams;
}

// Compares by nameKey, so spellings that map to the same key match; the first match's grams are
// returned as kilograms.
double Result::rawMaterialKg(const QString& name) const {
    const QString key = recipes::nameKey(name);
    for (const RawMaterial& raw : rawMaterials)
        if (recipes::nameKey(raw.name) == key)
            return double(raw.grams) / 1000.0;
    return 0.0;
}

namespace {
QString quoted(const QString& text) { return QStringLiteral("„") + text + QStringLiteral("“"); }

// A recorded ingredient line: its index in the taker's recipe lines and the node that line names.
struct Edge {
    std::size_t line = 0;
    int child = 0; // node
};

struct Node {
    int recipe = 0;
    int product = -1;
    qint64 ownGrams = 0;
    std::vector<Edge> edges;
    int depth = 0;
    int discovered = 0;
    bool used = false; // another dough takes it
    std::vector<Use> uses;
    int sheet = -1;
};

// The graph of doughs below the day's products, walked depth first from each product in plan
// order; a line that leads back onto the walk is a loop, named once and not followed.
class Walk {
public:
    Walk(recipes::RecipeGraph& graph, QStringList& problems) : m_graph(graph), m_problems(problems) {}

    std::vector<Node> nodes;
    std::vector<int> postOrder;

    // One node per recipe index: a recipe taken by several doughs is found again instead of added,
    // and m_state grows with nodes so both stay indexed alike.
    int nodeOf(int recipe) {
        const auto found = m_nodes.constFind(recipe);
        if (found != m_nodes.cend())
            return *found;
        nodes.push_back({});
        nodes.back().recipe = recipe;
        m_state.push_back(0);
        return *m_nodes.insert(recipe, int(nodes.size()) - 1);
    }

    // An iterative depth-first walk with an explicit frame per node; stack holds the recipe
    // indices on the current path for loopLine. A root already reached, as a product or an
    // intermediate, is not walked again.
    void from(int root) {
        if (m_state[std::size_t(root)] != 0)
            return;
        struct Frame {
            int node;
            std::size_t line;
        };
        std::vector<Frame> frames{{root, 0}};
        std::vector<int> stack{nodes[std::size_t(root)].recipe};
        enter(root);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const recipes::RecipeGraph::Recipe& recipe =
                m_graph.recipe(nodes[std::size_t(frame.node)].recipe);
            if (frame.line >= recipe.lines.size()) {
                m_state[std::size_t(frame.node)] = 2;
                postOrder.push_back(frame.node);
                frames.pop_back();
                stack.pop_back();
                continue;
            }
            // The frame's line counter moves on first, so a skipped or looping line is never
            // revisited when the frame is resumed.
            const std::size_t line = frame.line++;
            const int child = recipe.intermediate[line];
            // Only ingredient lines that name an intermediate lead to another dough.
            if (child == 0 || !recipe.isIngredient(line))
                continue;
            const int node = nodeOf(child);
            // nodeOf may have grown the vectors: the frame is looked up again.
            Frame& current = frames.back();
            // A child still on the walk closes a loop. Its edge is left out, which keeps the
            // recorded edges acyclic, so the reverse post order below puts every taker before what
            // it takes.
            if (m_state[std::size_t(node)] == 1) {
                const QString loop = m_graph.loopLine(stack, child);
                if (!m_problems.contains(loop))
                    m_problems.append(loop);
                continue;
            }
            // A finished child still gets the edge, so a shared intermediate collects a use from
            // each taker, but it is not walked twice.
            nodes[std::size_t(current.node)].edges.push_back({line, node});
            if (m_state[std::size_t(node)] == 0) {
                enter(node);
                frames.push_back({node, 0});
                stack.push_back(child);
            }
        }
    }

private:
    // Each recipe's own problems are added once, when it is first entered.
    void enter(int node) {
        m_state[std::size_t(node)] = 1;
        nodes[std::size_t(node)].discovered = m_discovered++;
        for (const QString& problem : m_graph.recipe(nodes[std::size_t(node)].recipe).problems)
            if (!m_problems.contains(problem))
                m_problems.append(problem);
    }

    recipes::RecipeGraph& m_graph;
    QStringList& m_problems;
    QHash<int, int> m_nodes;
    std::vector<char> m_state; // 0 unseen, 1 on the walk, 2 done
    int m_discovered = 0;
};

// The figures of a recipe for the view: its weighing rows, tolerance and own total.
struct ViewRecipe {
    scaling::WeighingRows rows;
    float tolerance = 0.0f;
    float baseTotal = 0.0f;
};

// baseTotal is the total of the recipe's lines at factor 1, which scaling works from; 0 means the
// recipe has no weight.
ViewRecipe viewOf(const recipes::RecipeGraph::Recipe& recipe) {
    ViewRecipe view;
    view.rows = scaling::weighingRows(recipe.data.weighingLines);
    view.tolerance = recipe.data.generalTolerance();
    view.baseTotal = scaling::scaledTotalKg(recipe.lines, 1.0f);
    return view;
}

// What the product's own pieces or kilograms come to in the amount field, in grams.
std::optional<qint64> ownGrams(const Product& product, const QStringList& pieces, const ViewRecipe& view) {
    // Kilograms are read with a point as the decimal sign and refused when not finite, negative or
    // above kMaxAmountKg; "2.5" gives 2500 grams.
    if (product.byWeight()) {
        const std::optional<double> kg = csv::number(product.kilograms, u'.');
        if (!kg || !std::isfinite(*kg) || *kg < 0 || *kg > scaling::kMaxAmountKg)
            return std::nullopt;
        return std::llround(*kg * 1000.0);
    }
    // Pieces go through the view's own conversion and its amount field text, so the grams equal
    // the figure the recipe view would show, in whole grams.
    const float amount =
        scaling::amountFromPieces(view.rows.weighings, pieces, view.rows.unitTexts, view.tolerance);
    if (!std::isfinite(amount) || std::fabs(double(amount)) > scaling::kMaxAmountKg)
        return std::nullopt;
    return gramsOf(scaling::amountFieldText(amount));
}
} // namespace

Result compute(const Day& day, recipes::RecipeGraph& graph, const Settings& settings, double mixerKg) {
    Result result;
    std::unordered_map<int, ViewRecipe> views; // per recipe, worked out once
    // std::unordered_map keeps references to its elements valid across later inserts, so the
    // returned reference survives further lookups.
    const auto viewFor = [&views, &graph](int index) -> const ViewRecipe& {
        auto it = views.find(index);
        if (it == views.end())
            it = views.emplace(index, viewOf(graph.recipe(index))).first;
        return it->second;
    };
    // -1 stays for products that are not ordered, are unreadable or are refused below.
    result.sheetOfProduct.assign(day.products.size(), -1);
    std::vector<QStringList> pieces(day.products.size()); // per product, as typed into the view
    Walk walk(graph, result.problems);
    std::vector<int> roots;
    for (std::size_t p = 0; p < day.products.size(); ++p) {
        const Product& product = day.products[p];
        if (!product.ordered())
            continue;
        const recipes::RecipeGraph::Recipe& recipe = graph.recipe(product.recipe);
        if (!recipe.readable) {
            for (const QString& problem : recipe.problems)
                if (!result.problems.contains(problem))
                    result.problems.append(problem);
            continue;
        }
        pieces[p] = product.pieceTexts();
        const std::optional<qint64> grams = ownGrams(product, pieces[p], viewFor(product.recipe));
        if (!grams) {
            result.problems.append(
                product.byWeight()
                    ? QStringLiteral("%1: %2 kg ist keine Teigmenge").arg(product.name, product.kilograms)
                    : QStringLiteral("%1: so viele Stück ergeben mehr Teig, als sich rechnen lässt")
                          .arg(product.name));
            continue;
        }
        const int node = walk.nodeOf(product.recipe);
        walk.nodes[std::size_t(node)].product = int(p);
        walk.nodes[std::size_t(node)].ownGrams = *grams;
        roots.push_back(node);
    }
    // Roots are walked in plan order, so the discovered numbers follow the plan.
    for (const int root : roots)
        walk.from(root);
    std::vector<Node>& nodes = walk.nodes;

    // Every dough before the doughs it goes into: the reverse of the walk's post order.
    std::vector<int> order(walk.postOrder.rbegin(), walk.postOrder.rend());
    // Depth is the longest chain of takers above a dough; each taker is handled before its
    // children, so a child's depth is final before its own edges are read. For example, if A takes
    // B and C and B takes C, the order is A, B, C: C gets 1 from A, then 2 from B.
    for (const int u : order)
        for (const Edge& edge : nodes[std::size_t(u)].edges) {
            Node& child = nodes[std::size_t(edge.child)];
            child.depth = std::max(child.depth, nodes[std::size_t(u)].depth + 1);
            child.used = true;
        }

    // In this order every taker of a dough has already pushed its use, so needed is complete when
    // the dough is scaled.
    for (const int u : order) {
        Node& node = nodes[std::size_t(u)];
        qint64 needed = node.ownGrams;
        for (const Use& use : node.uses)
            needed += use.grams;
        // A dough with nothing needed gets no sheet, such as an intermediate whose only takers
        // were refused and so pushed no use.
        if (needed <= 0)
            continue;
        const recipes::RecipeGraph::Recipe& recipe = graph.recipe(node.recipe);
        if (!recipe.readable)
            continue;
        const QString name = graph.catalogue().at(node.recipe).name;
        const ViewRecipe& view = viewFor(node.recipe);
        Sheet sheet;
        sheet.recipe = node.recipe;
        sheet.name = name;
        sheet.intermediate = node.used;
        sheet.depth = node.depth;
        sheet.product = node.product;
        sheet.neededGrams = needed;
        sheet.uses = node.uses;
        sheet.lossPercent = settings.lossOf(name);
        // The loss is added on top: 10000 g needed at 20 % gives 10000 / 0.8 = 12500 g mixed.
        sheet.mixedGrams =
            sheet.lossPercent > 0 ? std::llround(double(needed) / (1.0 - sheet.lossPercent / 100.0)) : needed;
        const std::optional<scaling::Scaled> scaled = scaling::scaleToAmount(
            amountText(sheet.mixedGrams), recipe.lines, view.rows.weighings, view.tolerance, view.baseTotal);
        if (!scaled) {
            result.problems.append(
                view.baseTotal == 0.0f
                    ? QStringLiteral("%1 hat kein Gewicht: Teig nicht berechnet").arg(quoted(name))
                    : QStringLiteral("%1: %2 sind mehr Teig, als sich rechnen lässt")
                          .arg(quoted(name), kgText(sheet.mixedGrams)));
            continue;
        }
        sheet.totalKg = scaled->totalKg;
        sheet.neededTotalKg = scaled->totalKg;
        // With a loss, the view's total for the needed amount is scaled separately; if that
        // scaling fails, the mixed total stays.
        if (sheet.mixedGrams != needed)
            if (const std::optional<scaling::Scaled> asNeeded = scaling::scaleToAmount(
                    amountText(needed), recipe.lines, view.rows.weighings, view.tolerance, view.baseTotal))
                sheet.neededTotalKg = asNeeded->totalKg;
        // When split gives nothing, the sheet keeps its default single batch holding the whole
        // total.
        if (const std::optional<mixerbatches::Batches> batches =
                mixerbatches::split(scaled->totalKg, mixerKg)) {
            sheet.batches = batches->count;
            sheet.perBatchKg = batches->perBatchKg;
            sheet.batchLine = mixerbatches::messageLine(scaled->totalKg, *batches);
        } else {
            sheet.perBatchKg = scaled->totalKg;
        }
        // With several batches the cells show one batch's figures.
        const QStringList cells = sheet.batches > 1
                                      ? mixerbatches::perBatchCells(recipe.lines, scaled->kilograms,
                                                                    {sheet.batches, sheet.perBatchKg})
                                      : scaled->weightCells;
        // Edge children are stored plus one, so 0 marks a line without a walked intermediate.
        std::vector<int> childOfLine(recipe.lines.size(), 0);
        for (const Edge& edge : node.edges)
            childOfLine[edge.line] = edge.child + 1;
        for (std::size_t i = 0; i < recipe.lines.size(); ++i) {
            SheetLine line;
            line.name = recipe.lines[i].name;
            line.cell = cells.value(qsizetype(i));
            // The grams come from the printed cell times the batches: a cell "12.345 kg" over 3
            // batches takes 37035 g, so later sums match the print.
            line.grams = gramsOf(line.cell) * sheet.batches;
            const bool ingredient = recipe.isIngredient(i);
            if (ingredient && childOfLine[i] > 0) {
                Node& child = nodes[std::size_t(childOfLine[i] - 1)];
                line.intermediate = child.recipe;
                // The child comes later in the order, so this use is counted into its needed
                // grams.
                child.uses.push_back({name, node.recipe, line.grams, sheet.batches, gramsOf(line.cell)});
            } else if (ingredient && recipe.intermediate[i] != 0) {
                line.intermediate = recipe.intermediate[i]; // a loop: named, not made
            } else if (ingredient) {
                line.rawMaterial = true;
            }
            sheet.lines.push_back(std::move(line));
        }
        QString notes;
        for (const QString& text : recipe.data.notesLines)
            notes += text + u'\r';
        // Only a product's sheet gets its pieces for the sums in the notes; an intermediate's
        // notes are calculated with none.
        sheet.notes = scaling::calculateNotes(notes, node.product >= 0 ? pieces[std::size_t(node.product)]
                                                                       : QStringList());
        node.sheet = int(result.sheets.size());
        result.sheets.push_back(std::move(sheet));
    }

    // Intermediates first, the deepest before those above them; otherwise the plan's order.
    std::vector<int> printOrder;
    // The address difference gives each node's index.
    for (const Node& node : nodes)
        if (node.sheet >= 0)
            printOrder.push_back(int(&node - nodes.data()));
    // Doughs that others take come first, even if they are also products: deeper first, then by
    // walk entry; the rest follow by plan index. stable_sort keeps the node order for full ties.
    std::stable_sort(printOrder.begin(), printOrder.end(), [&nodes](int a, int b) {
        const Node& x = nodes[std::size_t(a)];
        const Node& y = nodes[std::size_t(b)];
        if (x.used != y.used)
            return x.used;
        if (x.used)
            return x.depth != y.depth ? x.depth > y.depth : x.discovered < y.discovered;
        return x.product < y.product;
    });
    std::vector<Sheet> sheets;
    QHash<int, int> printed; // recipe → place among the sheets
    for (const int n : printOrder) {
        Node& node = nodes[std::size_t(n)];
        if (node.product >= 0)
            result.sheetOfProduct[std::size_t(node.product)] = int(sheets.size());
        printed.insert(node.recipe, int(sheets.size()));
        sheets.push_back(std::move(result.sheets[std::size_t(node.sheet)]));
    }
    result.sheets = std::move(sheets);

    // Who takes an intermediate, and what a raw material goes into, in the order of the sheets.
    struct Sum {
        RawMaterial material;
        // lastSheet marks the sheet that last added to this sum, so a material on several lines of
        // one sheet names that sheet once.
        std::size_t lastSheet = std::size_t(-1);
    };
    QHash<QString, Sum> raw;      // nameKey → sum
    QHash<QString, QString> keys; // name as written → nameKey
    // A sheet's name is in a raw material's list already only when two recipes share the name.
    QHash<QString, int> sheetsNamed;
    for (const Sheet& sheet : result.sheets)
        ++sheetsNamed[sheet.name];
    for (std::size_t s = 0; s < result.sheets.size(); ++s) {
        Sheet& sheet = result.sheets[s];
        // Takers are listed in the order their sheets print.
        std::stable_sort(sheet.uses.begin(), sheet.uses.end(), [&printed](const Use& a, const Use& b) {
            return printed.value(a.recipe) < printed.value(b.recipe);
        });
        const bool nameRepeats = sheetsNamed.value(sheet.name) > 1;
        for (const SheetLine& line : sheet.lines) {
            if (!line.rawMaterial)
                continue;
            auto key = keys.constFind(line.name);
            if (key == keys.cend())
                key = keys.insert(line.name, recipes::nameKey(line.name));
            Sum& sum = raw[*key];
            // The first spelling met, trimmed, becomes the shown name.
            if (sum.material.name.isEmpty())
                sum.material.name = line.name.trimmed();
            sum.material.grams += line.grams;
            if (sum.lastSheet != s && (!nameRepeats || !sum.material.recipes.contains(sheet.name)))
                sum.material.recipes.append(sheet.name);
            sum.lastSheet = s;
        }
    }
    // By name as the choosers sort them.
    QStringList names;
    // Pointers into raw stay valid because raw gets no more inserts.
    QHash<QString, RawMaterial*> byName;
    for (Sum& sum : raw) {
        names.append(sum.material.name);
        byName.insert(sum.material.name, &sum.material);
    }
    for (const QString& name : sortedForChooser(names))
        result.rawMaterials.push_back(std::move(*byName.value(name)));
    return result;
}

} // namespace planning
