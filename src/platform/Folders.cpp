#include "platform/Folders.h"

#include <QFile>
#include <filesystem>

namespace folders {

std::vector<Entry> list(const QString& folder) {
    namespace fs = std::filesystem;
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator it(QFile::encodeName(folder).toStdString(), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError); // uses the cached entry type where known
        entries.push_back({QFile::decodeName(it->path().filename().native().c_str()), isFolder});
    }
    return entries;
}

} // namespace folders
