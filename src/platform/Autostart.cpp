/*
 * Installs the user's XDG autostart entry. `entryPath` places it under the config folder, and
 * `entryBytes` writes an Exec line and a Path line with desktop-entry escaping. `enable` creates
 * the autostart folder and writes the entry through an atomic replace, and `disable` deletes it.
 */
#include "platform/Autostart.h"

#include "platform/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace autostart {

QString entryPath() {
    return paths::join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                       QStringLiteral("autostart/Mehlora.desktop"));
}

QByteArray entryBytes(const QString& programFolder, const QString& executable) {
    const QString folder = paths::withTrailingSlash(programFolder);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Mehlora\n");
    text +=
        QStringLiteral("Exec=") + desktopentry::escapeValue(desktopentry::quoteArgument(executable)) + u'\n';
    // Preference files are opened by bare name, so the program runs in its own folder.
    text += QStringLiteral("Path=") + desktopentry::escapeValue(folder) + u'\n';
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool enable(const QString& programFolder, const QString& executable) {
    const QString path = entryPath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(paths::folderOf(path)))
        return false;
    return atomicfile::write(path, entryBytes(programFolder, executable));
}

bool disable() {
    const QString path = entryPath();
    // True when there is no entry, without trying to remove anything.
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace autostart
