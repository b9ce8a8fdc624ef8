#include "platform/AtomicFile.h"

#include "platform/NativePaths.h"

#include <QSaveFile>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {
// QSaveFile would name another file for a path with bytes that are not UTF-8: the same steps by hand.
bool writeByBytes(const QByteArray& target, const QByteArray& bytes, bool ownerOnly) {
    QByteArray temporary = target + ".XXXXXX";
    const int handle = ::mkstemp(temporary.data());
    if (handle < 0)
        return false;
    struct stat existing {};
    const mode_t umaskNow = ::umask(0);
    ::umask(umaskNow);
    const mode_t mode = ownerOnly ? 0600
                        : ::stat(target.constData(), &existing) == 0 ? existing.st_mode & 07777
                                                                     : 0666 & ~umaskNow;
    bool ok = ::fchmod(handle, mode) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(handle, bytes.constData() + done, std::size_t(bytes.size() - done));
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fdatasync(handle) == 0;
    ok = ::close(handle) == 0 && ok;
    ok = ok && std::rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

bool save(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    if (path.isEmpty())
        return false;
    if (nativepaths::holdsKeptBytes(path))
        return writeByBytes(nativepaths::toBytes(path), bytes, ownerOnly);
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
