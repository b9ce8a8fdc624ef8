#pragma once
#include "app/MainWindowHooks.h"

#include <functional>

// Opens the recipe editor; true when it was closed with OK.
using EditorOpener = std::function<bool(QWidget* parent, const QFont& font, const QString& programFolder,
                                        const QString& workspace, const QString& user)>;
// Synchronises a workspace's recipe folder with its backup side.
using Synchroniser =
    std::function<void(QWidget* parent, const QString& computerSide, const QString& backupSide)>;

// The composition root: connects the main window to the subsystems of this build.
MainWindowHooks mainWindowHooks();
MainWindowHooks mainWindowHooks(const EditorOpener& openEditor, const Synchroniser& synchronise);
// Offers to copy a recipe file into a workspace; false ends the program.
bool copyRecipeFromCommandLine(const QString& path);
