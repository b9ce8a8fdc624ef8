#pragma once
#include "view/RecipePrint.h"

#include <QDateTime>
#include <QStringList>

// "/KALKULATION": the cost list of a workspace on the default printer, or as a landscape A4 PDF in
// "Ausdrucke" when there is none, as the allergen list goes. The caller asks for the login first.
namespace costprint {

struct Result {
    recipeprint::Outcome outcome;
    QStringList messageLines; // for the message area: a damaged price file, a PDF instead of paper
};

Result printList(const QString& programFolder, const QString& workspace, const QDateTime& time);

} // namespace costprint
