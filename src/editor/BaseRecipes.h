#pragma once
#include "recipes/RecipeRecords.h"

#include <QStringList>
#include <optional>
#include <vector>

class EditorLists;

// Derived recipes store each ingredient weight as the difference to the base recipe's weight on
// the same line; these rules translate between the stored differences and the weights shown.
namespace baserecipes {

// Cut at every line feed, a carriage return at the end of a piece removed; a final line break
// starts no further line.
QStringList splitLines(const QString& text);
// Each line followed by CR LF, so that empty lines at the end keep their place.
QString linesText(const QStringList& lines);

bool hasSeparator(const QString& line);
// The line up to and including the "#" that ends its first non-empty piece ("Mehl#" of "Mehl#950 g").
QString namePart(const QString& line);
// The second non-empty piece read as whole grams.
int lineWeight(const QString& line);

// Shown when the base recipe has an ingredient on a line where the derived one has none.
QString warningText(const QStringList& baseLines);

struct Pairing {
    QStringList lines;
    bool missingIngredient = false; // a base line with "#" met a line without one
};
// Stored differences plus the base weights: the lines to show.
Pairing resolveLines(const QStringList& derived, const QStringList& base);
// Typed weights minus the base weights: the lines to store.
Pairing differenceLines(const QStringList& typed, const QStringList& base);

struct Resolved {
    enum Code { Ok = 0, BaseNotRecipe = 3, BaseMissing = 4 };
    int code = Ok;
    QString ingredientText; // the lines joined by CR LF
    QString warning;        // empty, or the warning with the base recipe's lines
};
Resolved resolveForEditing(const QString& baseName, const QStringList& derivedLines,
                           const EditorLists& lists);

struct Differences {
    QString ingredientText;
    QString warning;
};
Differences computeDifferences(const QString& boxText, const QStringList& baseLines);

// A dependant's stored lines once its base recipe's lines change from `oldBase` to `newBase`, such
// that every weight it shows stays the same: lines added at the base's end go in before the
// dependant's own lines with a difference of 0, and lines taken off the base's end keep the weight
// they showed. nullopt when the change moves none of the dependant's lines.
std::optional<QStringList> rebasedLines(const QStringList& dependant, const QStringList& oldBase,
                                        const QStringList& newBase);

// Names of the recipes whose line 3 names the base recipe, in the order of `derivedEntries`.
QStringList findDependants(const QString& baseName, const std::vector<RezeptNamen>& derivedEntries);
// The heading followed by one name per line.
QString dependantsText(const QStringList& names);

} // namespace baserecipes
