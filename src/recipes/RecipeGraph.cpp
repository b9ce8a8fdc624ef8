#include "recipes/RecipeGraph.h"

#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <atomic>
#include <numeric>

namespace recipes {

QString nameKey(const QString& name) {
    // Latin-1 letters fold within Latin-1 (µ aside), one copy instead of two; a plan and a cost
    // list make thousands of keys.
    const QStringView trimmed = QStringView(name).trimmed();
    QString key(trimmed.size(), Qt::Uninitialized);
    QChar* out = key.data();
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        if (u >= 0x100 || u == 0xB5)
            return name.trimmed().toCaseFolded();
        *out++ = QChar((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) ? u + 0x20 : u);
    }
    return key;
}

// Qt folds case one character for one, as toCaseFolded() does.
bool sameName(QStringView a, QStringView b) {
    const QStringView x = a.trimmed();
    const QStringView y = b.trimmed();
    // Names written alike are the common case, and comparing without case is slow.
    return x == y || x.compare(y, Qt::CaseInsensitive) == 0;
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
    const bool asGrams = asBase || Catalogue::inBaseFolder(path);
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

const std::vector<int>* RecipeGraph::baseGramsOf(const QString& name) {
    auto it = m_bases.find(name);
    if (it == m_bases.end()) {
        const int index = m_index->byName.value(name, 0);
        std::optional<std::vector<int>> grams;
        // A base of "Grund" is read as a recipe of the graph, so that it is read once.
        if (index > 0 && !m_recipes[std::size_t(index)] &&
            Catalogue::inBaseFolder(m_catalogue.at(index).path))
            recipe(index);
        if (const auto known = m_gramsOfRead.constFind(index); known != m_gramsOfRead.cend()) {
            grams = *known;
        } else if (index > 0) {
            Read file = read(m_catalogue.at(index).path, true, m_texts);
            if (file.recipe.readable)
                grams = std::move(file.grams);
        }
        it = m_bases.emplace(name, std::move(grams));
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
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const auto known = [this](int index) {
        return index < 1 || index >= m_catalogue.size() || m_recipes[std::size_t(index)] ||
               m_prepared.contains(index);
    };
    std::erase_if(indices, known);
    // What a piece meets below its recipes (their bases, the recipes their lines name) it reads
    // itself, once for all pieces: one round on the thread pool instead of one per level.
    std::unique_ptr<std::atomic<bool>[]> claimed(new std::atomic<bool>[std::size_t(m_catalogue.size())] {});
    for (const int index : indices)
        claimed[std::size_t(index)] = true;
    const auto claim = [&](int index) {
        return !known(index) && !claimed[std::size_t(index)].exchange(true);
    };
    struct Piece {
        std::vector<int> todo;
        std::vector<std::pair<int, Read>> read;
        std::vector<std::pair<QString, Read>> bases; // of "Grund" without the first line, read as bases
    };
    // The graph is only read while the pieces run.
    const auto readPiece = [&](Piece& piece) {
        TextPool pool;
        QHash<QString, int> named;
        // In catalogue order, as the file system lists them (much the quicker); what is met on the
        // way after them.
        for (std::size_t next = 0; next < piece.todo.size(); ++next) {
            const int index = piece.todo[next];
            const QString& path = m_catalogue.at(index).path;
            Read file = read(path, false, pool);
            if (file.recipe.readable) {
                file.recipe.intermediate.reserve(file.recipe.lines.size());
                for (const Rezeptur& line : file.recipe.lines) {
                    auto next = named.constFind(line.name);
                    if (next == named.cend())
                        next = named.insert(line.name, recipeNamed(line.name));
                    file.recipe.intermediate.push_back(*next);
                    if (*next != 0 && claim(*next))
                        piece.todo.push_back(*next);
                }
                const QString& base = file.recipe.data.baseRecipe;
                const int baseIndex =
                    base.isEmpty() || Catalogue::inBaseFolder(path) ? 0 : m_index->byName.value(base, 0);
                if (baseIndex != 0 && !m_bases.contains(base) && !m_gramsOfRead.contains(baseIndex) &&
                    claim(baseIndex)) {
                    if (Catalogue::inBaseFolder(m_catalogue.at(baseIndex).path))
                        piece.todo.push_back(baseIndex);
                    else
                        piece.bases.emplace_back(base, read(m_catalogue.at(baseIndex).path, true, pool));
                }
            }
            piece.read.emplace_back(index, std::move(file));
        }
        // A derived recipe whose base this piece read gets the base's weights here, on this thread.
        QHash<int, const std::vector<int>*> gramsOfIndex;
        for (const auto& [index, file] : piece.read)
            if (file.recipe.readable && Catalogue::inBaseFolder(m_catalogue.at(index).path))
                gramsOfIndex.insert(index, &file.grams);
        QHash<QString, const std::vector<int>*> gramsOfName;
        for (const auto& [name, base] : piece.bases)
            if (base.recipe.readable)
                gramsOfName.insert(name, &base.grams);
        for (auto& [index, file] : piece.read) {
            Recipe& r = file.recipe;
            if (!r.readable || Catalogue::inBaseFolder(m_catalogue.at(index).path) ||
                r.data.baseRecipe.isEmpty())
                continue;
            const int baseIndex = m_index->byName.value(r.data.baseRecipe, 0);
            const std::vector<int>* grams = Catalogue::inBaseFolder(m_catalogue.at(baseIndex).path)
                                                ? gramsOfIndex.value(baseIndex)
                                                : gramsOfName.value(r.data.baseRecipe);
            if (baseIndex == 0 || !grams)
                continue;
            recipefile::applyBaseRecipe(r.lines, *grams);
            for (Rezeptur& line : r.lines)
                line.weightText = pool.shared(line.weightText);
            file.baseAdded = true;
        }
    };
    // Waking the pool costs what reading a few dozen small files costs.
    constexpr std::size_t kPiece = 32;
    const std::size_t size =
        std::max(kPiece, indices.size() / std::size_t(4 * std::max(1, QThread::idealThreadCount())) + 1);
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < indices.size(); at += size)
        pieces.push_back(
            {std::vector<int>(indices.begin() + std::ptrdiff_t(at),
                              indices.begin() + std::ptrdiff_t(std::min(at + size, indices.size()))),
             {},
             {}});
    if (pieces.size() == 1)
        readPiece(pieces.front());
    else if (pieces.size() > 1)
        QtConcurrent::blockingMap(pieces, readPiece);
    // What is unreadable is left to recipe(), which names it.
    for (Piece& piece : pieces) {
        for (auto& [index, file] : piece.read)
            if (file.recipe.readable)
                m_prepared.emplace(index, std::move(file));
        for (auto& [name, base] : piece.bases)
            if (base.recipe.readable && !m_bases.contains(name))
                m_bases.emplace(name, std::move(base.grams));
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
    const bool isBase = Catalogue::inBaseFolder(entry.path);
    if (isBase) {
        m_gramsOfRead.emplace(index, std::move(file.grams));
    } else if (!r.data.baseRecipe.isEmpty() && !file.baseAdded) {
        if (const std::vector<int>* base = baseGramsOf(r.data.baseRecipe)) {
            recipefile::applyBaseRecipe(r.lines, *base);
            for (Rezeptur& line : r.lines)
                line.weightText = m_texts.shared(line.weightText);
        } else {
            r.merged = false;
            r.problems.append(QStringLiteral("Grundrezept nicht lesbar: ") + r.data.baseRecipe);
        }
    }
    // Named already where it was read ahead.
    if (r.intermediate.size() == r.lines.size())
        return r;
    r.intermediate.clear();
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
