#include "platform/Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace folders {

using nativepaths::Kind;

namespace {
Kind kindOf(const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return Kind::Link;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
}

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

void forEachEntry(const QString& folder, const std::function<void(QByteArrayView name, Kind kind)>& visit) {
    DIR* dir = opendir(nativepaths::toBytes(folder).constData());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == ".." || name == ".")
            continue;
        Kind kind = kindOf(entry->d_type);
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems do not say; ask without following a link.
            struct stat info {};
            kind = ::fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? kindOf(info)
                                                                                         : Kind::Missing;
        }
        visit(name, kind);
    }
    closedir(dir);
}

void forEach(const QString& folder, const std::function<void(QByteArrayView name, bool isFolder)>& visit) {
    const QByteArray native = nativepaths::toBytes(folder);
    forEachEntry(folder, [&](QByteArrayView name, Kind kind) {
        bool isFolder = kind == Kind::Folder;
        if (kind == Kind::Link) {
            struct stat info {};
            const QByteArray full = native + (native.endsWith('/') ? "" : "/") + name.toByteArray();
            isFolder = ::stat(full.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        visit(name, isFolder);
    });
}

} // namespace folders
