#pragma once
#include "settings/SSaveIni.h"
#include "sharing/Connections.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sodium.h>

// A key pair made for the test run, signing as the project signs its programs.
class SigningKey {
public:
    SigningKey() {
        EXPECT_GE(sodium_init(), 0);
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        m_secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(m_secretKey.data()));
    }
    QByteArray sign(const QByteArray& bytes) const {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.constData()), quint64(bytes.size()),
                             reinterpret_cast<const unsigned char*>(m_secretKey.constData()));
        return signature;
    }
    QByteArray publicKey;

private:
    QByteArray m_secretKey;
};

// The update host, run here on 127.0.0.1 over a folder, with a key pair made for the test run:
// files it serves can be signed as the project signs them, or left unsigned.
class UpdatePeer {
public:
    UpdatePeer() : port(peerprocess::freePort()), publicKey(key.publicKey) {
        m_http = peerprocess::startHttp(port, root.path());
        EXPECT_TRUE(peerprocess::waitForPort(port)) << "update host did not start";
    }
    ~UpdatePeer() { peerprocess::stop(m_http.get()); }
    UpdatePeer(const UpdatePeer&) = delete;
    UpdatePeer& operator=(const UpdatePeer&) = delete;

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    void serve(const QString& path, const QByteArray& bytes) { root.write(path.mid(1), bytes); }
    // The file and "<path>.sig" beside it.
    void serveSigned(const QString& path, const QByteArray& bytes) {
        serve(path, bytes);
        serve(path + QStringLiteral(".sig"), sign(bytes));
    }
    QByteArray sign(const QByteArray& bytes) const { return key.sign(bytes); }

    void clear() {
        for (const QString& name : QDir(root.path()).entryList(QDir::Files))
            QFile::remove(root.file(name));
    }

    // Points a program folder's "Verbindungen.ini" at a host, with a key (Base64, may be empty).
    static void configure(const QString& programFolder, const QString& address, const QString& key) {
        using namespace sharing::connections;
        SSaveIni store(programFolder + kFileName);
        store.setValue(kUpdateHost.section, kUpdateHost.key, address, false);
        store.setValue(kUpdateKey.section, kUpdateKey.key, key, false);
        EXPECT_TRUE(store.save());
    }
    void configure(const QString& programFolder) const {
        configure(programFolder, address(), QString::fromLatin1(publicKey.toBase64()));
    }

    TempDir root;
    SigningKey key;
    quint16 port;
    QByteArray publicKey;

private:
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
