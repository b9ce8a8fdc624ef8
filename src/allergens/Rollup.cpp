/*
 * Rolls allergens up depth-first: walk merges the declaration of each ingredient line, taking raw
 * materials from the allergen file or the name rules (cached by name key) and walking base recipes
 * in turn. m_done memoizes results by catalogue index unless a loop lay below, and m_onStack marks
 * the current path. recipeLines does both for one recipe with a freshly loaded file.
 */
#include "allergens/Rollup.h"

#include "allergens/NameRules.h"
#include "recipes/Catalogue.h"

#include <algorithm>

namespace allergens {

namespace {
// Keeps the first spelling of each name under recipes::sameName; an empty list takes the names as
// they are, without comparing them among themselves.
void appendDistinct(QStringList& into, const QStringList& names) {
    if (into.isEmpty()) {
        into = names;
        return;
    }
    for (const QString& name : names)
        if (std::none_of(into.cbegin(), into.cend(),
                         [&name](const QString& kept) { return recipes::sameName(kept, name); }))
            into.append(name);
}

const QString kList = QStringLiteral(", ");
} // namespace

void Declaration::merge(const Declaration& other) {
    contains |= other.contains;
    traces |= other.traces;
    appendDistinct(unknown, other.unknown);
    appendDistinct(unconfirmed, other.unconfirmed);
    for (const QString& line : other.problems)
        if (!problems.contains(line))
            problems.append(line);
}

QStringList viewLines(const Declaration& d) {
    const QString contained = d.contains.text();
    // An empty contains set still gives a first line, "Allergene: keine".
    QStringList lines{QStringLiteral("Allergene: ") +
                      (contained.isEmpty() ? QStringLiteral("keine") : contained)};
    const Set traces = d.shownTraces();
    if (!traces.isEmpty())
        lines.append(QStringLiteral("Kann Spuren enthalten: ") + traces.text());
    if (!d.unknown.isEmpty())
        lines.append(QStringLiteral("Ohne Angabe: ") + d.unknown.join(kList));
    if (!d.unconfirmed.isEmpty())
        lines.append(QStringLiteral("nicht bestätigt: ") + d.unconfirmed.join(kList));
    lines.append(d.problems);
    return lines;
}

Rollup::Rollup(const Catalogue& catalogue, const AllergenFile& file)
    : m_catalogue(catalogue), m_file(file), m_ownGraph(std::in_place, catalogue), m_graph(*m_ownGraph) {
    // Index 0 is never a recipe (an ingredient's recipe 0 means a raw material), so valid indices
    // start at 1, and the vectors get one slot even for an empty catalogue.
    const std::size_t size = std::size_t(qMax(1, catalogue.size()));
    m_done.resize(size);
    m_onStack.assign(size, 0);
}

Rollup::Rollup(recipes::RecipeGraph& graph, const AllergenFile& file)
    : m_catalogue(graph.catalogue()), m_file(file), m_graph(graph) {
    const std::size_t size = std::size_t(qMax(1, m_catalogue.size()));
    m_done.resize(size);
    m_onStack.assign(size, 0);
}

Declaration Rollup::ofRecipe(int index) {
    // Index 0 and indices out of range give an empty Declaration; ofRecipe discards the looped
    // flag.
    if (index < 1 || index >= m_catalogue.size())
        return {};
    std::vector<int> stack;
    bool looped = false;
    return walk(index, stack, looped);
}

Declaration Rollup::ofRawMaterial(const QString& name) { return rawMaterial(name, nameKey(name)); }

const Declaration& Rollup::rawMaterial(const QString& name, const QString& key) {
    if (const auto it = m_raw.constFind(key); it != m_raw.cend())
        return *it;
    // Only the first spelling met for a key is recorded and shown; later spellings hit the cache
    // above.
    const QString shown = name.trimmed();
    m_rawNames.append(shown);
    Declaration d;
    // A file entry wins over the name rules even when unconfirmed; a suggestion is always listed
    // as unconfirmed, and a name neither knows is unknown.
    if (const Entry* entry = m_file.find(key)) {
        d.contains = entry->contains;
        d.traces = entry->traces;
        if (!entry->confirmed)
            d.unconfirmed.append(shown);
    } else if (const std::optional<Set> suggestion = suggest(name)) {
        d.contains = *suggestion;
        d.unconfirmed.append(shown);
    } else {
        d.unknown.append(shown);
    }
    return *m_raw.insert(key, d);
}

QStringList Rollup::rawMaterials() {
    // Walks every recipe so that rawMaterial records each raw material in catalogue order.
    m_graph.prepareAll();
    for (int i = 1; i < m_catalogue.size(); ++i)
        ofRecipe(i);
    return m_rawNames;
}

Declaration Rollup::walk(int index, std::vector<int>& stack, bool& looped) {
    if (const auto& done = m_done[std::size_t(index)])
        return *done;
    Declaration d;
    stack.push_back(index);
    m_onStack[std::size_t(index)] = 1;
    bool loopBelow = false;
    for (const Ingredient& ingredient : ingredientsOf(index, d.problems)) {
        if (ingredient.recipe == 0) {
            d.merge(rawMaterial(ingredient.name, ingredient.key));
            continue;
        }
        // Example: A uses B and B uses A. Walking A puts [A, B] on the stack, B's line naming A
        // becomes a loop problem, and neither A nor B is memoized.
        if (m_onStack[std::size_t(ingredient.recipe)]) {
            d.problems.append(m_graph.loopLine(stack, ingredient.recipe));
            loopBelow = true;
            continue;
        }
        bool inner = false;
        d.merge(walk(ingredient.recipe, stack, inner));
        loopBelow = loopBelow || inner;
    }
    // Popping before returning keeps the stack and m_onStack to the current path only, so a recipe
    // used twice side by side is not a loop.
    stack.pop_back();
    m_onStack[std::size_t(index)] = 0;
    // A result cut short by a loop holds only what this entry point reached.
    if (loopBelow)
        looped = true;
    else
        m_done[std::size_t(index)] = d;
    return d;
}

std::vector<Rollup::Ingredient> Rollup::ingredientsOf(int index, QStringList& problems) {
    const recipes::RecipeGraph::Recipe& recipe = m_graph.recipe(index);
    problems.append(recipe.problems);
    std::vector<Ingredient> ingredients;
    ingredients.reserve(recipe.lines.size());
    for (std::size_t i = 0; i < recipe.lines.size(); ++i) {
        if (!recipe.isIngredient(i))
            continue;
        const QString& name = recipe.lines[i].name;
        // nameKey is computed once per written name and reused across recipes through m_keys.
        auto key = m_keys.constFind(name);
        if (key == m_keys.cend())
            key = m_keys.insert(name, nameKey(name));
        ingredients.push_back({name, *key, recipe.intermediate[i]});
    }
    return ingredients;
}

QStringList recipeLines(const Catalogue& catalogue, int index, const QString& recipeFolder,
                        AllergenFile::Status* status) {
    AllergenFile file;
    const AllergenFile::Status found = file.load(AllergenFile::pathIn(recipeFolder));
    if (status)
        *status = found;
    // The status is reported even for an index out of range; the roll-up and its graph are built
    // only for a valid one.
    if (index < 1 || index >= catalogue.size())
        return {};
    Rollup rollup(catalogue, file);
    return viewLines(rollup.ofRecipe(index));
}

} // namespace allergens
