#pragma once
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

namespace folders {
struct Entry {
    QString name;
    bool isFolder = false;
};
// The entries of a folder in the order the file system gives them, without "." and "..".
// A missing or unreadable folder gives none.
std::vector<Entry> list(const QString& folder);

// The same without building texts: `visit` gets each name's raw (UTF-8) bytes.
void forEach(const QString& folder, const std::function<void(QByteArrayView name, bool isFolder)>& visit);
} // namespace folders
