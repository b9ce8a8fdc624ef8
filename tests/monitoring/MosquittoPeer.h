#pragma once
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

// A real Mosquitto broker on a free port of 127.0.0.1 with a configuration and persistence folder
// of its own, so that it keeps sessions and queued messages across a restart as an installed one does.
struct MosquittoPeer {
    TempDir dir;
    quint16 port = peerprocess::freePort();
    QString extraConfig; // more lines: a password file, TLS, a bridge
    std::unique_ptr<QProcess> process;

    static bool available() { return QFile::exists(QStringLiteral("/usr/sbin/mosquitto")); }
    QString address() const { return QStringLiteral("mqtt://127.0.0.1:") + QString::number(port); }

    bool start() {
        const QString config = dir.file(QStringLiteral("mosquitto.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Run as the test's own user: as root it would hand the persistence folder to "mosquitto".
        file.write(
            QStringLiteral("user root\npersistence true\npersistence_location %1\nautosave_interval 1\n"
                           "log_dest stderr\nlog_type error\nlistener %2 127.0.0.1\n")
                .arg(dir.path())
                .arg(port)
                .toUtf8());
        if (extraConfig.isEmpty() || !extraConfig.contains(QStringLiteral("password_file")))
            file.write("allow_anonymous true\n");
        file.write(extraConfig.toUtf8());
        file.close();
        process = std::make_unique<QProcess>();
        process->setStandardOutputFile(dir.file(QStringLiteral("mosquitto.log")), QIODevice::Append);
        process->setStandardErrorFile(dir.file(QStringLiteral("mosquitto.log")), QIODevice::Append);
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), config});
        return process->waitForStarted() && peerprocess::waitForPort(port);
    }
    // Ends the broker as a service manager would: it writes its sessions and queues first.
    void stop() {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
    }
    ~MosquittoPeer() { stop(); }

    // Many messages of one topic in one go (mosquitto_pub -l: a message per line).
    bool publishLines(const QString& topic, const QStringList& lines, const QStringList& more = {}) const {
        QProcess pub;
        pub.start(QStringLiteral("/usr/bin/mosquitto_pub"),
                  QStringList{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                              QString::number(port), QStringLiteral("-q"), QStringLiteral("1"),
                              QStringLiteral("-t"), topic, QStringLiteral("-l")} +
                      more);
        if (!pub.waitForStarted())
            return false;
        pub.write((lines.join(u'\n') + u'\n').toUtf8());
        pub.closeWriteChannel();
        return pub.waitForFinished(30000) && pub.exitCode() == 0;
    }

    // Publishes one message with mosquitto_pub, as a sensor would; true when it went out.
    bool publish(const QString& topic, const QByteArray& payload, int qos = 1, bool retain = false,
                 const QStringList& more = {}) const {
        QProcess pub;
        QStringList arguments{
            QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
            QStringLiteral("-q"), QString::number(qos),        QStringLiteral("-t"), topic,
            QStringLiteral("-m"), QString::fromUtf8(payload)};
        if (retain)
            arguments.append(QStringLiteral("-r"));
        pub.start(QStringLiteral("/usr/bin/mosquitto_pub"), arguments + more);
        return pub.waitForFinished(10000) && pub.exitStatus() == QProcess::NormalExit && pub.exitCode() == 0;
    }
};
