#pragma once
#include "view/RecipePrint.h"

#include <QDateTime>
#include <QStringList>

// "/ALLERGENE": the counter list of a workspace on the default printer, or as a landscape A4 PDF in
// "Ausdrucke" when there is none, as a recipe page goes.
namespace allergenprint {

struct Result {
    recipeprint::Outcome outcome;
    QStringList messageLines; // for the message area: a damaged file, a PDF instead of paper
};

Result printList(const QString& programFolder, const QString& workspace, const QDateTime& time);

} // namespace allergenprint
