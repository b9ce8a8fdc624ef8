/*
 * Lists folder entries with opendir and readdir and hands each one to a callback along with the
 * folder's descriptor, so readHead and lastWritten reach the entry by name through openat and
 * fstatat. The Entry passed is one object reused for every entry, and its name points into the
 * listing's own buffer. Both hold only during the callback: the next readdir and closedir replace
 * them. forEach builds on forEachEntry and resolves links to tell folders from files, and
 * namesBound estimates from a folder's size how many names it may hold.
 */
#include "platform/Folders.h"

#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folders {

using nativepaths::Kind;

namespace {
Kind kindOf(unsigned char type) {
    switch (type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
        return Kind::Link;
    default:
        return Kind::Other;
    }
}
} // namespace

qsizetype Entry::readHead(char* into, qsizetype maxBytes, int lineEnds) const {
    // O_NOFOLLOW makes a link fail to open, giving -1; O_NONBLOCK keeps a FIFO from blocking the
    // open.
    const int fd = ::openat(folder, name.data(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    qsizetype filled = 0;
    // A small file comes in one read: no second call only to learn that it ended.
    while (filled < maxBytes && lineEnds > 0) {
        const ssize_t got = ::read(fd, into + filled, static_cast<size_t>(maxBytes - filled));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A failed read after earlier bytes still gives -1, dropping what was read.
            filled = -1;
            break;
        }
        lineEnds -= static_cast<int>(std::count(into + filled, into + filled + got, '\n'));
        filled += got;
    }
    ::close(fd);
    return filled;
}

std::optional<QDateTime> Entry::lastWritten() const {
    struct stat info {};
    if (::fstatat(folder, name.data(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    // Nanoseconds are cut down to whole milliseconds.
    return QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000,
                                          QTimeZone::utc());
}

void forEachEntry(const QString& folder, const std::function<void(const Entry& entry)>& visit) {
    DIR* dir = opendir(nativepaths::toBytes(folder).constData());
    if (!dir)
        return;
    Entry current;
    current.folder = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        current.name = QByteArrayView(entry->d_name);
        if (current.name == ".." || current.name == ".")
            continue;
        current.kind = kindOf(entry->d_type);
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems do not say; ask without following a link.
            struct stat info {};
            // When fstatat fails, for example because the entry vanished meanwhile, the entry is
            // marked Missing but is still visited.
            current.kind = ::fstatat(current.folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                               ? nativepaths::kindOfMode(info.st_mode)
                               : Kind::Missing;
        }
        visit(current);
    }
    closedir(dir);
}

std::size_t namesBound(const QString& folder) {
    struct stat info {};
    if (::stat(nativepaths::toBytes(folder).constData(), &info) != 0 || info.st_size <= 0)
        return 0;
    // The smallest entry of ext4 takes 12 bytes; other file systems count larger.
    return std::min<std::size_t>(std::size_t(info.st_size) / 12, std::size_t(1) << 20);
}

void forEach(const QString& folder, const std::function<void(QByteArrayView name, bool isFolder)>& visit) {
    forEachEntry(folder, [&](const Entry& entry) {
        bool isFolder = entry.kind == Kind::Folder;
        if (entry.kind == Kind::Link) {
            struct stat info {};
            // Flags 0 follow the link; a broken link or a failing stat counts as not a folder.
            isFolder = ::fstatat(entry.folder, entry.name.data(), &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        visit(entry.name, isFolder);
    });
}

} // namespace folders
