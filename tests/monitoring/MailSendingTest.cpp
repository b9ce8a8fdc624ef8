#include "SmtpPeer.h"
#include "monitoring/MailQueue.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace monitoring;

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

AlarmConfig configFor(const QString& address) {
    AlarmConfig config;
    config.server = {address, QString(), QString()};
    config.sender = QStringLiteral("alarm@baeckerei.example");
    config.recipients = {QStringLiteral("chef@baeckerei.example"),
                         QStringLiteral("kuehlung@baeckerei.example")};
    return config;
}

MailText textNumber(int n) {
    return {s("Kühlraum %1: 9.4 °C über MAX 8.0 seit 02:13").arg(n), s("Gerät: Kühlraum %1").arg(n)};
}
} // namespace

TEST(MailSending, MessageArrivesAtARealSmtpPeerWithItsGermanSubject) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.start());
    const AlarmConfig config = configFor(peer.address());
    const internet::Result result =
        sendMail(config, composeMessage(config.sender, config.recipients, textNumber(1),
                                        QDateTime::currentDateTime()));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    const QList<QByteArray> messages = peer.messages();
    ASSERT_EQ(messages.size(), 1);
    // aiosmtpd notes the envelope; both recipients got the one message.
    EXPECT_TRUE(messages[0].contains("X-RcptTo: chef@baeckerei.example, kuehlung@baeckerei.example"))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Subject: =?UTF-8?B?"));
    EXPECT_TRUE(messages[0].contains(s("Gerät: Kühlraum 1").toUtf8()));
}

TEST(MailSending, RefusedAddressesAndServersSayWhyWithoutThePassword) {
    const quint16 closed = peerprocess::freePort();
    struct Case {
        const char* address;
        const char* sender;
    };
    const QList<Case> cases = {
        {"ftp://127.0.0.1:21", "a@b.example"},
        {"smtp://geheim:Passwort123@127.0.0.1:25", "a@b.example"},
        {"smtp://127.0.0.1:25/pfad", "a@b.example"},
        {"smtp://127.0.0.1:25", "a@b.example>\r\nRCPT TO:<x@y.example"},
        {"", "a@b.example"},
    };
    for (const Case& c : cases) {
        AlarmConfig config = configFor(QString::fromUtf8(c.address));
        config.sender = QString::fromUtf8(c.sender);
        config.server.password = QStringLiteral("Passwort123");
        const internet::Result result = sendMail(config, "Subject: x\r\n\r\nx\r\n");
        EXPECT_FALSE(result.ok()) << c.address;
        EXPECT_FALSE(result.error.isEmpty()) << c.address;
        EXPECT_FALSE(result.error.contains(QStringLiteral("Passwort123"))) << result.error.toStdString();
    }
    // Nobody listening: a failure, not a hang, and the password stays out of the text.
    AlarmConfig config = configFor(QStringLiteral("smtp://127.0.0.1:") + QString::number(closed));
    config.server.user = QStringLiteral("baecker");
    config.server.password = QStringLiteral("Passwort123");
    const internet::Result result = sendMail(config, "Subject: x\r\n\r\nx\r\n");
    EXPECT_EQ(result.outcome, internet::Outcome::NoConnection);
    EXPECT_FALSE(result.error.contains(QStringLiteral("Passwort123")));
}

TEST(MailSending, MailsQueuedInOneMomentWaitInTheOrderTheyCame) {
    TempDir data;
    MailQueue queue(data.file(kQueueFolder));
    const int count = 40; // far more than fit apart in milliseconds
    for (int n = 0; n < count; ++n)
        ASSERT_TRUE(queue.add(QByteArray::number(n)));
    QList<QByteArray> order;
    EXPECT_EQ(queue.sendPending([&order](const QByteArray& message) {
        order.append(message);
        return true;
    }),
              count);
    for (int n = 0; n < count; ++n)
        EXPECT_EQ(order.value(n), QByteArray::number(n)) << n;
    EXPECT_TRUE(queue.pending().isEmpty());
}

TEST(MailSending, ServerDownThenUpEveryQueuedAlarmArrivesOnceInOrder) {
    TempDir data;
    SmtpPeer peer; // not started yet: the server is down
    const QString queueFolder = data.file(kQueueFolder);
    {
        MailSender sender(configFor(peer.address()), queueFolder, 50);
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(sender.post(textNumber(n), QDateTime::currentDateTime()));
        QThread::msleep(300); // several failed rounds
        EXPECT_EQ(MailQueue(queueFolder).pending().size(), 3);
    }
    // A restart of the service in between: the queue on disk is all that is left.
    MailSender sender(configFor(peer.address()), queueFolder, 50);
    ASSERT_TRUE(sender.post(textNumber(4), QDateTime::currentDateTime()));
    QThread::msleep(200);
    ASSERT_TRUE(peer.start());
    ASSERT_TRUE(sender.waitUntilSent(15000));
    QThread::msleep(300); // a second delivery would show now
    const QList<QByteArray> messages = peer.messages();
    ASSERT_EQ(messages.size(), 4);
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(messages[n - 1].contains(s("Gerät: Kühlraum %1").arg(n).toUtf8())) << n;
}

TEST(MailSending, WithoutAServerNothingIsSentNorTried) {
    AlarmConfig config = configFor(QString());
    EXPECT_FALSE(config.sends());
    config = configFor(QStringLiteral("smtp://127.0.0.1:25"));
    config.recipients.clear();
    EXPECT_FALSE(config.sends());
}
