#pragma once
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

// The scheduled backup of the sensor data: "Serverdaten" of the program folder replaces
// the copy in the current workspace's backup folder; failures go to "Protokol.log".
namespace sensorbackup {

inline const QString kLogFileName = QStringLiteral("Protokol.log");
inline const QString kCrossMark = QStringLiteral(u"\u274C ");
inline const QString kWarningSign = QStringLiteral(u"\u26A0\uFE0F ");
inline const QString kCheckMark = QStringLiteral(u"\u2705 ");
inline const QString kSeparator = QString(67, u'-');

// Log texts after the time stamp; the marker opens them.
inline const QString kSourceMissing =
    kCrossMark + QStringLiteral("Backup fehlgeschlagen! Quelle nicht gefunden: ");
inline const QString kCannotCreateTarget =
    kCrossMark + QStringLiteral("Konnte Backup-Ordner nicht erstellen: ");
inline const QString kErrorCode = QStringLiteral("Fehlercode: ");
inline const QString kCannotClear =
    kWarningSign + QStringLiteral("Konnte altes Backup nicht löschen. Fehlercode: ");
inline const QString kCopyFailed = kCrossMark + QStringLiteral("Backup fehlgeschlagen! Fehlercode: ");
inline const QString kSourceLabel = QStringLiteral("Quelle: ");
inline const QString kTargetLabel = QStringLiteral("Ziel: ");
// Beyond the Part: a workspace without a backup folder (design.md decision 10), and a target that
// is the source or lies inside it or around it, which clearing would destroy.
inline const QString kNoBackupFolder =
    kWarningSign + QStringLiteral("Backup übersprungen! Kein Backup-Ordner für den Arbeitsbereich: ");
inline const QString kOverlap =
    kCrossMark + QStringLiteral("Backup fehlgeschlagen! Ziel und Quelle überschneiden sich: ");

// Texts of the status line 1058.
inline const QString kStatusSourceMissing =
    kCrossMark + QStringLiteral("SensorBackup fehlgeschlagen! Quelle nicht gefunden");
inline const QString kStatusCannotCreate =
    kCrossMark + QStringLiteral("Konnte SensorBackup-Ordner nicht erstellen");
inline const QString kStatusFailed = kCrossMark + QStringLiteral("SensorBackup fehlgeschlagen! Fehlercode: ");
inline const QString kStatusDone = kCheckMark + QStringLiteral("SensorBackup erfolgreich abgeschlossen");
inline const QString kStatusOverlap =
    kCrossMark + QStringLiteral("SensorBackup fehlgeschlagen! Ziel und Quelle überschneiden sich");

// The stamp in front of every log line but the separator: "07.03.2024 05:04 ".
QString logStamp(const QDateTime& time);

enum class FolderOperation { Copy, Delete };
constexpr int kAborted = -2;

// Applies the operation to everything inside `folder` (files and subfolders, recursively), never to
// the folder itself. Delete removes for good; Copy copies into `target`, replacing files and creating
// missing folders, and keeps the files' modification times. Symbolic links are never followed:
// a link inside is removed as a link or left out of a copy, and a link (or file) given as `folder` or
// `target` is refused (ELOOP, ENOTDIR); special files are left out of a copy. A target inside the
// folder is refused (EINVAL). The work goes on after a failing entry. Returns 0, kAborted when
// `aborted` said so between entries, or the errno value of the first failure.
int folderContentOperation(FolderOperation operation, const QString& folder, const QString& target = {},
                           const std::function<bool()>& aborted = {});

// One run of `backupSensorData` with the program folder and workspace taken on the UI thread: from
// 05:00 local time (Clock) on, logs to "Protokol.log" and gives the status-line text; empty when
// nothing is to be shown (before 05:00, or skipped for want of a backup folder, which logs one line).
QString backupSensorData(const QString& programFolder, const QString& workspace,
                         const std::function<bool()>& aborted = {});

// Runs `backupSensorData` on a worker thread, one run at a time, without the caller waiting.
class SensorBackupRunner : public QObject {
    Q_OBJECT
public:
    explicit SensorBackupRunner(QObject* parent = nullptr);
    // Asks a running backup to stop between files (kAborted) and waits for it.
    ~SensorBackupRunner() override;

    // False (and nothing started) while the previous run still goes on.
    bool start(const QString& programFolder, const QString& workspace);
    bool running() const;
    void waitForFinished();

Q_SIGNALS:
    // Emitted on the worker thread with the outcome text (empty when there is none to show):
    // connect queued to anything that touches widgets.
    void finished(const QString& statusText);

private:
    QFuture<void> m_run;
    std::atomic_bool m_stop{false};
};

} // namespace sensorbackup
