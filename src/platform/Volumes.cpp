#include "platform/Volumes.h"

#include "platform/Paths.h"

#include <QDir>
#include <QStorageInfo>

namespace volumes {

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
        if (folder.startsWith(candidate) && candidate.size() > best.size())
            best = candidate;
    }
    return best;
}

} // namespace volumes
