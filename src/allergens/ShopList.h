#pragma once
#include "allergens/Rollup.h"
#include "platform/PrintPage.h"

#include <QDate>
#include <QList>
#include <vector>

class Catalogue;

// The counter list ("Allergenliste"): one row per recipe of the workspace that is sold, base
// recipes of "Grund" included, one column per allergen, on landscape pages with the header on each
// page and a legend. A recipe marked "nicht im Verkauf" in the editor (a dough, a filling) is left out.
namespace allergens::shoplist {

struct Row {
    QString recipe;
    Declaration declaration;
};

// The recipes that are sold, each name once, in the chooser's alphabetical order.
std::vector<Row> rows(const Catalogue& catalogue, Rollup& rollup, const AllergenFile& file);

// "Allergenliste Backstube 13.12.2026"
QString title(const QString& workspace, const QDate& date);

// The cell of one allergen: "X" contained, "(X)" traces only, empty otherwise.
QString cell(const Declaration& declaration, Allergen allergen);
// The row mark: "!" for a recipe that could not be read whole, "*" for raw materials without
// entry or not confirmed, empty when everything is confirmed.
QString mark(const Declaration& declaration);
// The cereals and nuts by kind, those that are only traces in brackets: "Weizen, (Roggen);
// Haselnüsse, (Mandeln)".
QString kinds(const Declaration& declaration);
QStringList legend();

// The pages, each a list of text items in the paper's device pixels.
QList<printpage::Items> pages(const std::vector<Row>& rows, const QString& title,
                              const printpage::Paper& paper);

} // namespace allergens::shoplist
