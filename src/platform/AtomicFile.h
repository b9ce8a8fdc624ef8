#pragma once
#include <QByteArray>
#include <QString>

namespace atomicfile {
// Replaces the whole file or leaves the old one untouched; false when it cannot be written.
bool write(const QString& path, const QByteArray& bytes);
} // namespace atomicfile
