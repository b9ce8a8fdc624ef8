#pragma once
#include "planning/Production.h"
#include "platform/PrintPage.h"
#include "view/PageFlow.h"

#include <QList>
#include <QStringList>
#include <vector>

// The printed plan: an overview of the products with their pieces per weighing row and branch,
// their dough and batches; one weighing sheet per dough and batch, the intermediates' first; and
// the raw materials to fetch with each product's allergens. Every page is headed by the day and
// its number.
namespace planning {

struct Printout {
    QString workspace;
    const Day* day = nullptr;
    const Result* result = nullptr;
    double mixerKg = 0.0;
    QString state;                          // who saved the plan and when, or that nobody has
    std::vector<QStringList> allergenLines; // per product of the day
    QStringList overviewLines;              // further lines below the overview
};

// "Produktionsplan 2026-06-08": the document's name, and with ".pdf" its file's.
QString planTitle(const QDate& date);

// The pages in the paper's device pixels.
QList<printpage::Items> planPages(const Printout& printout, const printpage::Paper& paper,
                                  const pageflow::TextWidth& width = pageflow::estimatedWidth);

} // namespace planning
