#include "recipes/RecipeGraph.h"

#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <numeric>

namespace recipes {

QString nameKey(const QString& name) { return name.trimmed().toCaseFolded(); }

// Qt folds case one character for one, as toCaseFolded() does.
bool sameName(QStringView a, QStringView b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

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

RecipeGraph::Read RecipeGraph::read(const QString& path, bool asBase, TextPool& pool) {
    Read result;
    Recipe& r = result.recipe;
    // The lines live on as `lines`; a base's as the grams it adds.
    const bool asGrams = asBase || path.contains(QStringLiteral("/Grund/"));
    const std::function<QString(QStringView)> text = [&pool](QStringView part) { return pool.shared(part); };
    recipefile::ReadResult file = recipefile::readRecipeFile(path, asBase, [&](const QString& line) {
        if (asGrams)
            result.grams.push_back(recipefile::baseGramsOfLine(line));
        if (!asBase)
            r.lines.push_back(recipefile::parseIngredientLine(line, text));
    });
    if (file.status != recipefile::ReadResult::Status::Ok)
        return Read();
    r.readable = true;
    r.data = std::move(file.data);
    return result;
}

void RecipeGraph::readAll(std::vector<std::pair<QString, Read>>& files, bool asBase) {
    struct Piece {
        std::pair<QString, Read>* first;
        std::size_t count;
    };
    const auto readPiece = [asBase](const Piece& piece) {
        TextPool pool;
        for (std::size_t i = 0; i < piece.count; ++i)
            piece.first[i].second = read(piece.first[i].first, asBase, pool);
    };
    // Waking the pool costs what reading a few dozen small files costs.
    constexpr std::size_t kPiece = 32;
    if (files.size() <= kPiece) {
        readPiece({files.data(), files.size()});
        return;
    }
    std::vector<Piece> pieces;
    const std::size_t size =
        std::max(kPiece, files.size() / std::size_t(4 * std::max(1, QThread::idealThreadCount())) + 1);
    for (std::size_t at = 0; at < files.size(); at += size)
        pieces.push_back({files.data() + at, std::min(size, files.size() - at)});
    QtConcurrent::blockingMap(pieces, readPiece);
}

const std::vector<int>* RecipeGraph::baseGramsOf(const QString& name) {
    auto it = m_bases.find(name);
    if (it == m_bases.end()) {
        const int index = m_index->byName.value(name, 0);
        std::optional<std::vector<int>> grams;
        // A base of "Grund" is read as a recipe of the graph, so that it is read once.
        if (index > 0 && !m_recipes[std::size_t(index)] &&
            m_catalogue.at(index).path.contains(QStringLiteral("/Grund/")))
            recipe(index);
        if (const auto known = m_gramsOfRead.constFind(index); known != m_gramsOfRead.cend()) {
            grams = *known;
        } else if (index > 0) {
            Read file = read(m_catalogue.at(index).path, true, m_texts);
            if (file.recipe.readable)
                grams = std::move(file.grams);
        }
        it = m_bases.insert(name, std::move(grams));
    }
    return *it ? &**it : nullptr;
}

QString RecipeGraph::TextPool::shared(QStringView text) {
    if (text.isEmpty())
        return QString();
    if (const auto known = m_texts.find(text); known != m_texts.end())
        return *known;
    return *m_texts.insert(text.toString()).first;
}

void RecipeGraph::prepareAll() {
    std::vector<int> all(std::size_t(std::max(0, m_catalogue.size() - 1)));
    std::iota(all.begin(), all.end(), 1);
    prepare(std::move(all));
}

void RecipeGraph::prepare(std::vector<int> indices) {
    while (!indices.empty()) {
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        std::erase_if(indices, [this](int index) {
            return index < 1 || index >= m_catalogue.size() || m_recipes[std::size_t(index)] ||
                   m_prepared.contains(index);
        });
        // The bases first, so that the recipes built on them find them read.
        std::vector<int> bases;
        for (const int index : indices)
            if (m_catalogue.at(index).path.contains(QStringLiteral("/Grund/")))
                bases.push_back(index);
        for (const bool asBase : {true, false}) {
            std::vector<std::pair<QString, Read>> files;
            std::vector<int> of;
            for (const int index : indices)
                if (std::binary_search(bases.begin(), bases.end(), index) == asBase) {
                    files.emplace_back(m_catalogue.at(index).path, Read());
                    of.push_back(index);
                }
            readAll(files, false);
            // What is unreadable is left to recipe(), which names it.
            for (std::size_t i = 0; i < files.size(); ++i)
                if (files[i].second.recipe.readable)
                    m_prepared.emplace(of[i], std::move(files[i].second));
            if (asBase)
                for (const int index : of)
                    recipe(index);
        }
        // The bases the others name that are not among them, read together.
        QStringList baseNames;
        for (const int index : indices) {
            const auto prepared = m_prepared.find(index);
            if (prepared == m_prepared.end() || std::binary_search(bases.begin(), bases.end(), index))
                continue;
            const QString& base = prepared->second.recipe.data.baseRecipe;
            const int baseIndex = m_index->byName.value(base, 0);
            if (!base.isEmpty() && baseIndex > 0 && !m_bases.contains(base) &&
                !m_gramsOfRead.contains(baseIndex) && !m_recipes[std::size_t(baseIndex)] &&
                !baseNames.contains(base))
                baseNames.append(base);
        }
        std::vector<std::pair<QString, Read>> baseFiles;
        for (const QString& name : std::as_const(baseNames))
            baseFiles.emplace_back(m_catalogue.at(m_index->byName.value(name)).path, Read());
        readAll(baseFiles, true);
        for (qsizetype i = 0; i < baseNames.size(); ++i)
            if (baseFiles[std::size_t(i)].second.recipe.readable)
                m_bases.insert(baseNames[i], std::move(baseFiles[std::size_t(i)].second.grams));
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
    const RezeptNamen& entry = m_catalogue.at(index);
    Read file;
    if (const auto prepared = m_prepared.find(index); prepared != m_prepared.end()) {
        file = std::move(prepared->second);
        m_prepared.erase(prepared);
    } else {
        file = read(entry.path, false, m_texts);
    }
    slot = std::make_unique<Recipe>(std::move(file.recipe));
    Recipe& r = *slot;
    if (!r.readable) {
        r.problems.append(QStringLiteral("Rezept nicht lesbar: ") + entry.name);
        return r;
    }
    // A base recipe of "Grund" stands on its own; a derived recipe stores differences to its base.
    const bool isBase = entry.path.contains(QStringLiteral("/Grund/"));
    if (isBase) {
        m_gramsOfRead.insert(index, std::move(file.grams));
    } else if (!r.data.baseRecipe.isEmpty()) {
        if (const std::vector<int>* base = baseGramsOf(r.data.baseRecipe)) {
            recipefile::applyBaseRecipe(r.lines, *base);
            for (Rezeptur& line : r.lines)
                line.weightText = m_texts.shared(line.weightText);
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
