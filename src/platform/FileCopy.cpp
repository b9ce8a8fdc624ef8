/*
 * Copies one regular file over another by writing a hidden temporary file beside the target and
 * renaming it into place. copyReplacing opens the source without following links, checks the kind
 * of the target, and fills the temporary through copyContent, which tries copy_file_range before
 * plain read and write. It then sets mode and times and renames. Descriptor closes its descriptor
 * when it goes out of scope, so each early return releases what was opened.
 */
#include "platform/FileCopy.h"

#include "platform/NativePaths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filecopy {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now so the result can be checked; m_fd is set to -1 first, so the destructor does not
    // close it a second time.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Loops because write may take fewer bytes than asked; an EINTR repeats the same write.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool copyContent(int in, int out, off_t size) {
    // The kernel copies without a trip through user space where the file system allows it.
    off_t left = size;
    while (left > 0) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        // A 0 or an error ends the kernel path; what was already copied stays, and both offsets
        // have moved past it, so the fallback carries on from there.
        if (copied <= 0)
            break;
        left -= copied;
    }
    // Only st_size bytes are asked for, so bytes that a file gained after fstat are not copied on
    // this path.
    if (left == 0)
        return true;
    // Fallback for file systems without it: start again from the current offsets.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(out, buffer, got))
            return false;
    }
}

} // namespace

bool copyReplacing(const QString& from, const QString& to) {
    const QByteArray source = nativepaths::toBytes(from);
    const QByteArray target = nativepaths::toBytes(to);
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG check then refuses.
    Descriptor in(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (in.get() < 0)
        return false;
    // What stands at the target must be a plain file or nothing: a link there is not replaced.
    const nativepaths::Kind present = nativepaths::kindOf(to);
    if (present != nativepaths::Kind::File && present != nativepaths::Kind::Missing)
        return false;
    struct stat info {};
    if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;

    const int slash = target.lastIndexOf('/');
    // For the target "/a/b.txt" the temporary is "/a/.b.txt.XXXXXX". Without a slash, lastIndexOf
    // gives -1 and the name is ".b.txt.XXXXXX" in the current folder. Either way it shares the
    // target's folder, so the rename stays on one file system.
    QByteArray temporary = target.left(slash + 1) + '.' + target.mid(slash + 1) + ".XXXXXX";
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0)
        return false;
    // Times are set after the content is written, so the writing cannot move the modification time
    // again.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    const bool written = copyContent(in.get(), out.get(), info.st_size) &&
                         ::fchmod(out.get(), info.st_mode & 07777) == 0 && ::futimens(out.get(), times) == 0;
    // Any failure, including a failed close, removes the temporary and leaves the target as it
    // was.
    if (!out.close() || !written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace filecopy
