#include "allergens/AllergenPrint.h"

#include "allergens/ShopList.h"
#include "platform/PrintDevice.h"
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

    result.outcome = recipeprint::printOrSave(
        title, programFolder, time, QSizeF(shoplist::kLandscapeWidthMm, shoplist::kLandscapeHeightMm), true,
        [&](PrintDevice& device) {
            if (!device.isValid() || !device.begin(title))
                return false;
            const QList<printpage::Items> pages = shoplist::pages(rows, title, device.paper());
            for (qsizetype n = 0; n < pages.size(); ++n) {
                if (n > 0 && !device.newPage()) {
                    device.end();
                    return false;
                }
                for (const printpage::Item& item : pages[n])
                    device.draw(item);
            }
            return device.end();
        });
    const QString line = recipeprint::messageLine(result.outcome, QStringLiteral("Allergenliste"));
    if (!line.isEmpty())
        result.messageLines.append(line);
    return result;
}

} // namespace allergenprint
