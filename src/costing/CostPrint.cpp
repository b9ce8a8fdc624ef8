/*
 * Builds the cost list for one workspace and hands it to the shared page printer. It loads the
 * price file, reads the workspace's catalogue, computes every recipe's cost as of the time's date,
 * and lays the rows out for whatever paper the printer reports. A damaged price file is reported
 * twice: in the message lines and among the list's closing lines.
 */
#include "costing/CostPrint.h"

#include "costing/CostList.h"
#include "platform/PrintDevice.h"
#include "recipes/Catalogue.h"

namespace costprint {

Result printList(const QString& programFolder, const QString& workspace, const QDateTime& time) {
    using namespace costing;
    const QString folder = Catalogue::recipeFolder(programFolder, workspace);
    Result result;
    PriceFile prices;
    QStringList fileLines;
    if (prices.load(PriceFile::pathIn(folder)) == PriceFile::Status::Damaged)
        fileLines.append(prices.damagedLine(PriceFile::pathIn(folder)));
    result.messageLines = fileLines;
    Catalogue catalogue;
    catalogue.build(folder);
    CostWalk walk(catalogue, prices, time.date());
    const std::vector<costlist::Row> rows = costlist::rows(catalogue, walk, prices);
    const QString title = costlist::title(workspace, time.date());
    const QStringList closing = costlist::closingLines(rows, fileLines);
    result.outcome =
        recipeprint::printPages(title, programFolder, time, true, [&](const printpage::Paper& paper) {
            return costlist::pages(rows, title, closing, paper);
        });
    const QString line = recipeprint::messageLine(result.outcome, QStringLiteral("Kostenliste"));
    if (!line.isEmpty())
        result.messageLines.append(line);
    return result;
}

} // namespace costprint
