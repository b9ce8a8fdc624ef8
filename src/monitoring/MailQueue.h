#pragma once
#include "monitoring/AlarmMail.h"
#include "monitoring/AlarmSettings.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>

class QTimer;

// Alarm mails wait as files in the data folder until the mail server took them: a server that
// is down delays an alarm, it never loses it, not even across a restart. Each file is one delivery
// to one address, so that an address the server refuses holds up nobody else.
namespace monitoring {

inline const QString kQueueFolder = QStringLiteral("Alarmpost");

// One delivery waiting in the queue.
struct QueuedMail {
    QString recipient; // empty in a file queued before deliveries were split: every recipient
    QByteArray message;
};

class MailQueue {
public:
    explicit MailQueue(QString folder) : m_folder(std::move(folder)) {}

    // One file per recipient, on disk when true; nothing stays of a failed add.
    bool add(const QByteArray& message, const QStringList& recipients);
    // Waiting files, oldest first.
    QStringList pending() const;
    // When the file was queued, from its name.
    static QDateTime queuedAt(const QString& path);

    // A queue file's bytes: the envelope line "Empfänger: <address>" and the message. Nothing for a
    // file that cannot be one (an address that is not one, no message).
    static QByteArray bytesOf(const QueuedMail& mail);
    static std::optional<QueuedMail> parse(const QByteArray& bytes);
    // A file queued before deliveries were split becomes one file per recipient in its place.
    bool split(const QString& path, const QStringList& recipients);

    const QString& folder() const { return m_folder; }

private:
    bool addAs(const QString& stem, const QByteArray& message, const QStringList& recipients);
    QString m_folder;
};

// Sends one message to the addresses with the configured server; its error text holds no credentials.
internet::Result sendMail(const AlarmConfig& config, const QByteArray& message);
internet::Result sendMail(const AlarmConfig& config, const QByteArray& message, const QStringList& to);

// The settings' "Test-Mail": one mail to every recipient, and a German sentence on how it went.
struct TestMailResult {
    bool sent = false;
    QString text;
};
TestMailResult sendTestMail(const QString& programFolder, const QDateTime& now);

// What one round of sending did. Rounds go oldest first; a server that cannot be reached ends the
// round, so that the order holds; an address refused for good is dropped with a line, one refused
// for now waits with its later mails.
struct RoundReport {
    int sent = 0;
    QStringList refusedLines; // "Alarm-Mail an ehemalig@… abgelehnt: 550 …"
    QString waitingLine; // "Alarm-Mail wartet seit 02:13: Server … antwortet nicht"; empty when none waits
    QStringList setAsideLines; // queue files that could not be read
};
using Delivery = std::function<internet::Result(const QByteArray& message, const QString& recipient)>;
RoundReport sendRound(MailQueue& queue, const AlarmConfig& config, const Delivery& deliver,
                      const QDateTime& now);

// Sends the queue from a thread of its own and tries again while mails wait.
class MailSender : public QObject {
    Q_OBJECT
public:
    MailSender(AlarmConfig config, QString queueFolder, int retryMs = 60'000);
    ~MailSender() override;

    // Writes the mail for every recipient into the queue (on disk on return) and wakes the
    // sending thread.
    bool post(const MailText& text, const QDateTime& now);
    // The settings changed: later rounds use them.
    void setConfig(const AlarmConfig& config);
    // Wakes the sending thread, for mails left from an earlier run.
    void kick();
    // Waits until the queue is empty or `ms` passed; true when empty.
    bool waitUntilSent(int ms) const;

Q_SIGNALS:
    void sent(int count);
    // A line for the log and the status line: a refused address, a mail that waits, a damaged file.
    void note(const QString& line);

private:
    void sendNow(); // on the sending thread
    AlarmConfig config() const;

    mutable QMutex m_configLock;
    AlarmConfig m_config;
    MailQueue m_queue;
    int m_retryMs;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    QTimer* m_retry = nullptr;   // lives on m_thread
    QString m_lastWaiting;       // said once, again only when it changes or an hour passed
    QDateTime m_waitingSaid;
};

} // namespace monitoring
