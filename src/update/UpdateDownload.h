#pragma once
#include "update/UpdateHost.h"

#include <QString>
#include <atomic>
#include <functional>

// The download of an update after "JA": the updater and the program for this processor, each
// accepted only with a valid signature from the host that names a newer version.
namespace update {

inline const QString kUpdaterFile = QStringLiteral("Updater.exe");
inline const QString kNewProgramFile = QStringLiteral("Mehloranew.exe");

inline const QString kUpdaterMissing = QStringLiteral(
    "konnte die Updatehilfe nicht herunterladen\r\ndas neue Rezeptprogramm liegt aber unter\r\n");
inline const QString kNothingDownloaded = QStringLiteral(
    "Überprüfe das Internet oder den Firewall\r\nes war nicht möglich etwas herunter zu laden");
inline const QString kBadSignature =
    QStringLiteral("Das Update ist nicht richtig signiert und wurde gelöscht.\r\nEs wird nicht installiert, "
                   "Mehlora läuft in der bisherigen Version weiter.");
inline const QString kNotNewer =
    QStringLiteral("Das angebotene Update ist nicht neuer als diese Version und wurde gelöscht.\r\n"
                   "Mehlora läuft in der bisherigen Version weiter.");
inline const QString kTooLarge =
    QStringLiteral("Das Update ist größer als %1 MB und wurde nicht heruntergeladen.\r\n"
                   "Mehlora läuft in der bisherigen Version weiter.");
inline const QString kNoKey = QStringLiteral(
    "Eine neue Version ist verfügbar, aber in der Datei \"Verbindungen.ini\" fehlt der Schlüssel, "
    "mit dem ihre Signatur geprüft wird.\r\nDas Update wird nicht angeboten.");

// The path of the program build for a processor architecture (`QSysInfo` naming).
QString programPathFor(const QString& architecture);

// The dialog's text before the download: the host's version text with CR LF line ends.
QString announcement(const QString& versionText);
// The log with one more line; at most 12 lines stay.
QString withLogLine(const QString& log, const QString& line);
// "%i %% (%i / %i kBytes)"; a size of 0 gives 0 %.
QString counterText(qint64 done, qint64 size);
int percentOf(qint64 done, qint64 size);

// What the download reports as it goes; called on the download's thread.
struct DownloadReport {
    std::function<void(const QString& line)> log;
    std::function<void(int percent)> progress;
    std::function<void(const QString& text)> counter;
    // The pause after a complete download before the dialog closes.
    std::function<void()> waitBeforeClosing;
};

struct DownloadOutcome {
    // +1 when the updater failed, +10 when the program failed.
    int errorCount = 0;
    // A file arrived whose signature is missing or does not verify; both files are gone.
    bool badSignature = false;
    // A signed file of a version that is not newer than the running one; both files are gone.
    bool notNewer = false;
    // A file was larger than the host's bound and was stopped; both files are gone.
    bool tooLarge = false;
    bool refused() const { return badSignature || notNewer || tooLarge; }
    // A verified updater lies in the program folder and may be started.
    bool updaterReady() const { return !refused() && (errorCount % 10) == 0; }
};

// Each file is hashed as it arrives and kept only when its signature names it and a version
// newer than `runningVersion` (a version text).
DownloadOutcome downloadUpdate(const UpdateHost& host, const QString& programFolder,
                               const QString& architecture, const QString& runningVersion,
                               const DownloadReport& report);

// The message that closes the download, empty when there is none.
QString closingMessage(const DownloadOutcome& outcome, const UpdateHost& host, const QString& programFolder);

} // namespace update
