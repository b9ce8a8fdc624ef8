#pragma once
#include <QByteArray>
#include <QString>

// Starting the program with the desktop session: an XDG autostart entry for the user.
namespace autostart {
// "Mehlora.desktop" in the user's autostart folder ($XDG_CONFIG_HOME/autostart).
QString entryPath();
// The entry: runs the executable with the program folder as working folder.
QByteArray entryBytes(const QString& programFolder, const QString& executable);
// Writes or replaces the entry; false when it cannot be written.
bool enable(const QString& programFolder, const QString& executable);
// Deletes the entry; a missing entry is no failure.
bool disable();
} // namespace autostart
