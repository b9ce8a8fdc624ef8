/*
 * Finds mounted volumes that look removable: mount points come from /proc/self/mounts, or from
 * Qt's list of mounted volumes when that file cannot be opened, and are kept when they lie below
 * /media/, /run/media/ or /mnt/. A source set by setRemovableRootSource replaces this lookup; its
 * roots are only given a trailing "/", sorted and deduplicated. rootOf picks the longest root that
 * is a prefix of a path.
 */
#include "platform/Volumes.h"

#include "platform/NativePaths.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <algorithm>

namespace volumes {

namespace {
std::function<QStringList()>& rootSource() {
    static std::function<QStringList()> source;
    return source;
}

// Each root once, ending in "/", ordered by its path.
QStringList inOrder(QStringList roots) {
    for (QString& root : roots)
        root = paths::withTrailingSlash(root);
    std::sort(roots.begin(), roots.end());
    // std::unique drops only adjacent repeats, so the sort has to come first.
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}
} // namespace

QStringList mountRoots() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid())
            roots.append(paths::withTrailingSlash(volume.rootPath()));
    return roots;
}

QString rootOf(const QString& path, const QStringList& roots) {
    const QString folder = paths::withTrailingSlash(QDir::cleanPath(path));
    QString best;
    for (const QString& root : roots) {
        const QString candidate = paths::withTrailingSlash(root);
        // Both sides end in "/", so /media/usb does not match a root /media/us/; the longest match
        // wins, e.g. /media/usb/ over /.
        if (folder.startsWith(candidate) && candidate.size() > best.size())
            best = candidate;
    }
    return best;
}

QStringList mountPointsOf(const QByteArray& mountTable) {
    QStringList points;
    for (const QByteArray& line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Fields are split on single spaces and the mount point is the second; a line with fewer
        // fields, such as the empty one after the final newline, is skipped.
        if (fields.size() < 2 || fields[1].isEmpty())
            continue;
        const QByteArray& escaped = fields[1];
        QByteArray point;
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            // The mount table writes a space, tab or backslash in a path as a backslash and three
            // octal digits, e.g. \040 becomes byte 0x20; a backslash without three such digits is
            // kept as it is.
            const bool octal = escaped[i] == '\\' && i + 3 < escaped.size() &&
                               std::all_of(escaped.begin() + i + 1, escaped.begin() + i + 4,
                                           [](char c) { return c >= '0' && c <= '7'; });
            if (octal) {
                point += char(((escaped[i + 1] - '0') << 6) | ((escaped[i + 2] - '0') << 3) |
                              (escaped[i + 3] - '0'));
                i += 3;
            } else {
                point += escaped[i];
            }
        }
        points.append(paths::withTrailingSlash(nativepaths::fromBytes(point)));
    }
    return points;
}

QStringList removableOf(const QStringList& roots) {
    static const QStringList kParents = {QStringLiteral("/media/"), QStringLiteral("/run/media/"),
                                         QStringLiteral("/mnt/")};
    QStringList removable;
    for (const QString& root : roots) {
        const QString folder = paths::withTrailingSlash(QDir::cleanPath(root));
        for (const QString& parent : kParents)
            if (folder.startsWith(parent) && folder.size() > parent.size()) {
                removable.append(folder);
                break;
            }
    }
    return inOrder(removable);
}

QStringList removableRoots() {
    if (const auto& source = rootSource())
        return inOrder(source());
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return removableOf(mountRoots());
    return removableOf(mountPointsOf(table.readAll()));
}

void setRemovableRootSource(std::function<QStringList()> source) { rootSource() = std::move(source); }

} // namespace volumes
