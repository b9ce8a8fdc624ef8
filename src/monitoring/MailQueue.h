#pragma once
#include "monitoring/AlarmMail.h"
#include "monitoring/AlarmSettings.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class QTimer;

// Alarm mails wait as files in the data folder until the mail server took them: a server that
// is down delays an alarm, it never loses it, not even across a restart.
namespace monitoring {

inline const QString kQueueFolder = QStringLiteral("Alarmpost");

class MailQueue {
public:
    explicit MailQueue(QString folder) : m_folder(std::move(folder)) {}

    // On disk when true.
    bool add(const QByteArray& message);
    // Waiting mails, oldest first.
    QStringList pending() const;
    // Sends oldest first and removes each one that went out; stops at the first failure, so the
    // order holds. Gives the number sent.
    int sendPending(const std::function<bool(const QByteArray& message)>& send);

    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
};

// Sends one message with the configured server; its error text holds no credentials.
internet::Result sendMail(const AlarmConfig& config, const QByteArray& message);

// The settings' "Test-Mail": one mail to every recipient, and a German sentence on how it went.
struct TestMailResult {
    bool sent = false;
    QString text;
};
TestMailResult sendTestMail(const QString& programFolder, const QDateTime& now);

// Sends the queue from a thread of its own and tries again while mails wait.
class MailSender : public QObject {
    Q_OBJECT
public:
    MailSender(AlarmConfig config, QString queueFolder, int retryMs = 60'000);
    ~MailSender() override;

    // Writes the mail into the queue (on disk on return) and wakes the sending thread.
    bool post(const MailText& text, const QDateTime& now);
    // Wakes the sending thread, for mails left from an earlier run.
    void kick();
    // Waits until the queue is empty or `ms` passed; true when empty.
    bool waitUntilSent(int ms) const;

Q_SIGNALS:
    void sent(int count);

private:
    void sendNow(); // on the sending thread

    AlarmConfig m_config;
    MailQueue m_queue;
    int m_retryMs;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    QTimer* m_retry = nullptr;   // lives on m_thread
};

} // namespace monitoring
