/*
 * Parses minisign public keys and prehashed signature files, hashes files with libsodium's
 * BLAKE2b, and checks both Ed25519 signatures before the trusted comment's version is believed.
 * verifyFile chains the steps: parseSignatureFile, then hashOfFile, then verifySignature, which
 * ends in parseTrustedComment. FileHash keeps the libsodium state in its own aligned buffer, so
 * add and finish rely on the constructor having initialised it.
 */
#include "update/Signature.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <sodium.h>

namespace update {

namespace {
// Keys and signatures both begin with a two-byte algorithm tag followed by this 8-byte key id.
constexpr int kKeyIdBytes = 8;
const QByteArray kKeyAlgorithm = "Ed";
const QByteArray kPrehashedAlgorithm = "ED";
const QByteArray kUntrusted = "untrusted comment:";
const QByteArray kTrusted = "trusted comment: ";

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Surrounding whitespace is trimmed first; any invalid Base64 character makes the whole decode
// fail instead of being skipped.
std::optional<QByteArray> base64(const QByteArray& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// sodium_init runs once per process; its result (0 or 1 on success, negative on failure) is kept
// in a function-local static.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The build fails if libsodium's hash state would not fit into FileHash::m_state.
static_assert(sizeof(crypto_generichash_state) <= 384, "FileHash holds the hash state");
} // namespace

std::optional<PublicKey> parsePublicKey(const QString& base64Line) {
    // Expected layout: 2 tag bytes, 8 id bytes and 32 key bytes, 42 in all.
    const std::optional<QByteArray> raw = base64(base64Line.toLatin1());
    if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES ||
        !raw->startsWith(kKeyAlgorithm))
        return std::nullopt;
    return PublicKey{raw->mid(2, kKeyIdBytes), raw->mid(2 + kKeyIdBytes)};
}

std::optional<SignatureFile> parseSignatureFile(const QByteArray& text) {
    // Splitting on LF and chopping a final CR accepts both line-end styles; empty lines at the end
    // are dropped before exactly four lines are required.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() != 4 || !lines[0].startsWith(kUntrusted) || !lines[2].startsWith(kTrusted))
        return std::nullopt;
    const std::optional<QByteArray> signature = base64(lines[1]);
    const std::optional<QByteArray> global = base64(lines[3]);
    // The signature line must decode to 74 bytes (2 + 8 + 64) tagged "ED"; the global signature is
    // a bare 64 bytes.
    if (!signature || signature->size() != 2 + kKeyIdBytes + crypto_sign_BYTES ||
        !signature->startsWith(kPrehashedAlgorithm) || !global || global->size() != crypto_sign_BYTES)
        return std::nullopt;
    return SignatureFile{signature->mid(2, kKeyIdBytes), signature->mid(2 + kKeyIdBytes),
                         lines[2].mid(kTrusted.size()), *global};
}

FileHash::FileHash() {
    sodiumReady();
    // No key is used, and the output length is set to 64 bytes, the same length that finish asks
    // for.
    crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(m_state), nullptr, 0,
                            crypto_generichash_BYTES_MAX);
}

void FileHash::add(const char* data, qint64 size) {
    crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(m_state),
                              reinterpret_cast<const unsigned char*>(data), quint64(size));
}

QByteArray FileHash::finish() {
    QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(m_state),
                             reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()));
    return hash;
}

std::optional<QByteArray> hashOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    FileHash hash;
    // Reading in 64 KiB pieces keeps memory flat for large files; a read error throws away the
    // partial hash.
    QByteArray piece(1 << 16, '\0');
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        hash.add(piece.constData(), read);
    }
    return hash.finish();
}

std::optional<SignedRelease> parseTrustedComment(const QByteArray& comment) {
    static const QRegularExpression form(
        QStringLiteral("^version:(\\d{1,4})\\.(\\d{1,2})\\.(\\d{1,2})\\.(\\d{1,2}) file:([A-Za-z0-9_.-]+)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(comment));
    if (!match.hasMatch())
        return std::nullopt;
    SignedRelease release;
    release.version =
        match.captured(1) + u'.' + match.captured(2) + u'.' + match.captured(3) + u'.' + match.captured(4);
    release.file = match.captured(5);
    release.number = match.captured(1).toLongLong() * 1000000 + match.captured(2).toLongLong() * 10000 +
                     match.captured(3).toLongLong() * 100 + match.captured(4).toLongLong();
    return release;
}

QByteArray trustedCommentFor(const QString& version, const QString& file) {
    return "version:" + version.toLatin1() + " file:" + file.toLatin1();
}

std::optional<SignedRelease> verifySignature(const SignatureFile& signature, const QByteArray& fileHash,
                                             const PublicKey& key) {
    // The cheap checks come first: a wrong key length, another key id or a hash that is not 64
    // bytes stops before any verification.
    if (!sodiumReady() || key.key.size() != crypto_sign_PUBLICKEYBYTES || signature.keyId != key.id ||
        fileHash.size() != crypto_generichash_BYTES_MAX)
        return std::nullopt;
    if (crypto_sign_verify_detached(bytes(signature.signature), bytes(fileHash), quint64(fileHash.size()),
                                    bytes(key.key)) != 0)
        return std::nullopt;
    // The comment is bound to this very signature: it cannot be moved to another file.
    const QByteArray global = signature.signature + signature.trustedComment;
    if (crypto_sign_verify_detached(bytes(signature.globalSignature), bytes(global), quint64(global.size()),
                                    bytes(key.key)) != 0)
        return std::nullopt;
    // The comment is parsed only now, so its version and file name come from verified text.
    return parseTrustedComment(signature.trustedComment);
}

std::optional<SignedRelease> verifyFile(const QString& path, const QByteArray& signatureText,
                                        const PublicKey& key) {
    const std::optional<SignatureFile> signature = parseSignatureFile(signatureText);
    // The file is read only when the signature text parses.
    const std::optional<QByteArray> hash = signature ? hashOfFile(path) : std::nullopt;
    if (!hash)
        return std::nullopt;
    return verifySignature(*signature, *hash, key);
}

} // namespace update
