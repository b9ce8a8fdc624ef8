#pragma once
#include <QByteArray>
#include <QString>

// The fixed 8-bit code page of recipe files, the password file and the old preference files.
namespace cp1252 {
// Characters the code page cannot hold become '?'.
QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);
// The same into `out`, whose memory is used again when it is its own and large enough.
void decodeInto(QByteArrayView bytes, QString& out);
} // namespace cp1252
