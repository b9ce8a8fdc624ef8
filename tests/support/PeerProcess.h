#pragma once
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

// Runs Debian's interpreter: the one first on the PATH may lack the server modules. With a log, what
// the server writes goes there, unbuffered.
inline std::unique_ptr<QProcess> startPython(const QStringList& arguments,
                                             const QList<std::pair<QString, QString>>& environment = {},
                                             const QString& log = QString()) {
    auto process = std::make_unique<QProcess>();
    if (!environment.isEmpty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment)
            variables.insert(name, value);
        process->setProcessEnvironment(variables);
    }
    if (log.isEmpty()) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    } else {
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(log);
    }
    // A test that crashes must not leave its servers behind.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->start(QStringLiteral("/usr/bin/python3"),
                   log.isEmpty() ? arguments : QStringList{QStringLiteral("-u")} + arguments);
    EXPECT_TRUE(process->waitForStarted()) << "cannot start /usr/bin/python3";
    return process;
}

// The port a server that was given port 0 says it bound ("… on 127.0.0.1:PORT" or "… on 127.0.0.1
// port PORT"), read from its log; 0 when it does not say so in time. A port chosen by the server
// itself cannot be taken by another test between choosing and binding it.
inline quint16 announcedPort(const QProcess& process, const QString& log) {
    static const QRegularExpression announced(QStringLiteral("127\\.0\\.0\\.1(?::| port )(\\d+)"));
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly))
            if (const QRegularExpressionMatch match = announced.match(QString::fromUtf8(file.readAll()));
                match.hasMatch())
                return quint16(match.captured(1).toUInt());
        QThread::msleep(20);
    }
    return 0;
}

// `python3 -m http.server` over a folder, bound to 127.0.0.1 on a port of its own choosing, which
// `port` receives (0 when it did not start); it writes to `log`.
inline std::unique_ptr<QProcess> startHttp(const QString& folder, const QString& log, quint16& port) {
    std::unique_ptr<QProcess> process =
        startPython({QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("0"), QStringLiteral("--directory"), folder},
                    {}, log);
    port = announcedPort(*process, log);
    return process;
}

inline void stop(QProcess* process) {
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->kill();
    process->waitForFinished(5000);
}

} // namespace peerprocess
