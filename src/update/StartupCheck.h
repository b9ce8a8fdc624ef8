#pragma once
#include "update/UpdateHost.h"

#include <QString>
#include <chrono>
#include <optional>

namespace update {

// What a start may spend on the update host at most, per request: a host that is down or
// silent must not hold the window up.
inline constexpr std::chrono::milliseconds kStartTimeLimit{1500};

// "/version.txt" from the host, every byte one character; nothing when no connection was made
// or the host answered with an error.
std::optional<QString> fetchVersionText(const UpdateHost& host,
                                        std::chrono::milliseconds timeLimit = std::chrono::milliseconds{0});

// True when the host offers a newer version than `runningVersion`; false without an answer.
bool isNewerVersionAvailable(const UpdateHost& host, const QString& runningVersion,
                             std::chrono::milliseconds timeLimit = kStartTimeLimit);

// The two requests of a start to the update host: the version check, then the firmware list.
// When the check found the host down or silent, the firmware list is not asked for in the
// same start, so that a dead host costs the start one time limit, not two.
class StartupCheck {
public:
    // The host when it offers a newer version; nothing otherwise (also without an address).
    std::optional<UpdateHost> newerVersion(const QString& programFolder, const QString& runningVersion);
    // Downloads "/UpdateController.ini" to the path; true when it arrived.
    bool downloadFirmwareList(const QString& programFolder, const QString& path);

private:
    bool m_hostSilent = false;
};

} // namespace update
