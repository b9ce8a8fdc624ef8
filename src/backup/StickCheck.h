#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// USB stick detection (`checkForSyncStick`): a stick marked with "USB.ini" in its root
// folder is synchronised with the current workspace after a login.
namespace stick {

inline const QString kCaptionPrefix = QStringLiteral("USB Stick erkannt an ");

// What the examination asks of the main window; every step is modal where it has a window.
struct StickSteps {
    std::function<void()> hideSplash;
    // The password dialog with this caption; true when the typed password belongs to a user.
    std::function<bool(const QString& caption)> login;
    // The synchronisation dialog; returns when it has been closed.
    std::function<void(const QString& computerSide, const QString& backupBase)> synchronise;
};

// The computer side of a stick synchronisation: program folder + "KW-Rezepte/" + workspace.
QString computerSideOf(const QString& programFolder, const QString& workspace);
// True when "USB.ini" is in the root folder itself (a marker in a subfolder does not count).
bool isMarked(const QString& volumeRoot);

// After an arrival: hides the splash, then examines the volumes in the given order (each root ending
// in "/"). A marked one asks for the password with the caption "USB Stick erkannt an " + its root, and
// after a login is synchronised before the next one is examined; a cancelled or unknown password ends
// the examination. Gives the roots that were synchronised.
QStringList checkForSyncStick(const QStringList& volumeRoots, const QString& programFolder,
                              const QString& workspace, const StickSteps& steps);

// Notices arrivals between polls: an arrival is a root that was not there at the previous poll.
class VolumeWatch {
public:
    // The roots mounted when watching starts are no arrivals.
    explicit VolumeWatch(QStringList roots) : m_previous(std::move(roots)) {}

    // One poll. On an arrival `examine` runs with the current roots; polls that come while it runs
    // (its dialogs let timers through) are left out, so that they are compared with the roots of
    // this poll once it is over. True on an arrival.
    bool poll(const QStringList& roots, const std::function<void(const QStringList& roots)>& examine);
    bool examining() const { return m_examining; }

private:
    QStringList m_previous;
    bool m_examining = false;
};

} // namespace stick
