/*
 * Carries out what follows a login for "/EDIT" using only the steps the caller supplies. The
 * settings path ends after its dialog; the editor path synchronises the workspace with its backup
 * folder when there is one, and then re-initialises.
 */
#include "users/EditCommand.h"

#include "platform/Paths.h"
#include "recipes/Catalogue.h"
#include "users/Workspaces.h"

namespace users {

void runEditCommand(const LoginResult& login, const QString& programFolder, const QString& workspace,
                    const EditSteps& steps) {
    if (login.choice == LoginChoice::Cancelled || login.userName.isEmpty())
        return;
    if (login.choice == LoginChoice::Settings) {
        // After the settings dialog, the workspace chosen there, not the `workspace` argument,
        // decides which folders are synchronised.
        const SettingsOutcome settings = steps.openSettings();
        if (!settings.confirmed)
            return;
        if (settings.synchronise)
            steps.synchronise(Catalogue::recipeFolder(programFolder, settings.workspace),
                              backupFolderOf(programFolder, settings.workspace));
        // Runs after every confirmed settings dialog, with or without a synchronisation.
        steps.reinitialise();
        return;
    }
    // Closing the editor without OK skips both the synchronisation and the re-initialisation.
    if (!steps.openEditor(login.userName))
        return;
    const QString backupSide = backupFolderOf(programFolder, workspace);
    // An empty backup folder means the workspace has none, so only the re-initialisation follows.
    if (!backupSide.isEmpty())
        steps.synchronise(paths::join(paths::join(programFolder, Catalogue::kRecipesFolderName), workspace),
                          backupSide);
    // Also without a synchronisation: recipes created, renamed or deleted show in the chooser at once.
    steps.reinitialise();
}

} // namespace users
