#pragma once
#include "recipes/RecipeRecords.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

// The recipes of one workspace: entry 0 is a placeholder, then the base recipes of "Grund",
// then the recipes of the workspace folder, each in the order the file system lists them.
class Catalogue {
public:
    Catalogue();

    // Folder of a workspace's recipes below the program folder, ending in "/".
    static QString recipeFolder(const QString& programFolder, const QString& workspace);
    static inline const QString kBaseFolderName = QStringLiteral("Grund");
    static inline const QString kArchiveFolderName = QStringLiteral("ARCHIV");
    // Earlier states of the recipes; never scanned, as the scan lists files only.
    static inline const QString kVersionsFolderName = QStringLiteral("Versionen");
    static inline const QString kRecipesFolderName = QStringLiteral("KW-Rezepte");
    // The day's production plans and their templates, and the branches' orders, one folder each.
    static inline const QString kPlansFolderName = QStringLiteral("Planung");
    static inline const QString kOrdersFolderName = QStringLiteral("Bestellungen");

    // Whether a recipe file lies in "Grund" (its own folder, not one further up, is so named).
    static bool inBaseFolder(QStringView path);

    // Rescans "Grund/" and the recipe folder; missing folders contribute nothing.
    void build(const QString& recipeFolder);

    // Last entry from 1 on whose name equals `name` exactly; 0 when there is none.
    int findRecipe(const QString& name) const;
    // The same for a name as a filtered list shows it ("#$" as a blank); 0 when there is none.
    int findShown(const QString& shownName) const;

    int size() const { return static_cast<int>(m_entries.size()); }
    int recipeCount() const { return size() - 1; }
    const RezeptNamen& at(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }

    // Names of entries 1 and up, as the chooser lists them.
    QStringList names() const;
    // Names that contain the typed text (ASCII letters folded), with "#$" shown as a blank.
    QStringList filter(const QString& typed) const;

    // Every name's catalogue index, the last entry of a name winning as in findRecipe: exact, and
    // by recipes::nameKey. Made on first use and kept until the next build, since each graph over
    // the catalogue looks up thousands of names; safe to call from several threads.
    struct NameIndex {
        QHash<QString, int> byName;
        QHash<QString, int> byKey;
    };
    std::shared_ptr<const NameIndex> nameIndex() const;

    static QString title(int recipeCount, const QString& workspace);
    static QString filteredTitle(int recipeCount, int shown, const QString& workspace);

private:
    void appendFolder(const QString& folder, std::vector<RezeptNamen>& previous, std::size_t& reused);
    // Builds the filter texts on the first keystroke, keeping the scan itself lean.
    void prepareFilter() const;

    std::vector<RezeptNamen> m_entries;
    mutable std::vector<QString> m_shownNames;  // "#$" replaced, for entries 1 and up
    mutable std::vector<QString> m_foldedNames; // the same, ASCII upper case
    mutable std::shared_ptr<const NameIndex> m_nameIndex;
};

// Upper-cases the letters a to z only; umlauts and everything else stay as typed.
QString foldAsciiUpper(const QString& text);

// The alphabetical order in which recipe choosers list their names, whatever the catalogue order is.
QStringList sortedForChooser(const QStringList& names);

// Every recipe name once with the entry the chooser opens for it: of a base and a derived recipe of
// one name the last, as findRecipe. In the chooser's order.
std::vector<std::pair<QString, int>> chooserEntries(const Catalogue& catalogue);
// The catalogue indices of such entries, in their order.
std::vector<int> indicesOf(const std::vector<std::pair<QString, int>>& entries);
