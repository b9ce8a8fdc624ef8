#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Two states of a recipe compared as a baker reads them: lines matched by ingredient name, not by
// position, so a line moved or added above does not make every line below look changed.
namespace versions {

struct RecipeState {
    bool readable = false;
    QString baseRecipe;
    QStringList weighingLines;
    QStringList ingredientLines; // absolute weights: a derived recipe resolved against its base
    QString toleranceText;
    QStringList notesLines;
    QByteArray picture; // its bytes; empty when there is none
};
// The state in a recipe file's bytes; `baseBytes` is the base recipe's file for a derived one
// (empty: the stored differences are shown).
RecipeState stateOf(const QByteArray& bytes, const QByteArray& baseBytes = {},
                    const QByteArray& picture = {});
// The same from files: the base recipe is looked up in "Grund" of `workspaceFolder`.
RecipeState stateOfFile(const QString& path, const QString& workspaceFolder, const QString& picturePath);

enum class Mark { Header, Same, Changed, Added, Removed };
struct Row {
    Mark mark = Mark::Same;
    QString left;  // the older state's line; the section's name for a header
    QString right; // the newer state's line
};
// Side by side: a header and the rows of each section, weighing rows and notes included.
std::vector<Row> compare(const RecipeState& older, const RecipeState& newer);

// One line of what changed from `older` to `newer`:
// "Wasser 600 → 620 g; neu: Salz; weg: Zucker; Notiz geändert".
QString summary(const RecipeState& older, const RecipeState& newer);
inline const QString kNoChange = QStringLiteral("keine Änderung");
inline const QString kFirstState = QStringLiteral("erste Fassung");

} // namespace versions
