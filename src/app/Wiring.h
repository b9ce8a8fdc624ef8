#pragma once
#include "app/MainWindowHooks.h"

// The composition root: connects the main window to the subsystems of this build.
MainWindowHooks mainWindowHooks();
// Offers to copy a recipe file into a workspace; false ends the program.
bool copyRecipeFromCommandLine(const QString& path);
