#include "app/Wiring.h"

MainWindowHooks mainWindowHooks() {
    MainWindowHooks hooks;
    return hooks;
}

bool copyRecipeFromCommandLine(const QString&) { return true; }
