/*
 * Whole files are written to a temporary sibling that `commit` syncs, closes and renames over the
 * target, and then the folder is synced so that the rename itself reaches the disk. A `Writer`
 * keeps only its first error, so the steps after a failure are skipped and `commit` returns false,
 * and its destructor deletes any temporary that was never renamed. `append` writes in append mode
 * and, when anything fails, cuts the file back to the length it found. Each failure is also stored
 * in a per-thread errno that `lastError` and `lastFailureText` read after `write` or `append` has
 * returned false.
 */
#include "platform/AtomicFile.h"

#include "platform/NativePaths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {
// Per thread, so a failure in one thread never overwrites the reason another thread is about to
// show.
thread_local int gLastError = 0;

int remember(int error) {
    // A failed call that left errno at 0 still has to read as a failure, so EIO is recorded
    // instead of 0.
    gLastError = error ? error : EIO;
    return gLastError;
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", so there is always a folder that
// can be opened.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The rename is a change of the folder: it reaches the disk with the folder's own sync. A file
// system that cannot sync a folder has nothing more to do.
void syncFolder(const QByteArray& folder) {
    // A folder that cannot be opened is left unsynced, and that does not count as a failure.
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
}

bool writeAll(int handle, const char* data, qint64 size) {
    // `write` may take fewer bytes than asked, so the loop goes on from where the last call
    // stopped.
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(handle, data + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so ENOSPC gives the caller a reason to record.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}
} // namespace

Writer::Writer(const QString& path, bool ownerOnly) {
    if (path.isEmpty()) {
        fail(ENOENT);
        return;
    }
    m_target = nativepaths::toBytes(path);
    // mkostemp replaces the six X's with unique characters; the temporary sits in the target's
    // folder so that the rename stays within one file system.
    m_temporary = m_target + ".XXXXXX";
    m_handle = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_handle < 0) {
        fail(errno);
        // Without a name, the destructor will not unlink a path this writer never created.
        m_temporary.clear();
        return;
    }
    struct stat existing {};
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t umaskNow = ::umask(0);
    ::umask(umaskNow);
    // mkostemp creates the file as 0600, so the mode is set here. With ownerOnly the mode is 0600;
    // a target with 0644 keeps 0644; a new file under umask 022 gets 0666 & ~022 = 0644.
    const mode_t mode = ownerOnly                                      ? 0600
                        : ::stat(m_target.constData(), &existing) == 0 ? existing.st_mode & 07777
                                                                       : 0666 & ~umaskNow;
    // A stick without modes refuses the change; the file is written all the same.
    if (::fchmod(m_handle, mode) != 0 && ownerOnly && errno != EPERM && errno != ENOTSUP)
        fail(errno);
}

// A writer that was never committed, or whose commit failed, leaves the target as it was.
Writer::~Writer() {
    if (m_handle >= 0)
        ::close(m_handle);
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

void Writer::fail(int error) {
    if (m_error == 0)
        m_error = remember(error);
}

bool Writer::write(const char* data, qint64 size) {
    // Once a write has failed, later ones are refused, so the file can never hold data with a gap
    // in it.
    if (m_handle < 0 || m_error != 0)
        return false;
    if (!writeAll(m_handle, data, size)) {
        fail(errno);
        return false;
    }
    return true;
}

bool Writer::commit() {
    // False for a writer that never opened or has already committed.
    if (m_handle < 0)
        return false;
    // A full disk may show only here: delayed allocation reports it at the sync or the close.
    if (m_error == 0 && ::fdatasync(m_handle) != 0 && errno != EINVAL)
        fail(errno);
    const int handle = m_handle;
    // The handle is cleared before the close so that the destructor never closes it a second time,
    // even when this close fails.
    m_handle = -1;
    if (::close(handle) != 0 && m_error == 0)
        fail(errno);
    // If the rename is not done, the temporary keeps its own name and the destructor removes it.
    if (m_error == 0 && std::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    if (m_error != 0)
        return false;
    // The file now carries the target's name, so the destructor must not unlink it.
    m_temporary.clear();
    syncFolder(folderOf(m_target));
    return true;
}

namespace {
bool save(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    Writer writer(path, ownerOnly);
    // When the write fails, `commit` is skipped and the destructor removes the temporary.
    return writer.write(bytes) && writer.commit();
}
} // namespace

bool write(const QString& path, const QByteArray& bytes) { return save(path, bytes, false); }

bool writeOwnerOnly(const QString& path, const QByteArray& bytes) { return save(path, bytes, true); }

bool append(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) {
        remember(ENOENT);
        return false;
    }
    const int handle =
        ::open(nativepaths::toBytes(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (handle < 0) {
        remember(errno);
        return false;
    }
    // The length before the write is where the file is cut back to on failure.
    const off_t before = ::lseek(handle, 0, SEEK_END);
    bool ok = before >= 0 && writeAll(handle, bytes.constData(), bytes.size());
    ok = ok && (::fdatasync(handle) == 0 || errno == EINVAL);
    if (!ok) {
        remember(errno);
        // Half a line would spoil the next one.
        if (before >= 0 && ::ftruncate(handle, before) == 0)
            ::fdatasync(handle);
    }
    // A close failure counts only when everything before it worked, so the first reason is the one
    // kept.
    if (::close(handle) != 0 && ok) {
        remember(errno);
        ok = false;
    }
    return ok;
}

int lastError() { return gLastError; }

void clearLastError() { gLastError = 0; }

QString lastFailureText() { return gLastError ? failureText(gLastError) : QString(); }

QString failureText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Der Datenträger ist voll.");
    case EDQUOT:
        return QStringLiteral("Der zugeteilte Speicherplatz ist aufgebraucht.");
    case EFBIG:
        return QStringLiteral("Die Datei wäre zu groß für den Datenträger.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung zum Schreiben.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner ist nicht vorhanden.");
    case EISDIR:
        return QStringLiteral("An dieser Stelle steht ein Ordner.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Schreibfehler.");
    default:
        return QStringLiteral("Die Datei konnte nicht geschrieben werden (Fehler ") + QString::number(error) +
               QStringLiteral(").");
    }
}

} // namespace atomicfile
