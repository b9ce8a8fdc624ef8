#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// A recipe file from outside (a colleague's, one from the sharing site) copied with its picture
// into a workspace: a base recipe into "Grund", any other into the recipe folder.
namespace recipecopy {
// Height in pixels of the workspace list's font on a screen that wide.
inline int listFontPixels(int screenWidth) { return screenWidth / 80 + 15; }

// The workspaces of "gruppe.ini".
QStringList workspaceNames(const QString& programFolder);

// Where the recipe goes in the workspace; nothing when the source is no recipe file. A source that
// cannot be read counts as a base recipe.
std::optional<QString> destinationFor(const QString& programFolder, const QString& workspace,
                                      const QString& source);

enum class Outcome {
    Stay,  // nothing copied; the user may choose again
    Copied // copied, or tried to: the start ends
};
// The copy into the chosen workspace, with its questions and messages.
Outcome copyInto(const QString& programFolder, const QString& workspace, const QString& source);
} // namespace recipecopy
