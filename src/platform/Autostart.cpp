#include "platform/Autostart.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace autostart {

namespace {
const QString kExecutableName = QStringLiteral("mehlora");

// A string value of a desktop entry: backslash and line breaks escaped.
QString escapeValue(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

// One quoted argument of an Exec line.
QString quoteArgument(const QString& text) {
    QString quoted;
    for (QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%') // a field code otherwise
            quoted += u'%';
    }
    return u'"' + quoted + u'"';
}
} // namespace

QString entryPath() {
    return paths::join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                       QStringLiteral("autostart/Mehlora.desktop"));
}

QByteArray entryBytes(const QString& programFolder) {
    const QString folder = paths::withTrailingSlash(programFolder);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Mehlora\n");
    text += QStringLiteral("Exec=") + escapeValue(quoteArgument(folder + kExecutableName)) + u'\n';
    // Preference files are opened by bare name, so the program runs in its own folder.
    text += QStringLiteral("Path=") + escapeValue(folder) + u'\n';
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool enable(const QString& programFolder) {
    const QString path = entryPath();
    if (!QDir().mkpath(paths::folderOf(path)))
        return false;
    return atomicfile::write(path, entryBytes(programFolder));
}

bool disable() {
    const QString path = entryPath();
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace autostart
