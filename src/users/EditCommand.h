#pragma once
#include <QString>
#include <functional>

namespace users {

// The buttons of the password dialog, as its result codes.
enum class LoginChoice { Cancelled = 0, Recipes = 1000, Settings = 129 };

struct LoginResult {
    LoginChoice choice = LoginChoice::Cancelled;
    QString userName; // empty when cancelled or the password fits nobody
};

// How the settings dialog was closed.
struct SettingsOutcome {
    bool confirmed = false;
    bool synchronise = false; // confirmed with ">>>Starten<<<"
    QString workspace;        // the workspace selected there, the current one from now on
};

// The steps of "/EDIT" after the login that belong to the main window.
struct EditSteps {
    std::function<SettingsOutcome()> openSettings;
    std::function<bool(const QString& userName)> openEditor; // true when closed with OK
    std::function<void(const QString& computerSide, const QString& backupSide)> synchronise;
    std::function<void()> reinitialise;
};

// Settings: re-initialise after OK, after synchronising the selected workspace with its backup
// folder when asked to. Editor: after OK and when the workspace has a backup folder,
// synchronise and re-initialise. Nothing happens for a cancelled or failed login.
void runEditCommand(const LoginResult& login, const QString& programFolder, const QString& workspace,
                    const EditSteps& steps);

} // namespace users
