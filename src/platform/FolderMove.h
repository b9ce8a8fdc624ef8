#pragma once
#include <QString>

// Moving whole folders the way the desktop's file manager does. Paths are texts of nativepaths.
namespace foldermove {
// Moves the folder `from` to `to`. When `to` is a folder already, the contents are merged into it:
// files there are replaced, missing folders created. Across file systems the files are copied and
// the originals removed. Links are moved as links and never followed. False when anything stayed
// behind; what could be moved is moved.
bool moveFolder(const QString& from, const QString& to);
// Gives the folder `from` the name `to`, which must not exist in any form; across file systems
// it is moved.
bool renameFolder(const QString& from, const QString& to);
} // namespace foldermove
