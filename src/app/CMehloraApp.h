#pragma once
#include "app/MainWindowHooks.h"

#include <QString>

// Process start: an optional recipe file from the command line, then the main window until it ends.
class CMehloraApp {
public:
    // `copyRecipe` offers to copy a recipe file given on the command line into a workspace;
    // false means the program ends without a window.
    static int run(int argc, char** argv);
};
