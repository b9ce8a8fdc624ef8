#include "monitoring/MailQueue.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUuid>
#include <atomic>

namespace monitoring {

bool MailQueue::add(const QByteArray& message) {
    if (!QDir().mkpath(m_folder))
        return false;
    // The time first so that names sort oldest first. Mails of one millisecond keep their order by a
    // running number; the id keeps apart mails that another program queues in the same moment.
    static std::atomic<quint64> sequence{0};
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) +
                         u'-' + QString::number(sequence++).rightJustified(10, u'0') + u'-' +
                         QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".eml");
    return atomicfile::write(paths::join(m_folder, name), message);
}

QStringList MailQueue::pending() const {
    QStringList files = QDir(m_folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    for (QString& file : files)
        file = paths::join(m_folder, file);
    return files;
}

int MailQueue::sendPending(const std::function<bool(const QByteArray&)>& send) {
    int count = 0;
    for (const QString& path : pending()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray message = file.readAll();
        file.close();
        if (!send(message))
            break;
        QFile::remove(path);
        ++count;
    }
    return count;
}

internet::Result sendMail(const AlarmConfig& config, const QByteArray& message) {
    const internet::Client client(QStringLiteral("Mehlora"));
    return client.smtpSend(config.server, config.sender, config.recipients, message);
}

TestMailResult sendTestMail(const QString& programFolder, const QDateTime& now) {
    const AlarmConfig config = readAlarmConfig(programFolder);
    if (!config.sends())
        return {false,
                QStringLiteral("Die Alarm-Mail ist nicht eingerichtet.\r\nIn der Datei \"Verbindungen.ini\" "
                               "fehlen im Abschnitt [Alarm] \"SMTP Server\" oder \"Empfänger\".")};
    SSaveIni prefs(paths::join(programFolder, prefs::kFileName));
    const QString workspace = prefs.load() ? prefs.value(prefs::kCurrentWorkspace) : QString();
    const internet::Result result =
        sendMail(config, composeMessage(config.sender, config.recipients, testMailText(workspace, now), now));
    if (result.ok())
        return {true, QStringLiteral("Die Test-Mail ist abgeschickt an:\r\n") +
                          config.recipients.join(QStringLiteral(", "))};
    switch (result.outcome) {
    case internet::Outcome::NoConnection:
        return {false,
                QStringLiteral("Die Test-Mail ist nicht abgeschickt.\r\nDer Mail-Server ist nicht erreichbar "
                               "oder hat die Anmeldung abgelehnt.")};
    default:
        return {false,
                QStringLiteral("Die Test-Mail ist nicht abgeschickt.\r\nDer Mail-Server hat sie abgelehnt "
                               "oder die Angaben in [Alarm] sind fehlerhaft.")};
    }
}

MailSender::MailSender(AlarmConfig config, QString queueFolder, int retryMs)
    : m_config(std::move(config)), m_queue(std::move(queueFolder)), m_retryMs(retryMs) {
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_retry = new QTimer;
    m_retry->setSingleShot(true);
    m_retry->moveToThread(&m_thread);
    connect(m_retry, &QTimer::timeout, m_worker, [this] { sendNow(); });
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(&m_thread, &QThread::finished, m_retry, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("Alarmpost"));
    m_thread.start();
}

MailSender::~MailSender() {
    m_thread.quit();
    m_thread.wait();
}

bool MailSender::post(const MailText& text, const QDateTime& now) {
    const bool queued = m_queue.add(composeMessage(m_config.sender, m_config.recipients, text, now));
    kick();
    return queued;
}

void MailSender::kick() {
    QMetaObject::invokeMethod(
        m_worker, [this] { sendNow(); }, Qt::QueuedConnection);
}

bool MailSender::waitUntilSent(int ms) const {
    QDeadlineTimer deadline(ms);
    while (!m_queue.pending().isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void MailSender::sendNow() {
    if (!m_config.sends())
        return;
    const int count =
        m_queue.sendPending([this](const QByteArray& message) { return sendMail(m_config, message).ok(); });
    if (count > 0)
        Q_EMIT sent(count);
    if (!m_queue.pending().isEmpty())
        m_retry->start(m_retryMs);
}

} // namespace monitoring
