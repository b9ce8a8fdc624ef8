#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace atomicfile {
// Replaces the whole file or leaves the old one untouched; false when it cannot be written.
bool write(const QString& path, const QByteArray& bytes);
// Pushes what was written to an open file down to the disk (its data, not necessarily its times).
bool syncData(QFileDevice& file);
} // namespace atomicfile
