#include "recipes/RecipeGraph.h"

#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <algorithm>

namespace recipes {

QString nameKey(const QString& name) { return name.trimmed().toCaseFolded(); }

bool RecipeGraph::Recipe::isIngredient(std::size_t line) const {
    const Rezeptur& l = lines[line];
    return !l.name.trimmed().isEmpty() && !l.weightText.isEmpty() && !(merged && l.grams == 0);
}

RecipeGraph::RecipeGraph(const Catalogue& catalogue) : m_catalogue(catalogue) {
    m_recipes.resize(std::size_t(std::max(1, catalogue.size())));
    m_recipeByKey.reserve(catalogue.size());
    m_recipeByName.reserve(catalogue.size());
    for (int i = 1; i < catalogue.size(); ++i) {
        m_recipeByKey.insert(nameKey(catalogue.at(i).name), i);
        m_recipeByName.insert(catalogue.at(i).name, i);
    }
    m_unreadable.problems.append(QStringLiteral("Rezept nicht lesbar"));
}

int RecipeGraph::recipeNamed(const QString& name) const { return m_recipeByKey.value(nameKey(name), 0); }

QString RecipeGraph::loopLine(const std::vector<int>& stack, int again) const {
    QStringList names;
    for (auto it = std::find(stack.begin(), stack.end(), again); it != stack.end(); ++it)
        names.append(m_catalogue.at(*it).name);
    names.append(m_catalogue.at(again).name);
    return QStringLiteral("Rezepte im Kreis: ") + names.join(QStringLiteral(" → "));
}

const RecipeFileData* RecipeGraph::baseData(const QString& name) {
    auto it = m_bases.find(name);
    if (it == m_bases.end()) {
        const int index = m_recipeByName.value(name, 0);
        std::optional<RecipeFileData> data;
        if (index > 0 && m_recipes[std::size_t(index)] && m_recipes[std::size_t(index)]->readable) {
            data = m_recipes[std::size_t(index)]->data;
        } else if (index > 0) {
            recipefile::ReadResult file = recipefile::readBaseRecipeFile(m_catalogue.at(index).path);
            if (file.status == recipefile::ReadResult::Status::Ok)
                data = std::move(file.data);
        }
        it = m_bases.insert(name, std::move(data));
    }
    return *it ? &**it : nullptr;
}

const RecipeGraph::Recipe& RecipeGraph::recipe(int index) {
    if (index < 1 || index >= m_catalogue.size())
        return m_unreadable;
    std::optional<Recipe>& slot = m_recipes[std::size_t(index)];
    if (slot)
        return *slot;
    Recipe r;
    const RezeptNamen& entry = m_catalogue.at(index);
    recipefile::ReadResult read = recipefile::readRecipeFile(entry.path);
    if (read.status != recipefile::ReadResult::Status::Ok) {
        r.problems.append(QStringLiteral("Rezept nicht lesbar: ") + entry.name);
        return *(slot = std::move(r));
    }
    r.readable = true;
    r.data = std::move(read.data);
    r.lines = r.data.ingredients();
    // A base recipe of "Grund" stands on its own; a derived recipe stores differences to its base.
    const bool isBase = entry.path.contains(QStringLiteral("/Grund/"));
    if (!isBase && !r.data.baseRecipe.isEmpty()) {
        if (const RecipeFileData* base = baseData(r.data.baseRecipe)) {
            recipefile::applyBaseRecipe(r.lines, *base);
        } else {
            r.merged = false;
            r.problems.append(QStringLiteral("Grundrezept nicht lesbar: ") + r.data.baseRecipe);
        }
    }
    r.intermediate.reserve(r.lines.size());
    for (const Rezeptur& line : r.lines) {
        auto named = m_named.constFind(line.name);
        if (named == m_named.cend())
            named = m_named.insert(line.name, recipeNamed(line.name));
        r.intermediate.push_back(*named);
    }
    return *(slot = std::move(r));
}

} // namespace recipes
