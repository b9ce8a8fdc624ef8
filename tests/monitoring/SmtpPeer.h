#pragma once
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// aiosmtpd on a free port of 127.0.0.1, storing every message it accepts in a maildir, with a
// handler of the tests' own that can refuse addresses.
struct SmtpPeer {
    TempDir dir;
    quint16 port = peerprocess::freePort();
    std::unique_ptr<QProcess> process;

    QString address() const { return QStringLiteral("smtp://127.0.0.1:") + QString::number(port); }
    QString mailDir() const { return dir.file(QStringLiteral("maildir")); }

    // `refused`: addresses the server refuses for good (550 to RCPT TO).
    bool start(const QStringList& refused = {}) {
        QStringList arguments = {QStringLiteral("-m"),
                                 QStringLiteral("aiosmtpd"),
                                 QStringLiteral("-n"),
                                 QStringLiteral("-l"),
                                 QStringLiteral("127.0.0.1:") + QString::number(port),
                                 QStringLiteral("-c"),
                                 QStringLiteral("refusing_mailbox.RefusingMailbox"),
                                 mailDir()};
        process = peerprocess::startPython(
            arguments + refused, {{QStringLiteral("PYTHONPATH"), QStringLiteral(MEHLORA_TEST_SOURCE_DIR)}});
        return peerprocess::waitForPort(port);
    }
    void stop() { peerprocess::stop(process.get()); }
    ~SmtpPeer() { stop(); }

    // Every message received so far, oldest first. aiosmtpd notes each one's envelope recipients in
    // "X-RcptTo".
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
