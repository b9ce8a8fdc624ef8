#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace atomicfile {
// Replaces the whole file or leaves the old one untouched; false when it cannot be written.
bool write(const QString& path, const QByteArray& bytes);
// The same for a file only its owner may read: the new file has the mode before it holds a byte.
// A file system without modes (a FAT stick) still gets the file.
bool writeOwnerOnly(const QString& path, const QByteArray& bytes);
// Pushes what was written to an open file down to the disk (its data, not necessarily its times).
bool syncData(QFileDevice& file);
} // namespace atomicfile
