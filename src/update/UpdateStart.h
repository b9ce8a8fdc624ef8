#pragma once
#include "update/StartupCheck.h"

#include <QString>

// The update at start: the version check, the dialog when a newer version is offered, and the
// start of a verified updater.
class UpdateStart {
public:
    // True when a verified updater was started; the main window then ends.
    bool offerUpdate(const QString& programFolder);
    // "UpdateController.ini" from the update host to the path; true when it arrived.
    bool downloadFirmwareList(const QString& path);

private:
    update::StartupCheck m_check;
};
