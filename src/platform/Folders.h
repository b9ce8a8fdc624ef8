#pragma once
#include <QString>
#include <vector>

namespace folders {
struct Entry {
    QString name;
    bool isFolder = false;
};
// The entries of a folder in the order the file system gives them, without "." and "..".
// A missing or unreadable folder gives none.
std::vector<Entry> list(const QString& folder);
} // namespace folders
