#pragma once
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// aiosmtpd on a free port of 127.0.0.1, storing every message it accepts in a maildir.
struct SmtpPeer {
    TempDir dir;
    quint16 port = peerprocess::freePort();
    std::unique_ptr<QProcess> process;

    QString address() const { return QStringLiteral("smtp://127.0.0.1:") + QString::number(port); }
    QString mailDir() const { return dir.file(QStringLiteral("maildir")); }

    bool start() {
        process = peerprocess::startPython({QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                                            QStringLiteral("-l"), QStringLiteral("127.0.0.1:") + QString::number(port),
                                            QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"),
                                            mailDir()});
        return peerprocess::waitForPort(port);
    }
    void stop() { peerprocess::stop(process.get()); }
    ~SmtpPeer() { stop(); }

    // Every message received so far, oldest first.
    QList<QByteArray> messages() const {
        QList<QByteArray> result;
        QDir folder(mailDir() + QStringLiteral("/new"));
        const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
        for (const QFileInfo& info : files) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                result.append(file.readAll());
        }
        return result;
    }
};
