#include "versions/VersionDiff.h"

#include "platform/NativePaths.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QFile>
#include <QHash>
#include <algorithm>

namespace versions {
namespace {
QByteArray readAll(const QString& path) {
    QFile file;
    return nativepaths::openForReading(file, path) ? file.readAll() : QByteArray();
}

// Name of an ingredient or weighing line: the text before the first "#", or the whole line.
QString nameOf(const QString& line) {
    const qsizetype hash = line.indexOf(u'#');
    return (hash < 0 ? line : line.left(hash)).trimmed();
}
QString weightOf(const QString& line) {
    const qsizetype hash = line.indexOf(u'#');
    return hash < 0 ? QString() : line.mid(hash + 1).trimmed();
}

// Pairs of line indices (-1: no line on that side) in the order the newer state reads, each
// older line shown just before the line that followed it. Lines pair by key, the k-th line of a
// key with the k-th. What is left pairs by position when `samePlace` allows it: a line renamed in
// its place, as long as its weight stayed (a new ingredient with another weight is new).
using Pair = std::pair<int, int>;
// Keys are views into the lines, which outlive the pairing: no copy per line.
using Key = QStringView (*)(const QString&);
using SamePlace = bool (*)(const QString& older, const QString& newer);
std::vector<Pair> pairLines(const QStringList& older, const QStringList& newer, Key key, SamePlace samePlace) {
    std::vector<int> newFor(std::size_t(older.size()), -1);
    std::vector<int> oldFor(std::size_t(newer.size()), -1);
    // The older lines of a key not paired yet, in order: the first by key, the others linked.
    QHash<QStringView, int> waiting;
    waiting.reserve(older.size());
    std::vector<int> nextOfKey(std::size_t(older.size()), -1);
    for (int i = int(older.size()) - 1; i >= 0; --i) {
        if (QStringView(older[i]).trimmed().isEmpty())
            continue;
        int& first = waiting[key(older[i])];
        nextOfKey[std::size_t(i)] = first - 1; // -1: the last of its key
        first = i + 1; // 0 is "none": a new entry of the hash starts at 0
    }
    for (int j = 0; j < newer.size(); ++j) {
        if (QStringView(newer[j]).trimmed().isEmpty())
            continue;
        const auto found = waiting.find(key(newer[j]));
        if (found == waiting.end() || *found == 0)
            continue;
        const int i = *found - 1;
        *found = nextOfKey[std::size_t(i)] + 1;
        newFor[std::size_t(i)] = j;
        oldFor[std::size_t(j)] = i;
    }
    for (int j = 0; j < newer.size() && j < older.size(); ++j)
        if (oldFor[std::size_t(j)] < 0 && newFor[std::size_t(j)] < 0 && !newer[j].trimmed().isEmpty() &&
            !older[j].trimmed().isEmpty() && samePlace(older[j], newer[j])) {
            oldFor[std::size_t(j)] = j;
            newFor[std::size_t(j)] = j;
        }
    std::vector<Pair> pairs;
    int shownOld = 0; // older lines before this index are placed
    const auto placeOlderUpTo = [&](int end) {
        for (; shownOld < end; ++shownOld)
            if (newFor[std::size_t(shownOld)] < 0 && !older[shownOld].trimmed().isEmpty())
                pairs.emplace_back(shownOld, -1);
    };
    for (int j = 0; j < newer.size(); ++j) {
        if (newer[j].trimmed().isEmpty())
            continue;
        const int i = oldFor[std::size_t(j)];
        if (i >= 0) {
            placeOlderUpTo(i);
            shownOld = std::max(shownOld, i + 1);
        }
        pairs.emplace_back(i, j);
    }
    placeOlderUpTo(int(older.size()));
    return pairs;
}

// The pairs whose line moved: all but the longest run of pairs that kept their order, so that
// one line taken out and put elsewhere is the one line that moved.
std::vector<bool> movedPairs(const std::vector<Pair>& pairs) {
    std::vector<std::size_t> paired; // indices into pairs with both sides
    for (std::size_t p = 0; p < pairs.size(); ++p)
        if (pairs[p].first >= 0 && pairs[p].second >= 0)
            paired.push_back(p);
    // Longest increasing run of older indices, patience style, with links back.
    std::vector<std::size_t> tails; // positions in `paired`
    std::vector<std::ptrdiff_t> before(paired.size(), -1);
    for (std::size_t n = 0; n < paired.size(); ++n) {
        const int older = pairs[paired[n]].first;
        const auto at = std::lower_bound(tails.begin(), tails.end(), older, [&](std::size_t t, int value) {
            return pairs[paired[t]].first < value;
        });
        if (at != tails.begin())
            before[n] = std::ptrdiff_t(*(at - 1));
        if (at == tails.end())
            tails.push_back(n);
        else
            *at = n;
    }
    std::vector<bool> moved(pairs.size(), false);
    for (const std::size_t n : paired)
        moved[n] = true;
    for (std::ptrdiff_t n = tails.empty() ? -1 : std::ptrdiff_t(tails.back()); n >= 0;
         n = before[std::size_t(n)])
        moved[paired[std::size_t(n)]] = false;
    return moved;
}

void section(std::vector<Row>& rows, const QString& title, const QStringList& older, const QStringList& newer,
             Key key, SamePlace samePlace) {
    rows.push_back({Mark::Header, title, title});
    const std::vector<Pair> pairs = pairLines(older, newer, key, samePlace);
    const std::vector<bool> moved = movedPairs(pairs);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const auto [i, j] = pairs[p];
        if (i < 0)
            rows.push_back({Mark::Added, QString(), newer[j]});
        else if (j < 0)
            rows.push_back({Mark::Removed, older[i], QString()});
        else if (older[i] != newer[j])
            rows.push_back({Mark::Changed, older[i], newer[j]});
        else
            rows.push_back({moved[p] ? Mark::Moved : Mark::Same, older[i], newer[j]});
    }
}

QStringView ingredientKey(const QString& line) {
    const qsizetype hash = line.indexOf(u'#');
    return (hash < 0 ? QStringView(line) : QStringView(line).left(hash)).trimmed();
}
QStringView wholeLine(const QString& line) { return line; }
bool sameWeight(const QString& older, const QString& newer) { return weightOf(older) == weightOf(newer); }
bool anyPlace(const QString&, const QString&) { return true; }

QString pictureText(const QByteArray& picture) {
    return picture.isEmpty() ? QStringLiteral("kein Bild") : QStringLiteral("Bild");
}

// The ingredient lines two states are compared by: the stored ones when a base of that time is
// missing on either side, as resolved and stored lines do not compare.
bool storedOnly(const RecipeState& older, const RecipeState& newer) {
    return older.baseMissing || newer.baseMissing;
}
const QStringList& linesOf(const RecipeState& state, bool stored) {
    return stored ? state.storedLines : state.ingredientLines;
}
} // namespace

RecipeState stateOf(const QByteArray& bytes, const QByteArray& baseBytes, const QByteArray& picture) {
    RecipeState state;
    const auto read = recipefile::readRecipe(bytes);
    if (read.status != recipefile::ReadResult::Status::Ok)
        return state;
    const RecipeFileData& data = read.data;
    state.readable = true;
    state.baseRecipe = data.baseRecipe;
    state.weighingLines = data.weighingLines;
    state.ingredientLines = data.ingredientLines;
    state.storedLines = data.ingredientLines;
    state.baseMissing = !data.baseRecipe.isEmpty() && baseBytes.isEmpty();
    state.toleranceText = data.toleranceText;
    state.notesLines = data.notesLines;
    state.picture = picture;
    if (!data.baseRecipe.isEmpty() && !baseBytes.isEmpty()) {
        const auto base = recipefile::readBaseRecipe(baseBytes);
        std::vector<Rezeptur> lines = data.ingredients();
        recipefile::applyBaseRecipe(lines, base.data);
        for (qsizetype i = 0; i < state.ingredientLines.size(); ++i) {
            const Rezeptur& line = lines[std::size_t(i)];
            // A heading keeps its text; a weighed line shows the summed grams.
            if (!line.name.isEmpty() && state.ingredientLines[i].contains(u'#'))
                state.ingredientLines[i] = line.name + u'#' + line.weightText;
        }
    }
    return state;
}

QByteArray BaseHistory::bytesAt(const QString& baseRecipe, const QString& savedAt) {
    const QString path = paths::join(paths::join(m_workspace, Catalogue::kBaseFolderName),
                                     baseRecipe + recipefile::kExtension);
    if (savedAt.isEmpty())
        return readAll(path);
    auto it = m_states.find(baseRecipe);
    if (it == m_states.end())
        it = m_states.insert(baseRecipe, listVersions(path));
    // Newest first: the first saved then or before. The stamp's fixed shape orders as text.
    for (const Version& state : *it)
        if (!state.savedAt.isEmpty() && state.savedAt <= savedAt)
            return readAll(state.path);
    return {};
}

RecipeState stateOfFile(const QString& path, BaseHistory& bases, const QString& picturePath, bool current) {
    const QByteArray bytes = readAll(path);
    const auto head = recipefile::readRecipe(bytes);
    QByteArray baseBytes;
    if (head.status == recipefile::ReadResult::Status::Ok && !head.data.baseRecipe.isEmpty())
        baseBytes = bases.bytesAt(head.data.baseRecipe, current ? QString() : head.data.savedAt);
    return stateOf(bytes, baseBytes, picturePath.isEmpty() ? QByteArray() : readAll(picturePath));
}

std::vector<Row> compare(const RecipeState& older, const RecipeState& newer) {
    std::vector<Row> rows;
    if (older.baseRecipe != newer.baseRecipe || !newer.baseRecipe.isEmpty()) {
        rows.push_back({Mark::Header, QStringLiteral("GrundRezept"), QStringLiteral("GrundRezept")});
        rows.push_back({older.baseRecipe == newer.baseRecipe ? Mark::Same : Mark::Changed, older.baseRecipe,
                        newer.baseRecipe});
    }
    section(rows, QStringLiteral("Einwaage"), older.weighingLines, newer.weighingLines, ingredientKey,
            sameWeight);
    const bool stored = storedOnly(older, newer);
    const QString recipeTitle =
        stored ? QStringLiteral("Rezept (") + kStoredLines + u')' : QStringLiteral("Rezept");
    section(rows, recipeTitle, linesOf(older, stored), linesOf(newer, stored), ingredientKey, sameWeight);
    rows.push_back({Mark::Header, QStringLiteral("Toleranz in %"), QStringLiteral("Toleranz in %")});
    rows.push_back({older.toleranceText == newer.toleranceText ? Mark::Same : Mark::Changed,
                    older.toleranceText, newer.toleranceText});
    section(rows, QStringLiteral("Notizen"), older.notesLines, newer.notesLines, wholeLine, anyPlace);
    rows.push_back({Mark::Header, QStringLiteral("Bild"), QStringLiteral("Bild")});
    rows.push_back({older.picture == newer.picture ? Mark::Same : Mark::Changed, pictureText(older.picture),
                    pictureText(newer.picture)});
    return rows;
}

QString markText(Mark mark) {
    switch (mark) {
    case Mark::Changed:
        return QStringLiteral("±");
    case Mark::Added:
        return QStringLiteral("+");
    case Mark::Removed:
        return QStringLiteral("\u2212");
    case Mark::Moved:
        return QStringLiteral("↕");
    case Mark::Header:
    case Mark::Same:
        break;
    }
    return {};
}

QString accessibleText(const Row& row) {
    switch (row.mark) {
    case Mark::Changed:
        return QStringLiteral("geändert: ") + row.left + QStringLiteral(" → ") + row.right;
    case Mark::Added:
        return QStringLiteral("neu: ") + row.right;
    case Mark::Removed:
        return QStringLiteral("weg: ") + row.left;
    case Mark::Moved:
        return QStringLiteral("verschoben: ") + row.right;
    case Mark::Header:
    case Mark::Same:
        break;
    }
    return {};
}

QString summary(const RecipeState& older, const RecipeState& newer) {
    QStringList parts;
    QStringList renamed, added, removed;
    const bool stored = storedOnly(older, newer);
    const QStringList& olderLines = linesOf(older, stored);
    const QStringList& newerLines = linesOf(newer, stored);
    const std::vector<Pair> pairs = pairLines(olderLines, newerLines, ingredientKey, sameWeight);
    for (const auto& [i, j] : pairs) {
        if (i < 0) {
            added << nameOf(newerLines[j]);
            continue;
        }
        if (j < 0) {
            removed << nameOf(olderLines[i]);
            continue;
        }
        const QString& before = olderLines[i];
        const QString& after = newerLines[j];
        if (before == after)
            continue;
        const QString name = nameOf(after);
        if (nameOf(before) != name)
            renamed << nameOf(before) + QStringLiteral(" → ") + name;
        const QString oldWeight = weightOf(before);
        const QString newWeight = weightOf(after);
        if (oldWeight == newWeight)
            continue;
        const int oldGrams = numbers::readWhole(oldWeight);
        const int newGrams = numbers::readWhole(newWeight);
        if (oldGrams != newGrams)
            parts << QStringLiteral("%1 %2 → %3 g").arg(name).arg(oldGrams).arg(newGrams);
        else
            parts << name + QStringLiteral(" \"") + oldWeight + QStringLiteral("\" → \"") + newWeight + u'"';
    }
    if (!renamed.isEmpty())
        parts << QStringLiteral("umbenannt: ") + renamed.join(QStringLiteral(", "));
    if (!added.isEmpty())
        parts << QStringLiteral("neu: ") + added.join(QStringLiteral(", "));
    if (!removed.isEmpty())
        parts << QStringLiteral("weg: ") + removed.join(QStringLiteral(", "));
    const std::vector<bool> moved = movedPairs(pairs);
    if (std::find(moved.begin(), moved.end(), true) != moved.end())
        parts << kOrderChanged;
    if (older.baseRecipe != newer.baseRecipe)
        parts << (newer.baseRecipe.isEmpty() ? QStringLiteral("jetzt GrundRezept")
                                             : QStringLiteral("GrundRezept ") + newer.baseRecipe);
    if (older.weighingLines != newer.weighingLines)
        parts << QStringLiteral("Einwaage geändert");
    if (older.toleranceText != newer.toleranceText)
        parts << QStringLiteral("Toleranz %1 → %2 %").arg(older.toleranceText, newer.toleranceText);
    if (older.notesLines != newer.notesLines)
        parts << QStringLiteral("Notiz geändert");
    if (older.picture != newer.picture)
        parts << (older.picture.isEmpty()   ? QStringLiteral("Bild neu")
                  : newer.picture.isEmpty() ? QStringLiteral("Bild weg")
                                            : QStringLiteral("Bild geändert"));
    if (parts.isEmpty())
        return kNoChange;
    // Said once, after what changed, so that nobody takes differences for weights.
    if (stored)
        parts << kStoredLines;
    return parts.join(QStringLiteral("; "));
}

} // namespace versions
