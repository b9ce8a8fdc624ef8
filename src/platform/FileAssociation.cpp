/*
 * Registers the program as the opener of its recipe files for the current user by writing a
 * shared-mime-info package and a desktop entry under the user's generic data folder.
 * registerFileType builds the bytes of both files and writes each one only where its content
 * differs. It then runs the matching database tool on the folder of each file that was written. A
 * start that finds both files unchanged writes nothing and starts no tool.
 */
#include "platform/FileAssociation.h"

#include "platform/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/Paths.h"
#include "platform/ProgramStarter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace fileassociation {
namespace {
QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// Writes only what changed, so that an unchanged start touches nothing.
bool writeWhenChanged(const QString& path, const QByteArray& bytes) {
    QFile current(path);
    // A file that cannot be opened counts as different, so a missing file gets written; equal
    // bytes return false before any folder is made.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return false;
    // False when either making the folder or the write fails, so the caller starts no tool for
    // that file.
    return QDir().mkpath(paths::folderOf(path)) && atomicfile::write(path, bytes);
}

void refresh(const QString& tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    // Nothing happens when the tool is not on the search path; the outcome of the start is not
    // looked at here.
    if (!program.isEmpty())
        ProgramStarter::current().start(program, {folder});
}
} // namespace

QString mimePackagePath() { return paths::join(dataHome(), QStringLiteral("mime/packages/mehlora.xml")); }

QString desktopEntryPath() { return paths::join(dataHome(), QStringLiteral("applications/mehlora.desktop")); }

QByteArray mimePackageBytes() {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>Mehlora-Rezept</comment>\n"
                          "    <glob pattern=\"*.mlr\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(kMimeType)
        .toUtf8();
}

QByteArray desktopEntryBytes(const QString& executable) {
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Mehlora\n"
                                  "Comment=Rezept in einen Arbeitsbereich kopieren\n");
    // The path is first quoted as one Exec argument and then escaped as a string value, so a
    // backslash added by the quoting is doubled again. %f hands over the file being opened.
    text += QStringLiteral("Exec=") + desktopentry::escapeValue(desktopentry::quoteArgument(executable)) +
            QStringLiteral(" %f\n");
    // Preference files are opened by bare name, so the program runs in its own folder.
    text += QStringLiteral("Path=") + desktopentry::escapeValue(paths::folderOf(executable)) + u'\n';
    text += QStringLiteral("MimeType=") + kMimeType + QStringLiteral(";\nTerminal=false\nNoDisplay=true\n");
    return text.toUtf8();
}

bool registerFileType(const QString& executable) {
    const bool mime = writeWhenChanged(mimePackagePath(), mimePackageBytes());
    const bool entry = writeWhenChanged(desktopEntryPath(), desktopEntryBytes(executable));
    if (mime)
        refresh(QStringLiteral("update-mime-database"), paths::join(dataHome(), QStringLiteral("mime")));
    if (entry)
        refresh(QStringLiteral("update-desktop-database"), paths::folderOf(desktopEntryPath()));
    // True when either file was written; a failed write counts as false for that file, just as an
    // unchanged one does.
    return mime || entry;
}
} // namespace fileassociation
