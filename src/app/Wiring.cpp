#include "app/Wiring.h"

#include "app/CMehloraDlg.h"
#include "backup/SynWin.h"
#include "editor/RezeptEingabe.h"
#include "platform/Paths.h"
#include "users/EditCommand.h"
#include "users/Einstellung.h"
#include "users/Workspaces.h"
#include "users/ersterstart.h"
#include "users/password.h"

namespace {

// "/EDIT": the login, then the editor or the settings; true when the window must initialise again.
bool editAfterLogin(CMehloraDlg& window, const EditorOpener& openEditor, const Synchroniser& synchronise) {
    const QString folder = window.programFolder();
    const users::Preferences prefs = window.preferences();
    const users::LoginResult login = users::login(&window, window.windowFont(), folder);
    bool reinitialise = false;
    users::EditSteps steps;
    steps.openSettings = [&] {
        SettingsFields fields{folder,
                                     prefs.workspace,
                                     users::backupFolderOf(folder, prefs.workspace),
                                     login.userName,
                                     QString::number(prefs.fontSize),
                                     prefs.fullScreen,
                                     prefs.autoStart,
                                     prefs.serverStart,
                                     QString::number(prefs.serverPort)};
        return users::openSettings(&window, fields);
    };
    steps.openEditor = [&](const QString& user) {
        return openEditor && openEditor(&window, window.windowFont(), folder, prefs.workspace, user);
    };
    steps.synchronise = [&](const QString& computerSide, const QString& backupSide) {
        if (synchronise)
            synchronise(&window, computerSide, backupSide);
    };
    steps.reinitialise = [&] { reinitialise = true; };
    users::runEditCommand(login, folder, prefs.workspace, steps);
    return reinitialise;
}

} // namespace

MainWindowHooks mainWindowHooks(const EditorOpener& openEditor, const Synchroniser& synchronise) {
    MainWindowHooks hooks;
    hooks.firstStartGuide = [](QWidget*, const QFont& font) {
        return users::runFirstStart(font, paths::programFolder());
    };
    hooks.workspaceNames = [](const QString& programFolder) {
        QStringList names;
        for (const gruppe& workspace : users::readWorkspaceFile(programFolder))
            names.append(workspace.workspaceName);
        return names;
    };
    hooks.edit = [openEditor, synchronise](QWidget* window, const QString&) {
        return editAfterLogin(*static_cast<CMehloraDlg*>(window), openEditor, synchronise);
    };
    hooks.backup = [synchronise](QWidget* window, const QString& workspace) {
        const QString folder = static_cast<CMehloraDlg*>(window)->programFolder();
        if (synchronise)
            synchronise(window, Catalogue::recipeFolder(folder, workspace), users::backupFolderOf(folder, workspace));
    };
    return hooks;
}

MainWindowHooks mainWindowHooks() { return mainWindowHooks(RezeptEingabe::opener(), synchroniseWithBackup); }

bool copyRecipeFromCommandLine(const QString&) { return true; }
