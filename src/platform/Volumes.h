#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Mounted volumes: the Linux form of drive letters.
namespace volumes {
// Root folders of the mounted file systems, each ending in "/".
QStringList mountRoots();
// The root of the volume that holds `path`: the longest of `roots` that contains it, ending in "/".
QString rootOf(const QString& path, const QStringList& roots);

// The mount points of a mount table in the form of "/proc/self/mounts" (octal escapes such as "\040"
// undone), each ending in "/".
QStringList mountPointsOf(const QByteArray& mountTable);

// Of `roots`, those of removable volumes: roots below "/media/", "/run/media/" or "/mnt/" (not these
// folders themselves), each ending in "/", in the order of their root paths.
QStringList removableOf(const QStringList& roots);
// The mounted removable volumes in the order of their root paths: the drive letters D to Z. Read from
// the system's mount table without asking the file systems, so that a hung network mount cannot hold
// up the caller.
QStringList removableRoots();
// Tests let temporary folders stand in for mounted roots: `source` gives the roots (put in order here);
// an empty function gives back the system's volumes.
void setRemovableRootSource(std::function<QStringList()> source);
} // namespace volumes
