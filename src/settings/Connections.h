#pragma once
#include "settings/PrefsKeys.h"

#include <QString>

// "Verbindungen.ini" in the program folder: the endpoints and accounts of sharing, update, alarm
// mails and the MQTT broker. The file holds passwords: it is created owner-only, and nothing of it is
// logged or shown.
namespace connections {

inline const QString kFileName = QStringLiteral("Verbindungen.ini");

inline const QString kSection = QStringLiteral("Teilen");
inline const SettingKey kMainServer{kSection, QStringLiteral("FTP Server")};
inline const SettingKey kMainUser{kSection, QStringLiteral("FTP Benutzer")};
inline const SettingKey kMainPassword{kSection, QStringLiteral("FTP Passwort")};
inline const SettingKey kBackupServer{kSection, QStringLiteral("Sicherung FTP Server")};
inline const SettingKey kBackupUser{kSection, QStringLiteral("Sicherung FTP Benutzer")};
inline const SettingKey kBackupPassword{kSection, QStringLiteral("Sicherung FTP Passwort")};
inline const SettingKey kListHost{kSection, QStringLiteral("Listen Adresse")};
inline const SettingKey kSite{kSection, QStringLiteral("Seiten Adresse")};
inline const SettingKey kButtonPicture{kSection, QStringLiteral("Download Bild")};

// The update host: its web address, the minisign public key (the Base64 line of its key file)
// that signs its programs, and the largest download it may send, in megabytes.
inline const QString kUpdateSection = QStringLiteral("Update");
inline const SettingKey kUpdateHost{kUpdateSection, QStringLiteral("Update Server")};
inline const SettingKey kUpdateKey{kUpdateSection, QStringLiteral("Signatur Schlüssel")};
inline const SettingKey kUpdateMaxSize{kUpdateSection, QStringLiteral("Höchstgröße MB")};
inline constexpr qint64 kUpdateMaxSizeDefault = 512;

// Where alarm mails go and how patient the alarms are.
inline const QString kAlarmSection = QStringLiteral("Alarm");
inline const SettingKey kSmtpServer{kAlarmSection, QStringLiteral("SMTP Server")};
inline const SettingKey kSmtpUser{kAlarmSection, QStringLiteral("SMTP Benutzer")};
inline const SettingKey kSmtpPassword{kAlarmSection, QStringLiteral("SMTP Passwort")};
inline const SettingKey kAlarmSender{kAlarmSection, QStringLiteral("Absender")};
inline const SettingKey kAlarmRecipients{kAlarmSection, QStringLiteral("Empfänger")};
inline const SettingKey kAlarmDelay{kAlarmSection, QStringLiteral("Verzögerung Minuten")};
inline const SettingKey kAlarmSilence{kAlarmSection, QStringLiteral("Stille Minuten")};
inline const SettingKey kAlarmRepeat{kAlarmSection, QStringLiteral("Wiederholen Stunden")};

// The MQTT broker that off-the-shelf sensors publish to, and what of it becomes a reading.
inline const QString kMqttSection = QStringLiteral("MQTT");
inline const SettingKey kMqttBroker{kMqttSection, QStringLiteral("Broker")};
inline const SettingKey kMqttUser{kMqttSection, QStringLiteral("Benutzer")};
inline const SettingKey kMqttPassword{kMqttSection, QStringLiteral("Passwort")};
inline const SettingKey kMqttCaFile{kMqttSection, QStringLiteral("CA Datei")};
inline const SettingKey kMqttClientId{kMqttSection, QStringLiteral("Client ID")};
inline const SettingKey kMqttSubscriptions{kMqttSection, QStringLiteral("Abonnements")};
inline const SettingKey kMqttDevices{kMqttSection, QStringLiteral("Geräte")};
inline const SettingKey kMqttSite{kMqttSection, QStringLiteral("Betrieb")};
inline const SettingKey kMqttPublish{kMqttSection, QStringLiteral("Veröffentlichen")};

// The file in a program folder (which ends in "/").
QString pathIn(const QString& programFolder);

} // namespace connections
