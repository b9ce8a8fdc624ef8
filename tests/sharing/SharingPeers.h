#pragma once
#include "sharing/Endpoints.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

// The outside parties of sharing, run here on 127.0.0.1: a main and a backup FTP server, each with
// its own account and root folder, and an HTTP server over the main server's root, so that the
// lock, the counters and the pages are served from what was uploaded.
class SharingPeers {
public:
    // Each server binds a port of its own choosing: a port chosen here could be taken by a test
    // running beside this one before the server binds it, and the test would talk to a stranger.
    SharingPeers() {
        m_main = startFtp(mainRoot.path(), QStringLiteral("haupt"), QStringLiteral("Mehl-1234!"), mainPort);
        m_backup =
            startFtp(backupRoot.path(), QStringLiteral("sicher"), QStringLiteral("Salz-5678?"), backupPort);
        m_http = peerprocess::startHttp(mainRoot.path(), logs.file(QStringLiteral("http.log")), httpPort);
        for (quint16 port : {mainPort, backupPort, httpPort})
            EXPECT_TRUE(port != 0 && peerprocess::waitForPort(port))
                << "peer on port " << port << " did not start";
    }
    ~SharingPeers() {
        for (QProcess* process : {m_main.get(), m_backup.get(), m_http.get()})
            peerprocess::stop(process);
    }
    SharingPeers(const SharingPeers&) = delete;
    SharingPeers& operator=(const SharingPeers&) = delete;

    sharing::Endpoints endpoints() const {
        sharing::Endpoints e;
        e.main = {QStringLiteral("127.0.0.1:%1").arg(mainPort), QStringLiteral("haupt"),
                  QStringLiteral("Mehl-1234!")};
        e.backup = {QStringLiteral("127.0.0.1:%1").arg(backupPort), QStringLiteral("sicher"),
                    QStringLiteral("Salz-5678?")};
        e.listHost = QStringLiteral("http://127.0.0.1:%1/Rezepte").arg(httpPort);
        e.site = QStringLiteral("http://127.0.0.1:%1/WordPress_01").arg(httpPort);
        e.buttonPicture = QStringLiteral("http://127.0.0.1:%1/download.png").arg(httpPort);
        return e;
    }

    void stopBackup() { peerprocess::stop(m_backup.get()); }
    void stopMain() { peerprocess::stop(m_main.get()); }

    // Empties both roots between tests.
    void clear() {
        for (const TempDir* root : {&mainRoot, &backupRoot})
            for (const QString& name :
                 QDir(root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                QFileInfo info(root->file(name));
                if (info.isDir())
                    QDir(info.filePath()).removeRecursively();
                else
                    QFile::remove(info.filePath());
            }
    }

    TempDir mainRoot;
    TempDir backupRoot;
    quint16 mainPort = 0;
    quint16 backupPort = 0;
    quint16 httpPort = 0;

private:
    std::unique_ptr<QProcess> startFtp(const QString& root, const QString& user, const QString& password,
                                       quint16& port) {
        const QString log = logs.file(user + QStringLiteral(".log"));
        std::unique_ptr<QProcess> process = peerprocess::startPython(
            {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
             QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QStringLiteral("0"), QStringLiteral("-w"),
             QStringLiteral("-d"), root, QStringLiteral("-u"), user, QStringLiteral("-P"), password},
            {}, log);
        port = peerprocess::announcedPort(*process, log);
        return process;
    }

    TempDir logs;

    std::unique_ptr<QProcess> m_main;
    std::unique_ptr<QProcess> m_backup;
    std::unique_ptr<QProcess> m_http;
};

// A test suite with one set of servers for all its tests; each test starts with empty roots.
class WithSharingPeers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peers = new SharingPeers; }
    static void TearDownTestSuite() {
        delete peers;
        peers = nullptr;
    }
    void SetUp() override { peers->clear(); }

    static inline SharingPeers* peers = nullptr;
};
