#pragma once
#include <QString>
#include <QStringList>

namespace paths {
// The folder of the program's data, always ending in "/": the folder of the executable when it is
// in use as one or is the user's own (a portable install), otherwise the user's data folder (an
// installed package). Decided once; tests point it elsewhere.
QString programFolder();
// The rule behind it, for an executable in `executableFolder` and the user's data folder.
QString dataFolderFor(const QString& executableFolder, const QString& userFolder);
// The running program itself, for entries that start it.
QString executableFile();
// True when the data lie next to the executable.
bool isPortable();
// Creates the data folder when missing and makes it the working folder, so files opened by bare
// name ("Prefs.ini", "Note.txt", "Serverdaten") lie in it. False when that failed.
bool enterProgramFolder();
// The program's arguments with every one after the program itself made absolute against the
// current folder: read them before entering the program folder.
QStringList absoluteArguments(const QStringList& arguments);
void setProgramFolder(const QString& folder);

// Appends exactly one "/" when the text does not end in one.
QString withTrailingSlash(const QString& folder);
// Joins with exactly one "/" between the parts.
QString join(const QString& folder, const QString& name);
// Text after the last "/", or the whole text.
QString fileName(const QString& path);
// Text up to and including the last "/", or empty.
QString folderOf(const QString& path);

// True when the text can be a single file or folder name inside a folder of ours:
// not empty, not "." or "..", no "/", "\" or control characters.
bool isSafeName(const QString& name);
// The name with control characters (C0, DEL, C1) and line or paragraph separators shown as "?", so a
// refused name fits on one line.
QString printable(QString name);
} // namespace paths
