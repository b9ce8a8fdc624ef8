#include "SmtpPeer.h"
#include "monitoring/MailQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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

// Lets the sending thread's notes arrive.
void pump(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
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
        ASSERT_TRUE(queue.add(QByteArray::number(n), {QStringLiteral("chef@baeckerei.example")}));
    QList<QByteArray> order;
    const RoundReport report = sendRound(
        queue, configFor(QStringLiteral("smtp://127.0.0.1:25")),
        [&order](const QByteArray& message, const QString&) {
            order.append(message);
            return internet::Result{internet::Outcome::Ok, 250, {}, {}};
        },
        QDateTime::currentDateTime());
    EXPECT_EQ(report.sent, count);
    for (int n = 0; n < count; ++n)
        EXPECT_EQ(order.value(n), QByteArray::number(n)) << n;
    EXPECT_TRUE(queue.pending().isEmpty());
}

// Every recipient gets every alarm, in order, once: per recipient the mails keep their order.
QList<QByteArray> messagesTo(const SmtpPeer& peer, const QString& recipient) {
    QList<QByteArray> to;
    for (const QByteArray& message : peer.messages())
        if (message.contains("X-RcptTo: " + recipient.toUtf8() + "\n"))
            to.append(message);
    return to;
}

TEST(MailSending, ServerDownThenUpEveryQueuedAlarmArrivesOnceInOrder) {
    TempDir data;
    SmtpPeer peer; // not started yet: the server is down
    const QString queueFolder = data.file(kQueueFolder);
    QStringList notes;
    {
        MailSender sender(configFor(peer.address()), queueFolder, 50);
        QObject::connect(&sender, &MailSender::note, &sender,
                         [&notes](const QString& line) { notes.append(line); });
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(sender.post(textNumber(n), QDateTime::currentDateTime()));
        pump(300); // several failed rounds
        EXPECT_EQ(MailQueue(queueFolder).pending().size(), 6);
    }
    // Said once, not at every try.
    ASSERT_EQ(notes.size(), 1) << notes.join(u'|').toStdString();
    EXPECT_TRUE(notes[0].startsWith(s("Alarm-Mail wartet seit ")));
    EXPECT_TRUE(
        notes[0].endsWith(s(": Server 127.0.0.1:") + QString::number(peer.port) + s(" antwortet nicht")))
        << notes[0].toStdString();
    // A restart of the service in between: the queue on disk is all that is left.
    MailSender sender(configFor(peer.address()), queueFolder, 50);
    ASSERT_TRUE(sender.post(textNumber(4), QDateTime::currentDateTime()));
    QThread::msleep(200);
    ASSERT_TRUE(peer.start());
    ASSERT_TRUE(sender.waitUntilSent(15000));
    QThread::msleep(300); // a second delivery would show now
    EXPECT_EQ(peer.messages().size(), 8);
    for (const QString& recipient : configFor(peer.address()).recipients) {
        const QList<QByteArray> messages = messagesTo(peer, recipient);
        ASSERT_EQ(messages.size(), 4) << recipient.toStdString();
        for (int n = 1; n <= 4; ++n)
            EXPECT_TRUE(messages[n - 1].contains(s("Gerät: Kühlraum %1").arg(n).toUtf8())) << n;
    }
}

TEST(MailSending, ARefusedRecipientIsNamedAndHoldsUpNobodyElse) {
    TempDir data;
    SmtpPeer peer;
    ASSERT_TRUE(peer.start({QStringLiteral("ehemalig@baeckerei.example")}));
    AlarmConfig config = configFor(peer.address());
    config.recipients = {QStringLiteral("ehemalig@baeckerei.example"),
                         QStringLiteral("chef@baeckerei.example")};
    MailSender sender(config, data.file(kQueueFolder), 50);
    QStringList notes;
    QObject::connect(&sender, &MailSender::note, &sender,
                     [&notes](const QString& line) { notes.append(line); });
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(sender.post(textNumber(n), QDateTime::currentDateTime()));
    ASSERT_TRUE(sender.waitUntilSent(15000));
    pump(200);
    const QList<QByteArray> messages = messagesTo(peer, QStringLiteral("chef@baeckerei.example"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("Gerät: Kühlraum 1"));
    EXPECT_TRUE(messages[1].contains("Gerät: Kühlraum 2"));
    // Both show who else was meant to get it.
    EXPECT_TRUE(messages[0].contains("To: <ehemalig@baeckerei.example>, <chef@baeckerei.example>"));
    EXPECT_EQ(peer.messages().size(), 2);
    ASSERT_EQ(notes.size(), 2) << notes.join(u'|').toStdString();
    for (const QString& note : notes)
        EXPECT_EQ(note, s("Alarm-Mail an ehemalig@baeckerei.example abgelehnt: 550 5.1.1 "
                          "<ehemalig@baeckerei.example>: Recipient address rejected: User unknown"));
}

TEST(MailSending, AMailQueuedByAnOlderVersionGoesToEveryRecipientAndADamagedOneIsSetAside) {
    TempDir data;
    SmtpPeer peer;
    ASSERT_TRUE(peer.start());
    const AlarmConfig config = configFor(peer.address());
    const QString folder = data.file(kQueueFolder);
    const QByteArray old =
        composeMessage(config.sender, config.recipients, textNumber(7), QDateTime::currentDateTime());
    data.write(kQueueFolder + s("/20240309-021300000-0000000001-1a2b3c4d.eml"), old);
    data.write(kQueueFolder + s("/20240309-021300000-0000000002-1a2b3c4d-0.eml"), "Empfänger: x\r\n\r\n");
    MailSender sender(config, folder, 50);
    QStringList notes;
    QObject::connect(&sender, &MailSender::note, &sender,
                     [&notes](const QString& line) { notes.append(line); });
    sender.kick();
    ASSERT_TRUE(sender.waitUntilSent(15000));
    pump(200);
    for (const QString& recipient : config.recipients)
        EXPECT_EQ(messagesTo(peer, recipient).size(), 1) << recipient.toStdString();
    EXPECT_EQ(
        notes,
        QStringList{s("Alarm-Mail unlesbar, beiseite gelegt: 20240309-021300000-0000000002-1a2b3c4d-0.eml")});
    EXPECT_TRUE(QFile::exists(folder + s("/20240309-021300000-0000000002-1a2b3c4d-0.eml.unlesbar")));
}

TEST(MailSending, WithoutAServerNothingIsSentNorTried) {
    AlarmConfig config = configFor(QString());
    EXPECT_FALSE(config.sends());
    config = configFor(QStringLiteral("smtp://127.0.0.1:25"));
    config.recipients.clear();
    EXPECT_FALSE(config.sends());
}
