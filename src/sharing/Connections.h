#pragma once
#include "platform/InternetClient.h"
#include "settings/PrefsKeys.h"

#include <QString>
#include <optional>

class SSaveIni;

// Endpoints and accounts of sharing and update, kept in "Verbindungen.ini" in the program folder. The file
// holds passwords: it is created owner-only, and nothing of it is logged or shown.
namespace sharing {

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
} // namespace connections

struct Endpoints {
    internet::FtpServer main;
    // May stay empty: its copies then fail like those to a server that is down.
    internet::FtpServer backup;
    // Base addresses without a final "/": the list host serves the lock as "/sync.ini", the
    // sharing site the pages below "/Rezepte/".
    QString listHost;
    QString site;
    QString buttonPicture;
};

// The endpoints, or nothing when a needed one is missing. A missing file is created with every
// key empty, so that whoever sets sharing up finds what to fill in.
std::optional<Endpoints> readEndpoints(const QString& programFolder);

inline const QString kNotSetUp = QStringLiteral(
    "Das Teilen ist noch nicht eingerichtet.\r\nEs fehlen die Server in der Datei \"Verbindungen.ini\" "
    "im Programmordner.");

// The installation code of this program: read from the preferences, or made at random and
// stored there the first time.
QString installationCode(SSaveIni& prefs);

} // namespace sharing
