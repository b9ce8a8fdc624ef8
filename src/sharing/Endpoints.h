#pragma once
#include "platform/InternetClient.h"
#include "settings/Connections.h"

#include <QString>
#include <optional>

class SSaveIni;

// Where shared recipes go: the sharing servers of "Verbindungen.ini".
namespace sharing {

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
