#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Update signatures in the minisign format: Ed25519 over the BLAKE2b-512 hash of the file, and a
// second signature over that signature and a trusted comment that names the version and the
// file. Only the trusted comment says which version a file is; "/version.txt" is not signed.
namespace update {

// A minisign public key: its 8-byte id and the 32-byte Ed25519 key.
struct PublicKey {
    QByteArray id;
    QByteArray key;
};

// The key from the Base64 line of a minisign public key file ("RWQ…"); nothing when it is not
// one (another length, another algorithm, not Base64).
std::optional<PublicKey> parsePublicKey(const QString& base64Line);

// A signature file as read, not yet verified.
struct SignatureFile {
    QByteArray keyId;
    QByteArray signature;       // over the file's BLAKE2b-512 hash
    QByteArray trustedComment;  // the text after "trusted comment: "
    QByteArray globalSignature; // over `signature` followed by `trustedComment`
};

// Nothing unless the text has the four lines of a prehashed minisign signature ("ED"); the
// legacy form that signs the file's bytes directly and raw 64-byte signatures are refused.
std::optional<SignatureFile> parseSignatureFile(const QByteArray& text);

// BLAKE2b-512 of a stream, fed piece by piece.
class FileHash {
public:
    FileHash();
    void add(const char* data, qint64 size);
    // The 64-byte hash; the object is spent afterwards.
    QByteArray finish();

private:
    alignas(64) unsigned char m_state[384];
};

// The hash of a file on disk, read in pieces; nothing when it cannot be read.
std::optional<QByteArray> hashOfFile(const QString& path);

// What a verified signature says about its file.
struct SignedRelease {
    QString version; // "3.1.1.0"
    QString file;    // "Mehlora.exe"
    // The version as the version text's number (major × 1,000,000 + …).
    qint64 number = 0;
};

// The trusted comment "version:3.1.1.0 file:Mehlora.exe": four numbers, each of minor, build and
// revision below 100, and a bare file name; nothing otherwise.
std::optional<SignedRelease> parseTrustedComment(const QByteArray& comment);
QByteArray trustedCommentFor(const QString& version, const QString& file);

// Checks the key id and both signatures against the file's hash; the release only when all
// hold.
std::optional<SignedRelease> verifySignature(const SignatureFile& signature, const QByteArray& fileHash,
                                             const PublicKey& key);

// The signature file, the file's hash and the key together: the release when everything
// verifies.
std::optional<SignedRelease> verifyFile(const QString& path, const QByteArray& signatureText,
                                        const PublicKey& key);

} // namespace update
