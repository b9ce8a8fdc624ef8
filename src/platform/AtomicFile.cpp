#include "platform/AtomicFile.h"

#include <QSaveFile>
#include <unistd.h>

namespace atomicfile {

bool write(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool syncData(QFileDevice& file) {
    if (!file.flush())
        return false;
    const int handle = file.handle();
    return handle >= 0 && ::fdatasync(handle) == 0;
}

} // namespace atomicfile
