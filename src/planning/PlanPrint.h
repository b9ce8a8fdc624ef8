#pragma once
#include "planning/PlanPages.h"
#include "view/RecipePrint.h"

// The printed plan on the default printer without a dialog, or without one as
// "Ausdrucke/Produktionsplan <YYYY-MM-DD>.pdf", as Ctrl+E goes for a recipe.
namespace planprint {

recipeprint::Outcome printPlan(const planning::Printout& printout, const QString& programFolder);

// The line for the window; empty when the plan went to the printer.
QString messageLine(const recipeprint::Outcome& outcome);

} // namespace planprint
