#include "platform/Folders.h"

#include <QFile>
#include <dirent.h>
#include <sys/stat.h>

namespace folders {

void forEach(const QString& folder, const std::function<void(QByteArrayView name, bool isFolder)>& visit) {
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = opendir(native.constData());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == ".." || name == ".")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            const QByteArray full = native + (native.endsWith('/') ? "" : "/") + name.toByteArray();
            isFolder = ::stat(full.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        visit(name, isFolder);
    }
    closedir(dir);
}

std::vector<Entry> list(const QString& folder) {
    std::vector<Entry> entries;
    forEach(folder, [&](QByteArrayView name, bool isFolder) {
        entries.push_back({QFile::decodeName(name.toByteArray()), isFolder});
    });
    return entries;
}

} // namespace folders
