/*
 * Links the start-up version check to the update dialog and the updater launch. Both requests
 * share one StartupCheck, so the firmware-list request sees the result of the version check.
 */
#include "update/UpdateStart.h"

#include "platform/Paths.h"
#include "platform/ProgramStarter.h"
#include "platform/Prompter.h"
#include "update/UpdateWindows.h"
#include "update/Version.h"

#include <QFile>

bool UpdateStart::offerUpdate(const QString& programFolder) {
    const std::optional<update::UpdateHost> host =
        m_check.newerVersion(programFolder, update::runningVersionText());
    if (!host)
        return false;
    // A newer version without a key is announced but never downloaded.
    if (!host->hasKey()) {
        Prompter::current().message(update::kNoKey);
        return false;
    }
    UpdateWindows dialog(*host, programFolder);
    if (Prompter::current().openDialog(QStringLiteral("UpdateWindows"), [&] { return dialog.run(); }) !=
            QDialog::Accepted ||
        !dialog.downloaded() || !dialog.outcome().updaterReady())
        return false;
    const QString updater = paths::join(programFolder, update::kUpdaterFile);
    // Owner and user execute bits are added to the existing permissions before the updater starts
    // with no arguments.
    QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner | QFile::ExeUser);
    return ProgramStarter::current().start(updater, {});
}

bool UpdateStart::downloadFirmwareList(const QString& path) {
    return m_check.downloadFirmwareList(paths::folderOf(path), path);
}
