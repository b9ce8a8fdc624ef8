#include "versions/VersionDiff.h"

#include "platform/NativePaths.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QFile>
#include <QHash>
#include <functional>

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
// key with the k-th; what is left pairs by position (a renamed line keeps its place).
using Pair = std::pair<int, int>;
std::vector<Pair> pairLines(const QStringList& older, const QStringList& newer,
                            const std::function<QString(const QString&)>& key) {
    std::vector<int> newFor(std::size_t(older.size()), -1);
    std::vector<int> oldFor(std::size_t(newer.size()), -1);
    QHash<QString, std::vector<int>> waiting; // older lines of a key not paired yet, in order
    for (int i = 0; i < older.size(); ++i)
        if (!older[i].trimmed().isEmpty())
            waiting[key(older[i])].push_back(i);
    QHash<QString, std::size_t> used;
    for (int j = 0; j < newer.size(); ++j) {
        if (newer[j].trimmed().isEmpty())
            continue;
        const QString k = key(newer[j]);
        auto found = waiting.find(k);
        std::size_t& next = used[k];
        if (found != waiting.end() && next < found->size()) {
            const int i = (*found)[next++];
            newFor[std::size_t(i)] = j;
            oldFor[std::size_t(j)] = i;
        }
    }
    for (int j = 0; j < newer.size() && j < older.size(); ++j)
        if (oldFor[std::size_t(j)] < 0 && newFor[std::size_t(j)] < 0 && !newer[j].trimmed().isEmpty() &&
            !older[j].trimmed().isEmpty()) {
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

void section(std::vector<Row>& rows, const QString& title, const QStringList& older, const QStringList& newer,
             const std::function<QString(const QString&)>& key) {
    rows.push_back({Mark::Header, title, title});
    for (const auto& [i, j] : pairLines(older, newer, key)) {
        if (i < 0)
            rows.push_back({Mark::Added, QString(), newer[j]});
        else if (j < 0)
            rows.push_back({Mark::Removed, older[i], QString()});
        else
            rows.push_back({older[i] == newer[j] ? Mark::Same : Mark::Changed, older[i], newer[j]});
    }
}

QString ingredientKey(const QString& line) { return nameOf(line); }
QString wholeLine(const QString& line) { return line; }

QString pictureText(const QByteArray& picture) {
    return picture.isEmpty() ? QStringLiteral("kein Bild") : QStringLiteral("Bild");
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

RecipeState stateOfFile(const QString& path, const QString& workspaceFolder, const QString& picturePath) {
    const QByteArray bytes = readAll(path);
    const auto head = recipefile::readRecipe(bytes);
    QByteArray baseBytes;
    if (head.status == recipefile::ReadResult::Status::Ok && !head.data.baseRecipe.isEmpty())
        baseBytes = readAll(paths::join(paths::join(workspaceFolder, Catalogue::kBaseFolderName),
                                        head.data.baseRecipe + recipefile::kExtension));
    return stateOf(bytes, baseBytes, picturePath.isEmpty() ? QByteArray() : readAll(picturePath));
}

std::vector<Row> compare(const RecipeState& older, const RecipeState& newer) {
    std::vector<Row> rows;
    if (older.baseRecipe != newer.baseRecipe || !newer.baseRecipe.isEmpty()) {
        rows.push_back({Mark::Header, QStringLiteral("GrundRezept"), QStringLiteral("GrundRezept")});
        rows.push_back({older.baseRecipe == newer.baseRecipe ? Mark::Same : Mark::Changed, older.baseRecipe,
                        newer.baseRecipe});
    }
    section(rows, QStringLiteral("Einwaage"), older.weighingLines, newer.weighingLines, ingredientKey);
    section(rows, QStringLiteral("Rezept"), older.ingredientLines, newer.ingredientLines, ingredientKey);
    rows.push_back({Mark::Header, QStringLiteral("Toleranz in %"), QStringLiteral("Toleranz in %")});
    rows.push_back({older.toleranceText == newer.toleranceText ? Mark::Same : Mark::Changed,
                    older.toleranceText, newer.toleranceText});
    section(rows, QStringLiteral("Notizen"), older.notesLines, newer.notesLines, wholeLine);
    rows.push_back({Mark::Header, QStringLiteral("Bild"), QStringLiteral("Bild")});
    rows.push_back({older.picture == newer.picture ? Mark::Same : Mark::Changed, pictureText(older.picture),
                    pictureText(newer.picture)});
    return rows;
}

QString summary(const RecipeState& older, const RecipeState& newer) {
    QStringList parts;
    QStringList renamed, added, removed;
    for (const auto& [i, j] : pairLines(older.ingredientLines, newer.ingredientLines, ingredientKey)) {
        if (i < 0) {
            added << nameOf(newer.ingredientLines[j]);
            continue;
        }
        if (j < 0) {
            removed << nameOf(older.ingredientLines[i]);
            continue;
        }
        const QString& before = older.ingredientLines[i];
        const QString& after = newer.ingredientLines[j];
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
    return parts.isEmpty() ? kNoChange : parts.join(QStringLiteral("; "));
}

} // namespace versions
