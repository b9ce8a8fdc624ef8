#pragma once
#include "versions/VersionStore.h"

#include <QByteArray>
#include <QHash>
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
    QStringList storedLines;     // as the file holds them: differences for a derived recipe
    bool baseMissing = false;    // derived, and its base recipe as it stood then is not kept
    QString toleranceText;
    QStringList notesLines;
    QByteArray picture; // its bytes; empty when there is none
};
// The state in a recipe file's bytes; `baseBytes` is the base recipe's file for a derived one
// (empty: the base is missing, the stored differences are all there is).
RecipeState stateOf(const QByteArray& bytes, const QByteArray& baseBytes = {},
                    const QByteArray& picture = {});

// The base recipes of a workspace as they stood at a time: a version of a derived recipe reads
// against the state its base had when the version was saved, not against today's.
class BaseHistory {
public:
    explicit BaseHistory(QString workspaceFolder) : m_workspace(std::move(workspaceFolder)) {}
    // The base recipe's file as it stood at `savedAt` ("yyyy.MM.dd HH:mm:ss"): the newest of its
    // current file and its versions saved then or before; today's file for an empty time; empty
    // bytes when no state of that time is kept.
    QByteArray bytesAt(const QString& baseRecipe, const QString& savedAt);

private:
    QString m_workspace;
    QHash<QString, std::vector<Version>> m_states; // base name → its states, newest first
};

// A recipe file's state; a derived recipe reads against its base as it stood when the file was
// saved (`current`: as it stands today).
RecipeState stateOfFile(const QString& path, BaseHistory& bases, const QString& picturePath, bool current);

// "↕": a line whose neighbours changed, not the line itself.
enum class Mark { Header, Same, Changed, Added, Removed, Moved };
struct Row {
    Mark mark = Mark::Same;
    QString left;  // the older state's line; the section's name for a header
    QString right; // the newer state's line
};
// Side by side: a header and the rows of each section, weighing rows and notes included.
std::vector<Row> compare(const RecipeState& older, const RecipeState& newer);

// A mark of a changed row that needs no colour ("±", "+", "−", "↕"), and the row read aloud
// ("geändert: Wasser#600 → Wasser#620"); both empty for headers and rows that are the same.
QString markText(Mark mark);
QString accessibleText(const Row& row);

// One line of what changed from `older` to `newer`:
// "Wasser 600 → 620 g; neu: Salz; weg: Zucker; Notiz geändert".
QString summary(const RecipeState& older, const RecipeState& newer);
inline const QString kNoChange = QStringLiteral("keine Änderung");
inline const QString kFirstState = QStringLiteral("erste Fassung");
inline const QString kOrderChanged = QStringLiteral("Reihenfolge geändert");
// Said where a derived recipe's base of that time is not kept.
inline const QString kStoredLines =
    QStringLiteral("Grundrezept von damals fehlt: gespeicherte Differenzen verglichen");

} // namespace versions
