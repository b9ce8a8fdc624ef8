#pragma once
#include "platform/NativePaths.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace folders {
// The entries of a folder in the order the file system gives them, without "." and "..": each
// name's raw bytes (see nativepaths) and what the entry itself is; a link is a link, whatever it
// points to. A missing or unreadable folder gives none.
void forEachEntry(const QString& folder,
                  const std::function<void(QByteArrayView name, nativepaths::Kind kind)>& visit);

// The same where a link counts as what it points to: `isFolder` for a link to a folder.
void forEach(const QString& folder, const std::function<void(QByteArrayView name, bool isFolder)>& visit);
} // namespace folders
