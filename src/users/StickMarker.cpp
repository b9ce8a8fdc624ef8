/*
 * Marks a volume by placing an empty "USB.ini" at the root of the volume that holds a chosen
 * folder, and refuses the system root.
 */
#include "users/StickMarker.h"

#include "platform/AtomicFile.h"
#include "platform/Volumes.h"

namespace users {

QString stickMarkerPath(const QString& chosenFolder, const QStringList& mountRoots) {
    const QString root = volumes::rootOf(chosenFolder, mountRoots);
    if (root.isEmpty() || root == u"/")
        return {};
    return root + kStickMarkerFileName;
}

bool markStick(const QString& chosenFolder) {
    const QString path = stickMarkerPath(chosenFolder, volumes::mountRoots());
    // No write is tried when the path is empty.
    return !path.isEmpty() && atomicfile::write(path, QByteArray());
}

} // namespace users
