#pragma once
#include "platform/NativePaths.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace folders {

// One entry of a folder being listed: its name's raw bytes (see nativepaths) and what the entry
// itself is; a link is a link, whatever it points to. Files are reached through the open folder,
// so reading many of them does not look their paths up again.
struct Entry {
    QByteArrayView name; // ends in a NUL byte, as the listing gives it
    nativepaths::Kind kind = nativepaths::Kind::Missing;
    int folder = -1; // descriptor of the folder being listed

    // Reads the start of a plain file into `into`: `maxBytes`, or less at its end, or as soon as
    // `lineEnds` line feeds are in. The number of bytes read, or -1 when it cannot be read.
    qsizetype readHead(char* into, qsizetype maxBytes, int lineEnds) const;
    // Last-write time (UTC) of the entry itself.
    std::optional<QDateTime> lastWritten() const;
};

// The entries of a folder in the order the file system gives them, without "." and "..".
// A missing or unreadable folder gives none.
void forEachEntry(const QString& folder, const std::function<void(const Entry& entry)>& visit);

// The names alone, where a link counts as what it points to: `isFolder` for a link to a folder.
// More names than the folder can hold, read from its size: one reservation then takes a folder of
// thousands of files, and the pages of it that are never written cost nothing. 0 when unknown.
std::size_t namesBound(const QString& folder);

void forEach(const QString& folder, const std::function<void(QByteArrayView name, bool isFolder)>& visit);
} // namespace folders
