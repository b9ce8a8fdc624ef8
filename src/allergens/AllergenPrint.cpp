/*
 * Prints a workspace's counter list. It loads the allergen file of the workspace's recipe folder,
 * builds that folder's catalogue, and rolls the allergens up through both into table rows. It then
 * hands the page layout to the recipe printer. A damaged file still prints with what could be
 * read, and adds a line for the message area.
 */
#include "allergens/AllergenPrint.h"

#include "allergens/ShopList.h"
#include "recipes/Catalogue.h"

namespace allergenprint {

Result printList(const QString& programFolder, const QString& workspace, const QDateTime& time) {
    using namespace allergens;
    const QString folder = Catalogue::recipeFolder(programFolder, workspace);
    Result result;
    AllergenFile file;
    if (file.load(AllergenFile::pathIn(folder)) == AllergenFile::Status::Damaged)
        result.messageLines.append(AllergenFile::damagedLine(AllergenFile::pathIn(folder)));
    Catalogue catalogue;
    catalogue.build(folder);
    Rollup rollup(catalogue, file);
    const std::vector<shoplist::Row> rows = shoplist::rows(catalogue, rollup, file);
    const QString title = shoplist::title(workspace, time.date());

    // The rows are built once; only their layout into pages depends on the paper that printPages
    // hands to the callback.
    result.outcome =
        recipeprint::printPages(title, programFolder, time, true, [&](const printpage::Paper& paper) {
            return shoplist::pages(rows, title, paper);
        });
    const QString line = recipeprint::messageLine(result.outcome, QStringLiteral("Allergenliste"));
    if (!line.isEmpty())
        result.messageLines.append(line);
    return result;
}

} // namespace allergenprint
