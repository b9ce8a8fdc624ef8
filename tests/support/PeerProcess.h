#pragma once
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

// Outside parties that tests run on 127.0.0.1 as Python processes (FTP and HTTP servers).
namespace peerprocess {

// A port free on every address: the sensor server listens on all of them, and a port that is only
// free on 127.0.0.1 may be held by a connection of another address.
inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0);
    return probe.serverPort();
}

inline bool waitForPort(quint16 port) {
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

// Runs Debian's interpreter: the one first on the PATH may lack the server modules.
inline std::unique_ptr<QProcess> startPython(const QStringList& arguments,
                                             const QList<std::pair<QString, QString>>& environment = {}) {
    auto process = std::make_unique<QProcess>();
    if (!environment.isEmpty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment)
            variables.insert(name, value);
        process->setProcessEnvironment(variables);
    }
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A test that crashes must not leave its servers behind.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->start(QStringLiteral("/usr/bin/python3"), arguments);
    EXPECT_TRUE(process->waitForStarted()) << "cannot start /usr/bin/python3";
    return process;
}

// `python3 -m http.server` over a folder, bound to 127.0.0.1.
inline std::unique_ptr<QProcess> startHttp(quint16 port, const QString& folder) {
    return startPython({QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                        QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("--directory"),
                        folder});
}

inline void stop(QProcess* process) {
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->kill();
    process->waitForFinished(5000);
}

} // namespace peerprocess
