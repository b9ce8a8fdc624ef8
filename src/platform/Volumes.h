#pragma once
#include <QString>
#include <QStringList>

// Mounted volumes: the Linux form of drive letters.
namespace volumes {
// Root folders of the mounted file systems, each ending in "/".
QStringList mountRoots();
// The root of the volume that holds `path`: the longest of `roots` that contains it, ending in "/".
QString rootOf(const QString& path, const QStringList& roots);
} // namespace volumes
