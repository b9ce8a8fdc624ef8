/*
 * Keeps outgoing alarm mails as one file per recipient in a queue folder and delivers them on a
 * worker thread. Each file starts with an envelope line naming the recipient, followed by the
 * message, and file names begin with a UTC time stamp, so name order is queue order. sendRound
 * walks the files in that order: it splits older files without an envelope, sets aside unreadable
 * ones, removes delivered or refused ones, and holds back later mails to an address that is still
 * waiting. MailSender owns the queue and runs a round when kicked or when its retry timer fires.
 */
#include "monitoring/MailQueue.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <atomic>

namespace monitoring {

namespace {
// Compared as UTF-8 bytes, so its size counts bytes, not characters.
const QByteArray kEnvelope = QStringLiteral("Empfänger: ").toUtf8();
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmsszzz");

// An address the envelope line can carry: no line break, no brackets, one "@".
bool isAddress(const QString& text) {
    // Requires at most 254 characters, exactly one @, and no space, control character, bracket or
    // DEL; a line break would end the envelope line early.
    if (text.isEmpty() || text.size() > 254 || text.count(u'@') != 1)
        return false;
    for (QChar c : text)
        if (c.unicode() <= 0x20 || c == u'<' || c == u'>' || c.unicode() == 0x7F)
            return false;
    return true;
}

// "127.0.0.1:2525" of "smtp://127.0.0.1:2525": the server as the log names it, never its account.
QString serverShown(const QString& address) {
    QString shown = address.trimmed();
    const qsizetype scheme = shown.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        shown = shown.mid(scheme + 3);
    const qsizetype at = shown.lastIndexOf(u'@');
    if (at >= 0)
        shown = shown.mid(at + 1);
    return shown.section(u'/', 0, 0);
}

QString timeShown(const QDateTime& at, const QDateTime& now) {
    // A time on the same calendar date as now shows only hours and minutes; otherwise the date is
    // shown too.
    return at.date() == now.date() ? at.toString(QStringLiteral("HH:mm"))
                                   : at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}
} // namespace

QByteArray MailQueue::bytesOf(const QueuedMail& mail) {
    // The envelope line, then CRLF, then the message unchanged; parse reverses this.
    return kEnvelope + mail.recipient.toUtf8() + "\r\n" + mail.message;
}

std::optional<QueuedMail> MailQueue::parse(const QByteArray& bytes) {
    // Bytes without an envelope are an older whole message with an empty recipient, left for
    // sendRound to split; empty bytes count as unreadable.
    if (!bytes.startsWith(kEnvelope))
        return bytes.isEmpty() ? std::nullopt : std::optional<QueuedMail>(QueuedMail{QString(), bytes});
    // The first CRLF ends the envelope. The recipient is checked again, and an empty message
    // counts as unreadable.
    const qsizetype end = bytes.indexOf("\r\n");
    if (end < 0)
        return std::nullopt;
    QueuedMail mail{QString::fromUtf8(bytes.mid(kEnvelope.size(), end - kEnvelope.size())),
                    bytes.mid(end + 2)};
    if (!isAddress(mail.recipient) || mail.message.isEmpty())
        return std::nullopt;
    return mail;
}

bool MailQueue::addAs(const QString& stem, const QByteArray& message, const QStringList& recipients) {
    QStringList written;
    for (const QString& recipient : recipients) {
        // Files are named stem-0.eml, stem-1.eml and so on, in recipient order.
        const QString path =
            paths::join(m_folder, stem + u'-' + QString::number(written.size()) + QStringLiteral(".eml"));
        if (!isAddress(recipient) || !atomicfile::write(path, bytesOf({recipient, message}))) {
            // Files already written are removed, so a mail is queued for all of its recipients or
            // for none; an empty recipient list queues nothing and returns false.
            for (const QString& done : written)
                QFile::remove(done);
            return false;
        }
        written.append(path);
    }
    return !written.isEmpty();
}

bool MailQueue::add(const QByteArray& message, const QStringList& recipients) {
    if (!QDir().mkpath(m_folder))
        return false;
    // The time first so that names sort oldest first. Mails of one millisecond keep their order by a
    // running number; the id keeps apart mails that another program queues in the same moment.
    static std::atomic<quint64> sequence{0};
    // The stem is an 18-character UTC stamp, a 10-digit counter shared by every queue in the
    // process, and 8 characters of a new UUID.
    const QString stem = QDateTime::currentDateTimeUtc().toString(kStampFormat) + u'-' +
                         QString::number(sequence++).rightJustified(10, u'0') + u'-' +
                         QUuid::createUuid().toString(QUuid::Id128).left(8);
    return addAs(stem, message, recipients);
}

bool MailQueue::split(const QString& path, const QStringList& recipients) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file is read whole before its split files are written. The original is removed only when
    // every split file was written.
    const QByteArray message = file.readAll();
    file.close();
    // "<stem>-0.eml" sorts right before "<stem>.eml": the mail keeps its place in the queue.
    const QString name = QFileInfo(path).completeBaseName();
    return addAs(name, message, recipients) && QFile::remove(path);
}

QStringList MailQueue::pending() const {
    // Sorted by name, which with the stamped stems means oldest first; only .eml files are listed,
    // so set-aside files drop out.
    QStringList files = QDir(m_folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    for (QString& file : files)
        file = paths::join(m_folder, file);
    return files;
}

QDateTime MailQueue::queuedAt(const QString& path) {
    // The first characters of the name are parsed as the UTC stamp written by add and shown in
    // local time.
    QDateTime at = QDateTime::fromString(QFileInfo(path).fileName().left(kStampFormat.size()), kStampFormat);
    at.setTimeSpec(Qt::UTC);
    return at.toLocalTime();
}

internet::Result sendMail(const AlarmConfig& config, const QByteArray& message, const QStringList& to) {
    const internet::Client client(QStringLiteral("Mehlora"));
    return client.smtpSend(config.server, config.sender, to, message);
}

internet::Result sendMail(const AlarmConfig& config, const QByteArray& message) {
    return sendMail(config, message, config.recipients);
}

RoundReport sendRound(MailQueue& queue, const AlarmConfig& config, const Delivery& deliver,
                      const QDateTime& now) {
    RoundReport report;
    // Files from before deliveries were split go to every recipient, each in its own file.
    for (const QString& path : queue.pending()) {
        QFile file(path);
        // Only a non-empty file that does not start with the envelope is split. An empty file goes
        // on to parse in the next loop and is set aside there.
        if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.read(kEnvelope.size()) != kEnvelope) {
            file.close();
            // If the split fails, the file stays, and its empty recipient makes the next loop skip
            // it.
            queue.split(path, config.recipients);
        }
    }
    QSet<QString> waiting; // addresses refused for now: their later mails wait behind them
    // Listing again picks up the split files in the place of their original.
    for (const QString& path : queue.pending()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<QueuedMail> mail = MailQueue::parse(file.readAll());
        file.close();
        if (!mail) {
            // Never sent and never in the way again; kept for whoever looks.
            QFile::rename(path, path + QStringLiteral(".unlesbar"));
            report.setAsideLines.append(QStringLiteral("Alarm-Mail unlesbar, beiseite gelegt: ") +
                                        QFileInfo(path).fileName());
            continue;
        }
        // An older file that could not be split yet waits for the next round.
        if (mail->recipient.isEmpty() || waiting.contains(mail->recipient))
            continue;
        // Each file goes to its one recipient only.
        const internet::Result result = deliver(mail->message, mail->recipient);
        // Delivered and refused mails both leave the queue; a refusal is final for that mail and
        // is reported, not retried, while any other outcome keeps the file.
        if (result.ok() || result.outcome == internet::Outcome::Refused) {
            QFile::remove(path);
            if (result.ok())
                ++report.sent;
            else
                report.refusedLines.append(QStringLiteral("Alarm-Mail an ") + mail->recipient +
                                           QStringLiteral(" abgelehnt: ") + result.reply);
            continue;
        }
        // Only the first waiting mail of a round names its queue time and the server.
        if (report.waitingLine.isEmpty())
            report.waitingLine = QStringLiteral("Alarm-Mail wartet seit ") +
                                 timeShown(MailQueue::queuedAt(path), now) + QStringLiteral(": Server ") +
                                 serverShown(config.server.address) +
                                 (result.outcome == internet::Outcome::NoConnection || result.reply.isEmpty()
                                      ? QStringLiteral(" antwortet nicht")
                                      : QStringLiteral(" meldet ") + result.reply);
        // A server that cannot be reached refuses every address: the order holds.
        if (result.outcome == internet::Outcome::NoConnection)
            break;
        // Other failures hold back only this address, so each address keeps its order. For
        // example, if A to x fails for now, B to y is still sent, and C to x waits.
        waiting.insert(mail->recipient);
    }
    return report;
}

TestMailResult sendTestMail(const QString& programFolder, const QDateTime& now) {
    const AlarmConfig config = readAlarmConfig(programFolder);
    if (!config.sends())
        return {false,
                QStringLiteral("Die Alarm-Mail ist nicht eingerichtet.\r\nIn der Datei \"Verbindungen.ini\" "
                               "fehlen im Abschnitt [Alarm] \"SMTP Server\" oder \"Empfänger\".")};
    SSaveIni prefs(paths::join(programFolder, prefs::kFileName));
    const QString workspace = prefs.load() ? prefs.value(prefs::kCurrentWorkspace) : QString();
    const QByteArray message =
        composeMessage(config.sender, config.recipients, testMailText(workspace, now), now);
    QStringList reached;
    QStringList refused;
    internet::Result failure;
    for (const QString& recipient : config.recipients) {
        // Each recipient gets a separate send of the same message, so one refusal does not hide
        // the others.
        const internet::Result result = sendMail(config, message, {recipient});
        if (result.ok())
            reached.append(recipient);
        else if (result.outcome == internet::Outcome::Refused)
            refused.append(recipient + QStringLiteral(" (") + result.reply + u')');
        else
            failure = result;
    }
    QString text;
    if (!reached.isEmpty())
        text = QStringLiteral("Die Test-Mail ist abgeschickt an:\r\n") + reached.join(QStringLiteral(", "));
    if (!refused.isEmpty())
        text += (text.isEmpty() ? QStringLiteral("Die Test-Mail ist nicht abgeschickt.") : QString()) +
                QStringLiteral("\r\nDer Mail-Server lehnt ab: ") + refused.join(QStringLiteral(", "));
    if (reached.isEmpty() && refused.isEmpty()) {
        text =
            failure.outcome == internet::Outcome::NoConnection
                ? QStringLiteral(
                      "Die Test-Mail ist nicht abgeschickt.\r\nDer Mail-Server ist nicht erreichbar "
                      "oder hat die Anmeldung abgelehnt.")
                : QStringLiteral("Die Test-Mail ist nicht abgeschickt.\r\nDer Mail-Server hat sie abgelehnt "
                                 "oder die Angaben in [Alarm] sind fehlerhaft.");
    }
    // Success means at least one recipient was reached and none refused. Other failures only
    // choose the text when nobody was reached or refused, and then the last failure decides.
    return {refused.isEmpty() && !reached.isEmpty(), text};
}

MailSender::MailSender(AlarmConfig config, QString queueFolder, int retryMs)
    : m_config(std::move(config)), m_queue(std::move(queueFolder)), m_retryMs(retryMs) {
    // Worker and retry timer have no parent and are moved to the thread, so sendNow and the timer
    // run there; both are deleted through deleteLater when the thread finishes.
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
    // Quit then wait, so a running round finishes before the queue and config are destroyed.
    m_thread.quit();
    m_thread.wait();
}

AlarmConfig MailSender::config() const {
    // Copied under the lock, because sendNow reads the config on the worker thread while setConfig
    // and post run on the caller's thread.
    const QMutexLocker lock(&m_configLock);
    return m_config;
}

void MailSender::setConfig(const AlarmConfig& config) {
    {
        const QMutexLocker lock(&m_configLock);
        m_config = config;
    }
    kick();
}

bool MailSender::post(const MailText& text, const QDateTime& now) {
    const AlarmConfig current = config();
    // Queued with the recipients of this moment. The kick runs even when queueing failed, so older
    // mails still go.
    const bool queued =
        m_queue.add(composeMessage(current.sender, current.recipients, text, now), current.recipients);
    kick();
    return queued;
}

void MailSender::kick() {
    // Queued to the worker thread, so callers never wait on the server; several kicks run their
    // rounds one after another.
    QMetaObject::invokeMethod(
        m_worker, [this] { sendNow(); }, Qt::QueuedConnection);
}

bool MailSender::waitUntilSent(int ms) const {
    QDeadlineTimer deadline(ms);
    // Polls every 20 ms until the folder holds no .eml file; a mail held back or not yet split
    // keeps the queue non-empty.
    while (!m_queue.pending().isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void MailSender::sendNow() {
    const AlarmConfig current = config();
    // Without a server or recipients, nothing is sent and the retry timer is not restarted; a
    // later kick, including the one from setConfig, resumes.
    if (!current.sends())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    RoundReport report = sendRound(
        m_queue, current,
        [&current](const QByteArray& message, const QString& recipient) {
            return sendMail(current, message, {recipient});
        },
        now);
    if (report.sent > 0)
        Q_EMIT sent(report.sent);
    for (const QString& line : report.setAsideLines + report.refusedLines)
        Q_EMIT note(line);
    if (report.waitingLine.isEmpty()) {
        m_lastWaiting.clear();
    } else if (report.waitingLine != m_lastWaiting || m_waitingSaid.secsTo(now) >= 3600) {
        m_lastWaiting = report.waitingLine;
        m_waitingSaid = now;
        Q_EMIT note(report.waitingLine);
    }
    // The single-shot retry is restarted only while files remain, including held-back and unsplit
    // ones.
    if (!m_queue.pending().isEmpty())
        m_retry->start(m_retryMs);
}

} // namespace monitoring
