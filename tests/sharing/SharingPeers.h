#pragma once
#include "sharing/Connections.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

// The outside parties of sharing, run here on 127.0.0.1: a main and a backup FTP server, each with
// its own account and root folder, and an HTTP server over the main server's root, so that the
// lock, the counters and the pages are served from what was uploaded.
class SharingPeers {
public:
    SharingPeers() {
        mainPort = freePort();
        backupPort = freePort();
        httpPort = freePort();
        m_main = startFtp(mainRoot.path(), mainPort, QStringLiteral("haupt"), QStringLiteral("Mehl-1234!"));
        m_backup =
            startFtp(backupRoot.path(), backupPort, QStringLiteral("sicher"), QStringLiteral("Salz-5678?"));
        m_http = start({QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                        QStringLiteral("127.0.0.1"), QString::number(httpPort), QStringLiteral("--directory"),
                        mainRoot.path()});
        for (quint16 port : {mainPort, backupPort, httpPort})
            EXPECT_TRUE(waitForPort(port)) << "peer on port " << port << " did not start";
    }
    ~SharingPeers() {
        for (QProcess* process : {m_main.get(), m_backup.get(), m_http.get()})
            stop(process);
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

    void stopBackup() { stop(m_backup.get()); }
    void stopMain() { stop(m_main.get()); }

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
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static bool waitForPort(quint16 port) {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    static std::unique_ptr<QProcess> start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // A test that crashes must not leave its servers behind.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // Debian's interpreter: the one first on the PATH may lack the FTP server module.
        process->start(QStringLiteral("/usr/bin/python3"), arguments);
        EXPECT_TRUE(process->waitForStarted()) << "cannot start /usr/bin/python3";
        return process;
    }

    static std::unique_ptr<QProcess> startFtp(const QString& root, quint16 port, const QString& user,
                                              const QString& password) {
        return start({QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                      QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                      QStringLiteral("-w"), QStringLiteral("-d"), root, QStringLiteral("-u"), user,
                      QStringLiteral("-P"), password});
    }

    static void stop(QProcess* process) {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->kill();
        process->waitForFinished(5000);
    }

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
