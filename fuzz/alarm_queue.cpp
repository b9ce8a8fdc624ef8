// A file of the alarm mail queue ("Alarmpost"): read back as written, and one round of sending
// either delivers it to a valid address, sets it aside, or splits it for every recipient; nothing
// is sent without an address and nothing stays in the way of the queue.
#include "FuzzSupport.h"
#include "monitoring/MailQueue.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    if (const std::optional<monitoring::QueuedMail> mail = monitoring::MailQueue::parse(bytes)) {
        const std::optional<monitoring::QueuedMail> again =
            monitoring::MailQueue::parse(monitoring::MailQueue::bytesOf(*mail));
        require(!mail->recipient.isEmpty() || !mail->message.isEmpty(), "an empty mail");
        require(mail->recipient.isEmpty() || (again && again->recipient == mail->recipient &&
                                               again->message == mail->message),
                "a queued mail reads otherwise");
        require(!mail->recipient.contains(u'\r') && !mail->recipient.contains(u'\n'), "a line break in the envelope");
    }

    const QString folder = freshFolder() + monitoring::kQueueFolder;
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/20240309-021300000-0000000001-1a2b3c4d-0.eml"), bytes);
    writeFile(folder + QStringLiteral("/20240309-021300000-0000000002-1a2b3c4d.eml"), bytes);
    monitoring::MailQueue queue(folder);
    monitoring::AlarmConfig config;
    config.server = {QStringLiteral("smtp://127.0.0.1:25"), QString(), QString()};
    config.recipients = {QStringLiteral("chef@korn.example"), QStringLiteral("nacht@korn.example")};
    int delivered = 0;
    const auto deliver = [&](const QByteArray& message, const QString& recipient) {
        require(!message.isEmpty() && recipient.contains(u'@') && !recipient.contains(u'\n'), "an odd delivery");
        ++delivered;
        return internet::Result{internet::Outcome::Ok, 250, {}, {}};
    };
    const monitoring::RoundReport report = monitoring::sendRound(queue, config, deliver, QDateTime::currentDateTime());
    require(report.sent == delivered, "a delivery not counted");
    require(queue.pending().isEmpty(), "a mail left in the way");
    require(report.setAsideLines.size() + delivered >= 1, "a mail neither sent nor set aside");
    return 0;
}
