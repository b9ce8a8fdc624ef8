#pragma once
#include <QByteArray>
#include <QString>

namespace update {

// True when `signature` (64 bytes, Ed25519 detached) was made over the whole file with the secret
// half of `publicKey`. A missing file, a short signature or a wrong key all give false.
bool verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

} // namespace update
