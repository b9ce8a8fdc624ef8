#pragma once
#include "monitoring/AlarmRules.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The German texts of an alarm mail and the message as it goes on the wire.
namespace monitoring {

struct MailText {
    QString subject;
    QString body;
};

// `workspace` names the bakery's workspace in subject and body.
MailText alarmText(const AlarmEvent& event, const QString& workspace);
MailText testMailText(const QString& workspace, const QDateTime& now);

// An RFC 5322 message in UTF-8 with CRLF line ends; the subject is encoded for headers.
QByteArray composeMessage(const QString& from, const QStringList& to, const MailText& text,
                          const QDateTime& date);

} // namespace monitoring
