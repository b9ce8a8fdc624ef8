#include "allergens/Rollup.h"

#include "allergens/NameRules.h"
#include "platform/NativePaths.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <algorithm>

namespace allergens {

namespace {
void appendDistinct(QStringList& into, const QStringList& names) {
    if (into.isEmpty()) {
        into = names;
        return;
    }
    for (const QString& name : names) {
        const QString key = nameKey(name);
        bool known = false;
        for (const QString& kept : into)
            if (nameKey(kept) == key) {
                known = true;
                break;
            }
        if (!known)
            into.append(name);
    }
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

Rollup::Rollup(const Catalogue& catalogue, const AllergenFile& file) : m_catalogue(catalogue), m_file(file) {
    const std::size_t size = std::size_t(qMax(1, catalogue.size()));
    m_done.resize(size);
    m_onStack.assign(size, 0);
    m_recipeByKey.reserve(catalogue.size());
    m_recipeByName.reserve(catalogue.size());
    for (int i = 1; i < catalogue.size(); ++i) {
        m_recipeByKey.insert(nameKey(catalogue.at(i).name), i);
        m_recipeByName.insert(catalogue.at(i).name, i);
    }
}

Declaration Rollup::ofRecipe(int index) {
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
    const QString shown = name.trimmed();
    m_rawNames.append(shown);
    Declaration d;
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
        if (m_onStack[std::size_t(ingredient.recipe)]) {
            QStringList names;
            auto from = std::find(stack.begin(), stack.end(), ingredient.recipe);
            for (auto it = from; it != stack.end(); ++it)
                names.append(m_catalogue.at(*it).name);
            names.append(m_catalogue.at(ingredient.recipe).name);
            d.problems.append(QStringLiteral("Rezepte im Kreis: ") + names.join(QStringLiteral(" → ")));
            loopBelow = true;
            continue;
        }
        bool inner = false;
        d.merge(walk(ingredient.recipe, stack, inner));
        loopBelow = loopBelow || inner;
    }
    stack.pop_back();
    m_onStack[std::size_t(index)] = 0;
    // A result cut short by a loop holds only what this entry point reached.
    if (loopBelow)
        looped = true;
    else
        m_done[std::size_t(index)] = d;
    return d;
}

const RecipeFileData* Rollup::baseData(const QString& name) {
    auto it = m_bases.find(name);
    if (it == m_bases.end()) {
        const int index = m_recipeByName.value(name, 0);
        std::optional<RecipeFileData> data;
        if (const auto read = m_baseFiles.constFind(index); read != m_baseFiles.cend()) {
            data = *read;
        } else if (index > 0) {
            recipefile::ReadResult file = recipefile::readBaseRecipeFile(m_catalogue.at(index).path);
            if (file.status == recipefile::ReadResult::Status::Ok)
                data = std::move(file.data);
        }
        it = m_bases.insert(name, std::move(data));
    }
    return *it ? &**it : nullptr;
}

std::vector<Rollup::Ingredient> Rollup::ingredientsOf(int index, QStringList& problems) {
    const RezeptNamen& entry = m_catalogue.at(index);
    const recipefile::ReadResult read = recipefile::readRecipeFile(entry.path);
    if (read.status != recipefile::ReadResult::Status::Ok) {
        problems.append(QStringLiteral("Rezept nicht lesbar: ") + entry.name);
        return {};
    }
    std::vector<Rezeptur> lines = read.data.ingredients();
    // Weights of a derived recipe are differences: only with its base is a 0 known to be one.
    bool merged = true;
    const bool isBase = entry.path.contains(QStringLiteral("/Grund/"));
    // A base recipe read here serves the recipes derived from it too.
    if (isBase)
        m_baseFiles.insert(index, read.data);
    if (!isBase && !read.data.baseRecipe.isEmpty()) {
        if (const RecipeFileData* base = baseData(read.data.baseRecipe)) {
            recipefile::applyBaseRecipe(lines, *base);
        } else {
            merged = false;
            problems.append(QStringLiteral("Grundrezept nicht lesbar: ") + read.data.baseRecipe);
        }
    }
    std::vector<Ingredient> ingredients;
    ingredients.reserve(lines.size());
    for (const Rezeptur& line : lines) {
        if (line.name.trimmed().isEmpty() || line.weightText.isEmpty() || (merged && line.grams == 0))
            continue;
        auto named = m_named.constFind(line.name);
        if (named == m_named.cend()) {
            const QString key = nameKey(line.name);
            named = m_named.insert(line.name, {key, m_recipeByKey.value(key, 0)});
        }
        ingredients.push_back({line.name, named->key, named->recipe});
    }
    return ingredients;
}

QStringList recipeLines(const Catalogue& catalogue, int index, const QString& recipeFolder,
                        AllergenFile::Status* status) {
    AllergenFile file;
    const AllergenFile::Status found = file.load(AllergenFile::pathIn(recipeFolder));
    if (status)
        *status = found;
    if (index < 1 || index >= catalogue.size())
        return {};
    Rollup rollup(catalogue, file);
    return viewLines(rollup.ofRecipe(index));
}

} // namespace allergens
