#pragma once
#include "monitoring/AlarmRules.h"
#include "platform/InternetClient.h"
#include "settings/PrefsKeys.h"

#include <QStringList>

// Section [Alarm] of "Verbindungen.ini": where alarm mails go and how patient the alarms are. The
// file holds the mail password; nothing of it is logged or shown.
namespace monitoring {

namespace alarmkeys {
inline const QString kSection = QStringLiteral("Alarm");
inline const SettingKey kServer{kSection, QStringLiteral("SMTP Server")};
inline const SettingKey kUser{kSection, QStringLiteral("SMTP Benutzer")};
inline const SettingKey kPassword{kSection, QStringLiteral("SMTP Passwort")};
inline const SettingKey kSender{kSection, QStringLiteral("Absender")};
inline const SettingKey kRecipients{kSection, QStringLiteral("Empfänger")};
inline const SettingKey kDelay{kSection, QStringLiteral("Verzögerung Minuten")};
inline const SettingKey kSilence{kSection, QStringLiteral("Stille Minuten")};
inline const SettingKey kRepeat{kSection, QStringLiteral("Wiederholen Stunden")};
} // namespace alarmkeys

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
