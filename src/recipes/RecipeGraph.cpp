#include "recipes/RecipeGraph.h"

#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

namespace recipes {

QString nameKey(const QString& name) { return name.trimmed().toCaseFolded(); }

bool RecipeGraph::Recipe::isIngredient(std::size_t line) const {
    const Rezeptur& l = lines[line];
    return !l.name.trimmed().isEmpty() && !l.weightText.isEmpty() && !(merged && l.grams == 0);
}

RecipeGraph::RecipeGraph(const Catalogue& catalogue)
    : m_catalogue(catalogue), m_index(catalogue.nameIndex()) {
    m_recipes.resize(std::size_t(std::max(1, catalogue.size())));
    m_unreadable.problems.append(QStringLiteral("Rezept nicht lesbar"));
}

int RecipeGraph::recipeNamed(const QString& name) const { return m_index->byKey.value(nameKey(name), 0); }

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
        const int index = m_index->byName.value(name, 0);
        std::optional<RecipeFileData> data;
        if (index > 0 && m_recipes[std::size_t(index)] && m_recipes[std::size_t(index)]->readable) {
            data = m_recipes[std::size_t(index)]->data;
        } else if (const auto prepared = m_prepared.constFind(index); prepared != m_prepared.cend()) {
            data = *prepared;
        } else if (index > 0) {
            recipefile::ReadResult file = recipefile::readBaseRecipeFile(m_catalogue.at(index).path);
            if (file.status == recipefile::ReadResult::Status::Ok)
                data = std::move(file.data);
        }
        it = m_bases.insert(name, std::move(data));
    }
    return *it ? &**it : nullptr;
}

namespace {
// The files at these paths, read and parsed on the thread pool, in the order of the paths.
QList<recipefile::ReadResult> readAll(const QStringList& paths, bool asBase) {
    return QtConcurrent::blockingMapped<QList<recipefile::ReadResult>>(paths, [asBase](const QString& path) {
        return asBase ? recipefile::readBaseRecipeFile(path) : recipefile::readRecipeFile(path);
    });
}
} // namespace

void RecipeGraph::prepare(std::vector<int> indices) {
    while (!indices.empty()) {
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        std::erase_if(indices, [this](int index) {
            return index < 1 || index >= m_catalogue.size() || m_recipes[std::size_t(index)] ||
                   m_prepared.contains(index);
        });
        QStringList paths;
        for (const int index : indices)
            paths.append(m_catalogue.at(index).path);
        const QList<recipefile::ReadResult> read = readAll(paths, false);
        // What is unreadable is left to recipe(), which names it.
        QStringList baseNames;
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (read[i].status != recipefile::ReadResult::Status::Ok)
                continue;
            m_prepared.insert(indices[std::size_t(i)], read[i].data);
            const QString& base = read[i].data.baseRecipe;
            if (!base.isEmpty() && !paths[i].contains(QStringLiteral("/Grund/")) && !m_bases.contains(base) &&
                !baseNames.contains(base))
                baseNames.append(base);
        }
        QStringList basePaths;
        QStringList baseOf;
        for (const QString& name : std::as_const(baseNames)) {
            const int index = m_index->byName.value(name, 0);
            const bool known =
                index > 0 && ((m_recipes[std::size_t(index)] && m_recipes[std::size_t(index)]->readable) ||
                              m_prepared.contains(index));
            if (index > 0 && !known) {
                basePaths.append(m_catalogue.at(index).path);
                baseOf.append(name);
            }
        }
        const QList<recipefile::ReadResult> bases = readAll(basePaths, true);
        for (qsizetype i = 0; i < bases.size(); ++i)
            if (bases[i].status == recipefile::ReadResult::Status::Ok)
                m_bases.insert(baseOf[i], bases[i].data);
        std::vector<int> named;
        for (const int index : indices)
            for (const int next : recipe(index).intermediate)
                if (next != 0)
                    named.push_back(next);
        indices = std::move(named);
    }
}

const RecipeGraph::Recipe& RecipeGraph::recipe(int index) {
    if (index < 1 || index >= m_catalogue.size())
        return m_unreadable;
    std::unique_ptr<Recipe>& slot = m_recipes[std::size_t(index)];
    if (slot)
        return *slot;
    slot = std::make_unique<Recipe>();
    Recipe& r = *slot;
    const RezeptNamen& entry = m_catalogue.at(index);
    recipefile::ReadResult read;
    if (const auto prepared = m_prepared.find(index); prepared != m_prepared.end()) {
        read.status = recipefile::ReadResult::Status::Ok;
        read.data = std::move(*prepared);
        m_prepared.erase(prepared);
    } else {
        read = recipefile::readRecipeFile(entry.path);
    }
    if (read.status != recipefile::ReadResult::Status::Ok) {
        r.problems.append(QStringLiteral("Rezept nicht lesbar: ") + entry.name);
        return r;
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
    return r;
}

} // namespace recipes
