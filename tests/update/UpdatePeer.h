#pragma once
#include "settings/Connections.h"
#include "settings/SSaveIni.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include "update/Signature.h"
#include <QDir>

#include <QProcess>
#include <gtest/gtest.h>

// A minisign key pair made for the test run with the real `minisign` tool, signing as the
// project signs its programs: prehashed, with the release in the trusted comment.
class SigningKey {
public:
    SigningKey() {
        run({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("-p"),
             m_dir.file(QStringLiteral("key.pub")), QStringLiteral("-s"),
             m_dir.file(QStringLiteral("key.sec"))});
        const QList<QByteArray> lines = m_dir.read(QStringLiteral("key.pub")).trimmed().split('\n');
        EXPECT_EQ(lines.size(), 2) << "minisign wrote no public key";
        publicKeyLine = QString::fromLatin1(lines.value(1).trimmed());
    }
    // The signature file of `bytes` with the trusted comment as given; `legacy` signs the bytes
    // themselves instead of their hash, as older minisign did.
    QByteArray sign(const QByteArray& bytes, const QString& trustedComment, bool legacy = false) const {
        const QString file = m_dir.write(QStringLiteral("file"), bytes);
        QFile::remove(m_dir.file(QStringLiteral("file.sig")));
        run({QStringLiteral("-S"), legacy ? QStringLiteral("-l") : QStringLiteral("-H"), QStringLiteral("-s"),
             m_dir.file(QStringLiteral("key.sec")), QStringLiteral("-m"), file, QStringLiteral("-x"),
             m_dir.file(QStringLiteral("file.sig")), QStringLiteral("-t"), trustedComment});
        return m_dir.read(QStringLiteral("file.sig"));
    }
    // As a release is signed: the version and the file's name on the host.
    QByteArray signRelease(const QByteArray& bytes, const QString& version, const QString& file) const {
        return sign(bytes, QStringLiteral("version:%1 file:%2").arg(version, file));
    }
    // "Signatur Schlüssel" of "Verbindungen.ini": the Base64 line of the public key file.
    QString publicKeyLine;
    update::PublicKey key() const {
        return update::parsePublicKey(publicKeyLine).value_or(update::PublicKey{});
    }

private:
    void run(const QStringList& arguments) const {
        QProcess minisign;
        minisign.setStandardInputFile(QProcess::nullDevice());
        minisign.start(QStringLiteral("minisign"), arguments);
        EXPECT_TRUE(minisign.waitForFinished(30000)) << "minisign did not run";
        EXPECT_EQ(minisign.exitCode(), 0) << minisign.readAllStandardError().toStdString();
    }
    TempDir m_dir;
};

// The update host, run here on 127.0.0.1 over a folder, with a key pair made for the test run:
// files it serves can be signed as the project signs them, or left unsigned.
class UpdatePeer {
public:
    UpdatePeer() : publicKey(key.key()) {
        m_http = peerprocess::startHttp(root.path(), logs.file(QStringLiteral("http.log")), port);
        EXPECT_TRUE(port != 0 && peerprocess::waitForPort(port)) << "update host did not start";
    }
    ~UpdatePeer() { peerprocess::stop(m_http.get()); }
    UpdatePeer(const UpdatePeer&) = delete;
    UpdatePeer& operator=(const UpdatePeer&) = delete;

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    void serve(const QString& path, const QByteArray& bytes) { root.write(path.mid(1), bytes); }
    // The file and "<path>.sig" beside it, signed as release `version` of that file.
    void serveSigned(const QString& path, const QByteArray& bytes, const QString& version = kNewVersion) {
        serve(path, bytes);
        serve(path + QStringLiteral(".sig"), key.signRelease(bytes, version, path.mid(1)));
    }
    // Newer than any running version of the tests.
    static inline const QString kNewVersion = QStringLiteral("99.0.0.0");

    void clear() {
        for (const QString& name : QDir(root.path()).entryList(QDir::Files))
            QFile::remove(root.file(name));
    }

    // Points a program folder's "Verbindungen.ini" at a host, with a key (Base64, may be empty).
    static void configure(const QString& programFolder, const QString& address, const QString& key) {
        using namespace connections;
        SSaveIni store(programFolder + kFileName);
        store.setValue(kUpdateHost.section, kUpdateHost.key, address, false);
        store.setValue(kUpdateKey.section, kUpdateKey.key, key, false);
        EXPECT_TRUE(store.save());
    }
    void configure(const QString& programFolder) const {
        configure(programFolder, address(), key.publicKeyLine);
    }

    TempDir root;
    SigningKey key;
    quint16 port = 0;
    update::PublicKey publicKey;

private:
    TempDir logs;
    std::unique_ptr<QProcess> m_http;
};

// One host for all tests of a suite; each test starts with nothing served.
class WithUpdatePeer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer = new UpdatePeer; }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override { peer->clear(); }

    static inline UpdatePeer* peer = nullptr;
};

// A port on 127.0.0.1 that nothing listens on: connections are refused at once.
inline quint16 closedPort() { return peerprocess::freePort(); }
