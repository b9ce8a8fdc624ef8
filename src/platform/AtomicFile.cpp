#include "platform/AtomicFile.h"

#include <QSaveFile>
#include <unistd.h>

namespace atomicfile {

namespace {
bool save(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
} // namespace

bool write(const QString& path, const QByteArray& bytes) { return save(path, bytes, false); }

bool writeOwnerOnly(const QString& path, const QByteArray& bytes) { return save(path, bytes, true); }

bool syncData(QFileDevice& file) {
    if (!file.flush())
        return false;
    const int handle = file.handle();
    return handle >= 0 && ::fdatasync(handle) == 0;
}

} // namespace atomicfile
