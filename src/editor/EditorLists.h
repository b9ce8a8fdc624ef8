#pragma once
#include "recipes/Catalogue.h"

#include <QStringList>
#include <vector>

// The editor's two lists, rebuilt by every scan: all recipes of a workspace (entry 0 empty, then the
// base recipes, then the recipes of the recipe folder) and the base recipes alone, which are the
// entries 1 to baseCount() of the first.
class EditorLists {
public:
    EditorLists(const QString& programFolder, const QString& workspace);

    void scan();

    const QString& recipeFolder() const { return m_recipeFolder; }
    const QString& baseFolder() const { return m_baseFolder; }
    const QString& archiveFolder() const { return m_archiveFolder; }
    const QString& fallbackPicture() const { return m_fallbackPicture; }

    int size() const { return m_catalogue.size(); }
    int recipeCount() const { return m_catalogue.recipeCount(); }
    const RezeptNamen& at(int index) const { return m_catalogue.at(index); }
    int baseCount() const { return m_baseCount; }
    bool isBase(int index) const { return index >= 1 && index <= m_baseCount; }

    // Lowest index from 1 whose name is `name` (a base recipe wins); 0 when there is none.
    int firstEntry(const QString& name) const;
    // Highest such index (a recipe of the recipe folder wins); 0 when there is none.
    int lastEntry(const QString& name) const { return m_catalogue.findRecipe(name); }
    // Index of the first base recipe named `name`; 0 when there is none.
    int firstBaseEntry(const QString& name) const;

    QStringList names() const { return m_catalogue.names(); }
    // Base recipe names with the empty item first.
    QStringList baseNames() const;
    QStringList filter(const QString& typed) const { return m_catalogue.filter(typed); }
    // The file a recipe of that name is saved in: the one it has (whose name on disk need not be
    // UTF-8), or a new one in the folder.
    QString recipeFile(const QString& name) const;
    QString baseFile(const QString& name) const;
    // The recipes outside the base-recipe folder, in list order.
    std::vector<RezeptNamen> derivedEntries() const;

private:
    QString m_recipeFolder;
    QString m_baseFolder;
    QString m_archiveFolder;
    QString m_fallbackPicture;
    Catalogue m_catalogue;
    int m_baseCount = 0;
};
