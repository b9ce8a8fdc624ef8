#pragma once
#include <QByteArray>
#include <QString>

// Mehlora as the opener of ".mlr" files for the current user: a media type for the files and a
// desktop entry that starts the program with the file's full path as its only argument.
namespace fileassociation {
inline const QString kMimeType = QStringLiteral("application/x-mehlora-rezept");

// $XDG_DATA_HOME/mime/packages/mehlora.xml and $XDG_DATA_HOME/applications/mehlora.desktop.
QString mimePackagePath();
QString desktopEntryPath();
QByteArray mimePackageBytes();
QByteArray desktopEntryBytes(const QString& executable);

// Writes both files where they differ and then lets the desktop's databases read them again, when
// those tools are installed. Every failure is ignored; true when a file was written.
bool registerFileType(const QString& executable);
} // namespace fileassociation
