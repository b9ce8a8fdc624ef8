/*
 * Holds the workspace's folders and one catalogue of its recipes, and marks where the base recipes
 * end in it. scan must run before the lookups, because it rebuilds the catalogue and sets the
 * count that separates the base entries from the rest. Every lookup starts at index 1 and keeps 0
 * for "none". The file methods fall back to a new file in the recipe or base folder when no entry
 * matches.
 */
#include "editor/EditorLists.h"

#include "platform/Paths.h"
#include "recipes/RecipeFile.h"

EditorLists::EditorLists(const QString& programFolder, const QString& workspace)
    : m_recipeFolder(Catalogue::recipeFolder(programFolder, workspace)),
      m_baseFolder(paths::withTrailingSlash(m_recipeFolder + Catalogue::kBaseFolderName)),
      m_archiveFolder(paths::withTrailingSlash(m_recipeFolder + Catalogue::kArchiveFolderName)),
      m_fallbackPicture(paths::join(programFolder, recipefile::kFallbackPictureName)) {}

void EditorLists::scan() {
    m_catalogue.build(m_recipeFolder);
    // Counts the entries from 1 on whose path lies in the base folder and stops at the first one
    // that does not: with entries 1 and 2 there and entry 3 elsewhere, the count is 2.
    m_baseCount = 0;
    while (m_baseCount + 1 < m_catalogue.size() &&
           m_catalogue.at(m_baseCount + 1).path.startsWith(m_baseFolder))
        ++m_baseCount;
}

int EditorLists::firstEntry(const QString& name) const {
    for (int i = 1; i < size(); ++i)
        if (at(i).name == name)
            return i;
    return 0;
}

int EditorLists::firstBaseEntry(const QString& name) const {
    for (int i = 1; i <= m_baseCount; ++i)
        if (at(i).name == name)
            return i;
    return 0;
}

QStringList EditorLists::baseNames() const {
    QStringList list{QString()};
    for (int i = 1; i <= m_baseCount; ++i)
        list.append(at(i).name);
    return list;
}

std::vector<RezeptNamen> EditorLists::derivedEntries() const {
    std::vector<RezeptNamen> entries;
    for (int i = m_baseCount + 1; i < size(); ++i)
        entries.push_back(at(i));
    return entries;
}

QString EditorLists::recipeFile(const QString& name) const {
    const int index = lastEntry(name);
    // A base recipe's index is at most the base count, and so is 0, so both lead to a new file in
    // the recipe folder rather than to a base file.
    return index > m_baseCount ? at(index).path : m_recipeFolder + name + recipefile::kExtension;
}

QString EditorLists::baseFile(const QString& name) const {
    const int index = firstBaseEntry(name);
    return index != 0 ? at(index).path : m_baseFolder + name + recipefile::kExtension;
}
