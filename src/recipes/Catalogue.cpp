/*
 * Builds and searches the list of recipe files of one workspace. build() scans the "Grund" folder
 * and then the workspace folder, appending one entry per ".mlr" file after the placeholder at
 * index 0, and writes over the strings of the previous scan. Exact lookups scan from the end, so
 * of two entries with one name the later wins. The filter texts and the shared name index are made
 * on first use and dropped by build(). The free functions turn the catalogue into the chooser's
 * list: one entry per name, in German collation order.
 */
#include "recipes/Catalogue.h"

#include "platform/Folders.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "recipes/RecipeFile.h"
#include "recipes/RecipeGraph.h"

#include <QCollator>
#include <QHash>
#include <QMutex>
#include <QStringBuilder>
#include <algorithm>

// Each letter moves down by 'a' - 'A' (32), so "Brötchen" becomes "BRöTCHEN".
QString foldAsciiUpper(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    return folded;
}

namespace {
// One lock for all catalogues: nameIndex() creates m_nameIndex under it, and build() resets it
// under it.
QMutex gNameIndexLock;
} // namespace

// Entry 0 lets the lookups return 0 for "not found" without clashing with a real recipe.
Catalogue::Catalogue() { m_entries.emplace_back(); }

QString Catalogue::recipeFolder(const QString& programFolder, const QString& workspace) {
    return paths::withTrailingSlash(paths::join(paths::join(programFolder, kRecipesFolderName), workspace));
}

bool Catalogue::inBaseFolder(QStringView path) {
    // With no '/', lastIndexOf gives -1, the folder is empty and the result is false. For
    // "/x/Grund/Brot.mlr" the folder "/x/Grund" qualifies; "/x/MyGrund/Brot.mlr" fails because 'y'
    // precedes "Grund".
    const QStringView folder = path.left(std::max<qsizetype>(0, path.lastIndexOf(u'/')));
    return folder.endsWith(kBaseFolderName) && (folder.size() == kBaseFolderName.size() ||
                                                folder[folder.size() - kBaseFolderName.size() - 1] == u'/');
}

void Catalogue::build(const QString& recipeFolder) {
    // The strings of the last reading are written over where they fit: a workspace read again
    // (after a save, "/UPDATE", a synchronisation) takes little new memory for thousands of names.
    std::vector<RezeptNamen> previous;
    previous.swap(m_entries);
    // Without clearing these, a rescan with the same count would pass prepareFilter()'s size check
    // and keep the old names.
    m_shownNames.clear();
    m_foldedNames.clear();
    {
        QMutexLocker lock(&gNameIndexLock);
        // Holders of the old index keep their shared_ptr copy; only later calls build a new one.
        m_nameIndex.reset();
    }
    // A first reading takes its room from the folder's size, a later one from the last count.
    m_entries.reserve(std::max<std::size_t>(
        1024, previous.size() > 1 ? previous.size()
                                  : folders::namesBound(recipeFolder) +
                                        folders::namesBound(paths::join(recipeFolder, kBaseFolderName))));
    m_entries.emplace_back();
    // previous[0] is the old placeholder, so reuse starts at 1.
    std::size_t reused = 1;
    // Base recipes come first, so a workspace recipe of the same name lies later and wins in
    // findRecipe() and the name index.
    appendFolder(paths::withTrailingSlash(paths::join(recipeFolder, kBaseFolderName)), previous, reused);
    appendFolder(paths::withTrailingSlash(recipeFolder), previous, reused);
}

void Catalogue::appendFolder(const QString& folder, std::vector<RezeptNamen>& previous, std::size_t& reused) {
    folders::forEach(folder, [&](QByteArrayView fileName, bool isFolder) {
        // The suffix test is on bytes and case-sensitive, so "X.MLR" is not listed.
        if (isFolder || !fileName.endsWith(".mlr"))
            return;
        RezeptNamen& recipe = m_entries.emplace_back();
        // Entries beyond the previous count start empty.
        if (reused < previous.size())
            recipe = std::move(previous[reused++]);
        // The path keeps the bytes of a name that is not UTF-8; the name shows it as Windows-1252.
        bool kept = false;
        nativepaths::fromBytes(fileName.chopped(recipefile::kExtension.size()), recipe.name, &kept);
        // folder + name + extension, written into the memory the path had.
        const qsizetype length = folder.size() + recipe.name.size() + recipefile::kExtension.size();
        recipe.path.resize(length);
        QChar* out = recipe.path.data();
        for (const QString* part :
             {&folder, static_cast<const QString*>(&recipe.name), &recipefile::kExtension}) {
            std::copy(part->cbegin(), part->cend(), out);
            out += part->size();
        }
        // The path was built from the name before this replacement, so it keeps the original
        // bytes.
        if (kept)
            recipe.name = nativepaths::shown(recipe.name);
    });
}

void Catalogue::prepareFilter() const {
    // The lists are current when they hold one text per entry besides the placeholder.
    if (m_shownNames.size() + 1 == m_entries.size())
        return;
    m_shownNames.clear();
    m_foldedNames.clear();
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        QString shown = m_entries[i].name;
        // "Brot#$hell" is shown as "Brot hell" and folded as "BROT HELL".
        shown.replace(QStringLiteral("#$"), QStringLiteral(" "));
        m_foldedNames.push_back(foldAsciiUpper(shown));
        m_shownNames.push_back(std::move(shown));
    }
}

int Catalogue::findRecipe(const QString& name) const {
    // Scanning downward returns the last entry of a name; when nothing matches, the loop ends and
    // 0 is returned.
    for (int i = size() - 1; i >= 1; --i)
        if (m_entries[static_cast<std::size_t>(i)].name == name)
            return i;
    return 0;
}

std::shared_ptr<const Catalogue::NameIndex> Catalogue::nameIndex() const {
    QMutexLocker lock(&gNameIndexLock);
    if (!m_nameIndex) {
        auto index = std::make_shared<NameIndex>();
        index->byName.reserve(size());
        index->byKey.reserve(size());
        // QHash::insert replaces the value of an existing key, so with i rising the last entry of
        // a name wins, as in findRecipe().
        for (int i = 1; i < size(); ++i) {
            const QString& name = m_entries[std::size_t(i)].name;
            index->byName.insert(name, i);
            index->byKey.insert(recipes::nameKey(name), i);
        }
        m_nameIndex = std::move(index);
    }
    return m_nameIndex;
}

int Catalogue::findShown(const QString& shownName) const {
    if (const int index = findRecipe(shownName))
        return index;
    prepareFilter();
    // Entry i of m_shownNames belongs to catalogue entry i + 1.
    for (std::size_t i = m_shownNames.size(); i-- > 0;)
        if (m_shownNames[i] == shownName)
            return int(i) + 1;
    return 0;
}

QStringList Catalogue::names() const {
    QStringList list;
    list.reserve(recipeCount());
    for (int i = 1; i < size(); ++i)
        list.append(at(i).name);
    return list;
}

QStringList Catalogue::filter(const QString& typed) const {
    prepareFilter();
    const QString folded = foldAsciiUpper(typed);
    QStringList list;
    // Only ASCII letters match regardless of case: "brot" finds "Brot", but "ä" does not find "Ä".
    for (std::size_t i = 0; i < m_foldedNames.size(); ++i)
        if (m_foldedNames[i].contains(folded))
            list.append(m_shownNames[i]);
    return list;
}

QString Catalogue::title(int recipeCount, const QString& workspace) {
    return QStringLiteral("Rezepte: %1 in %2").arg(recipeCount).arg(workspace);
}

QString Catalogue::filteredTitle(int recipeCount, int shown, const QString& workspace) {
    return QStringLiteral("Rezepte: %1 davon gefiltert %2 in %3").arg(recipeCount).arg(shown).arg(workspace);
}

// Each name's sort key is computed once; stable_sort keeps names that compare equal in their input
// order.
QStringList sortedForChooser(const QStringList& names) {
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto& key : keys)
        sorted.append(names[key.second]);
    return sorted;
}

std::vector<std::pair<QString, int>> chooserEntries(const Catalogue& catalogue) {
    QHash<QString, int> byName;
    QStringList names;
    for (int i = 1; i < catalogue.size(); ++i) {
        const QString& name = catalogue.at(i).name;
        // names keeps each distinct name once, in the order first met. byName is overwritten, so
        // "Brot" at 3 in "Grund" and at 17 in the workspace gives ("Brot", 17).
        if (!byName.contains(name))
            names.append(name);
        byName.insert(name, i);
    }
    std::vector<std::pair<QString, int>> entries;
    entries.reserve(std::size_t(names.size()));
    for (const QString& name : sortedForChooser(names))
        entries.emplace_back(name, byName.value(name));
    return entries;
}

std::vector<int> indicesOf(const std::vector<std::pair<QString, int>>& entries) {
    std::vector<int> indices;
    indices.reserve(entries.size());
    for (const auto& entry : entries)
        indices.push_back(entry.second);
    return indices;
}
