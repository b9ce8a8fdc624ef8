/*
 * Keeps derived recipes in step with their base recipe. A derived recipe stores its ingredient
 * lines as weight differences to the base line of the same index. resolveLines adds the base
 * weights back for editing, and differenceLines subtracts them again for storing. rebasedLines
 * adjusts a dependant's lines when the base gains or loses lines, and findDependants lists the
 * derived recipes that name a base. Lines are "name#weight" text, split and joined with CRLF.
 */
#include "editor/BaseRecipes.h"

#include "editor/EditorLists.h"
#include "platform/Numbers.h"
#include "recipes/RecipeFile.h"

#include <limits>

namespace baserecipes {

namespace {
// The sum or difference of two weights is computed in 64 bits and clamped to the 32-bit range
// before it is written.
QString asWhole(qint64 value) {
    return QString::number(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Pairs lines by index over the base. A base line without '#' is copied from the base, and the own
// line at that place is dropped. Two ingredient lines give the own name with the combined weight.
// An own line that is no ingredient, or is empty because own is shorter, is kept as it is and sets
// missingIngredient. Own lines past the end of the base are appended unchanged.
template <typename Combine>
Pairing pairLines(const QStringList& own, const QStringList& base, Combine combine) {
    Pairing result;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const QString& baseLine = base[i];
        const QString ownLine = own.value(i);
        if (!hasSeparator(baseLine)) {
            result.lines.append(baseLine);
        } else if (hasSeparator(ownLine)) {
            result.lines.append(namePart(ownLine) +
                                asWhole(combine(qint64(lineWeight(ownLine)), lineWeight(baseLine))));
        } else {
            result.lines.append(ownLine);
            result.missingIngredient = true;
        }
    }
    for (qsizetype i = base.size(); i < own.size(); ++i)
        result.lines.append(own[i]);
    return result;
}
} // namespace

// A final line break adds no empty line, so empty text gives no lines; a "\r" before each break is
// removed.
QStringList splitLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

// Every line ends in CRLF, the last one included.
QString linesText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

bool hasSeparator(const QString& line) { return line.contains(u'#'); }

// Returns the name with its separator: "Mehl#500#g" gives "Mehl#" and "##Mehl#500" gives
// "##Mehl#". A line of separators only gives "#", and an empty line gives "".
QString namePart(const QString& line) {
    qsizetype start = 0;
    while (start < line.size() && line[start] == u'#')
        ++start;
    if (start == line.size())
        return line.left(line.indexOf(u'#') + 1);
    const qsizetype end = line.indexOf(u'#', start);
    // A piece that runs to the end of the line still gets its separator.
    return end < 0 ? line + u'#' : line.left(end + 1);
}

// The weight is the second non-empty piece between separators: "Mehl#500#g" and "##Mehl#500" both
// read 500.
int lineWeight(const QString& line) {
    const QStringList pieces = line.split(u'#', Qt::SkipEmptyParts);
    return numbers::readWhole(pieces.value(1));
}

QString warningText(const QStringList& baseLines) {
    return QStringLiteral("deine Grundretzeptur hat eine Zutat wo dieses Rezept keine hat\r\n"
                          "das führt vielleicht zu einen Fehler\r\n"
                          "Vielleicht speicherst du das neue Rezept lieber als neues GrundRezept\r\n") +
           QString(41, u'-') + QStringLiteral("\r\nGrundrezept\r\n") + QString(40, u'-') +
           QStringLiteral("\r\n") + linesText(baseLines);
}

// Example: base "Mehl#1000" with stored "Mehl#-200" shows "Mehl#800". differenceLines turns a
// typed "Mehl#800" back into "Mehl#-200".
Pairing resolveLines(const QStringList& derived, const QStringList& base) {
    return pairLines(derived, base, [](qint64 own, qint64 baseWeight) { return own + baseWeight; });
}

Pairing differenceLines(const QStringList& typed, const QStringList& base) {
    return pairLines(typed, base, [](qint64 own, qint64 baseWeight) { return own - baseWeight; });
}

Resolved resolveForEditing(const QString& baseName, const QStringList& derivedLines,
                           const EditorLists& lists) {
    Resolved resolved;
    const int index = lists.firstBaseEntry(baseName);
    // An index of 0 from firstBaseEntry is taken as no base entry.
    if (index == 0) {
        resolved.code = Resolved::BaseMissing;
        return resolved;
    }
    const auto base = recipefile::readRecipeFile(lists.at(index).path);
    if (base.status != recipefile::ReadResult::Status::Ok) {
        // Only a file that cannot be opened counts as missing; any other read failure means it is
        // not a recipe.
        resolved.code = base.status == recipefile::ReadResult::Status::CannotOpen ? Resolved::BaseMissing
                                                                                  : Resolved::BaseNotRecipe;
        return resolved;
    }
    const Pairing pairing = resolveLines(derivedLines, base.data.ingredientLines);
    // Joined without a final line break, unlike the stored form written by computeDifferences.
    resolved.ingredientText = pairing.lines.join(QStringLiteral("\r\n"));
    if (pairing.missingIngredient)
        resolved.warning = warningText(base.data.ingredientLines);
    return resolved;
}

Differences computeDifferences(const QString& boxText, const QStringList& baseLines) {
    const Pairing pairing = differenceLines(splitLines(boxText), baseLines);
    Differences differences;
    // Every stored line keeps its line break: the file then has a line for every base line.
    differences.ingredientText = linesText(pairing.lines);
    if (pairing.missingIngredient)
        differences.warning = warningText(baseLines);
    return differences;
}

std::optional<QStringList> rebasedLines(const QStringList& dependant, const QStringList& oldBase,
                                        const QStringList& newBase) {
    const qsizetype oldCount = oldBase.size();
    const qsizetype newCount = newBase.size();
    // When the base grew, the added base lines go in at the old base's end with weight 0, meaning
    // no difference; lines that are not ingredients are copied as they are. Inserting from the
    // last added line to the first, all at one place, keeps their order. This happens only when
    // the dependant has lines past the old base, which would otherwise pair with the added lines.
    if (newCount > oldCount && dependant.size() > oldCount) {
        QStringList lines = dependant;
        for (qsizetype i = newCount - 1; i >= oldCount; --i) {
            const QString& added = newBase[i];
            lines.insert(oldCount, hasSeparator(added) ? namePart(added) + u'0' : added);
        }
        return lines;
    }
    // When the base shrank, the dependant's lines that paired with the dropped base lines become
    // its own lines. Their stored differences are therefore replaced by absolute weights, resolved
    // against the old base.
    if (newCount < oldCount && dependant.size() > newCount) {
        const qsizetype paired = std::min(oldCount, dependant.size()) - newCount;
        const Pairing shown = resolveLines(dependant.mid(newCount, paired), oldBase.mid(newCount, paired));
        QStringList lines = dependant;
        for (qsizetype i = 0; i < paired; ++i)
            lines[newCount + i] = shown.lines[i];
        return lines;
    }
    // Nothing changes when the base kept its length or the dependant has no line in the affected
    // range.
    return std::nullopt;
}

QStringList findDependants(const QString& baseName, const std::vector<RezeptNamen>& derivedEntries) {
    QStringList names;
    for (const RezeptNamen& entry : derivedEntries) {
        // A file that cannot be read is left out, and the base name must match exactly.
        const auto recipe = recipefile::readRecipeFile(entry.path);
        if (recipe.status == recipefile::ReadResult::Status::Ok && recipe.data.baseRecipe == baseName)
            names.append(entry.name);
    }
    return names;
}

QString dependantsText(const QStringList& names) {
    return QStringLiteral("Rezept ist ein Grund Rezept betroffen\r\nwären diese Rezepte\r\n") +
           linesText(names);
}

} // namespace baserecipes
