#pragma once
#include <QString>

namespace paths {
// The folder of the running program, always ending in "/". Tests point it elsewhere.
QString programFolder();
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
// The name with control characters shown as "?", so a refused name fits on one line.
QString printable(QString name);
} // namespace paths
