#pragma once
#include "monitoring/AlarmRules.h"
#include "platform/InternetClient.h"

#include <QStringList>

// Section [Alarm] of "Verbindungen.ini": where alarm mails go and how patient the alarms are. The
// file holds the mail password; nothing of it is logged or shown.
namespace monitoring {

struct AlarmConfig {
    internet::SmtpServer server;
    QString sender;
    QStringList recipients; // separated by "," or ";" in the file
    AlarmTiming timing;
    // Without a server address nothing is sent.
    bool sends() const { return server.isSet() && !recipients.isEmpty(); }
};

// From "Verbindungen.ini" in the program folder; a missing file or section sends nothing.
AlarmConfig readAlarmConfig(const QString& programFolder);

} // namespace monitoring
