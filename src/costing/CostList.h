#pragma once
#include "costing/SalePricing.h"
#include "platform/PrintPage.h"

#include <QDate>
#include <QList>
#include <vector>

class Catalogue;

// The cost list ("Kostenliste") of "/KALKULATION": one row per recipe of the workspace, base recipes
// of "Grund" included, with the cost per kilogram of dough, per piece of each weighing row, the
// selling price and the Wareneinsatz beside the piece they are for, on landscape pages with the
// header on each page. A figure that misses a price is marked and reads "mind.".
namespace costing::costlist {

struct Row {
    QString recipe;
    RecipeCost cost; // without the table of shares
    SalePrice sale;  // not set when the recipe has none
    Margin margin;
};

// Every recipe of the catalogue, each name once, in the chooser's alphabetical order.
std::vector<Row> rows(const Catalogue& catalogue, CostWalk& walk, const PriceFile& prices);

// "Kostenliste Backstube 13.12.2026"
QString title(const QString& workspace, const QDate& date);

// The row mark: "!" for a recipe that could not be read whole, "*" for one that misses a price.
QString mark(const RecipeCost& cost);
// "1.245 €", "mind. 1.245 €", "–" when there is no figure.
QString figure(std::optional<double> euros, bool lowerBound);
QStringList legend();

// What the list says below its rows: the raw materials without a price, the recipes that could not
// be read, a damaged price file.
QStringList closingLines(const std::vector<Row>& rows, const QStringList& fileLines);

// The pages, each a list of text items in the paper's device pixels.
QList<printpage::Items> pages(const std::vector<Row>& rows, const QString& title, const QStringList& closing,
                              const printpage::Paper& paper);

} // namespace costing::costlist
