/*
 * Finds marked USB volumes and hands each one, after a successful login, to the synchronisation
 * step. VolumeWatch decides when that examination runs by comparing volume lists between polls.
 */
#include "backup/StickCheck.h"

#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "recipes/Catalogue.h"
#include "users/StickMarker.h"

namespace stick {

QString computerSideOf(const QString& programFolder, const QString& workspace) {
    return paths::join(paths::join(programFolder, Catalogue::kRecipesFolderName), workspace);
}

bool isMarked(const QString& volumeRoot) {
    // Only a regular file counts; a folder with the marker's name or a missing entry does not.
    return nativepaths::kindOf(paths::withTrailingSlash(volumeRoot) + users::kStickMarkerFileName) ==
           nativepaths::Kind::File;
}

QStringList checkForSyncStick(const QStringList& volumeRoots, const QString& programFolder,
                              const QString& workspace, const StickSteps& steps) {
    if (steps.hideSplash)
        steps.hideSplash();
    QStringList synchronised;
    for (const QString& volume : volumeRoots) {
        const QString root = paths::withTrailingSlash(volume);
        if (!isMarked(root))
            continue;
        // Without a login step no stick is synchronised; a failed login stops the loop, so later
        // volumes are not examined.
        if (!steps.login || !steps.login(kCaptionPrefix + root))
            break;
        if (steps.synchronise)
            steps.synchronise(computerSideOf(programFolder, workspace), root);
        // The root is listed even when no synchronise step is given.
        synchronised.append(root);
    }
    return synchronised;
}

bool VolumeWatch::poll(const QStringList& roots, const std::function<void(const QStringList&)>& examine) {
    if (m_examining)
        return false;
    bool arrival = false;
    // E.g. previous {A, B} and current {B, C}: C is an arrival; a volume that only went away is
    // not.
    for (const QString& root : roots)
        arrival = arrival || !m_previous.contains(root);
    // The list is replaced on every poll outside an examination, so a stick gone at one poll and
    // back at the next counts again as an arrival.
    m_previous = roots;
    if (!arrival)
        return false;
    // The flag keeps a nested poll, from timers running during examine's dialogs, from starting a
    // second examination.
    m_examining = true;
    if (examine)
        examine(roots);
    m_examining = false;
    return true;
}

} // namespace stick
