#pragma once
#include "backup/SyncRules.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

// What a row of the run's list shows.
enum class SyncIcon { ToBackup = 0, ToComputer = 1, Deleted = 2, Failed = 3 };

struct SyncRow {
    SyncIcon icon = SyncIcon::ToBackup;
    QString recipe;       // "Rezept"
    QString time;         // "Zeit"
    QString status;       // "Status"
    QString originalPath; // "Pfad-Orginal"
    QString backupPath;   // "Pfad-Backup"
};

// How a run reports while it goes on; every part may stay empty.
struct SyncListener {
    std::function<void(const QString& text)> status;
    std::function<void(int minimum, int maximum)> progressRange;
    std::function<void(int position)> progress;
    std::function<void(int row)> rowAdded;
    std::function<void(int row)> rowChanged;
    // Called between files so that a window can repaint.
    std::function<void()> pause;
};

struct SyncResult {
    std::vector<SyncRow> rows;
    bool finished = false; // reached "Fertig": every file that had to go was copied
    int notCopied = 0;     // files that could not be copied, in both directions
};

// Two-way synchronisation of a workspace's recipe folder `computerSide` (program folder +
// "KW-Rezepte/" + workspace) with the backup base `backupBase` (ends in "/"). Newer files win,
// one-side-only files are copied across, and recipes deleted into an archive on one side are
// deleted on the other when the archived copy is identical. Only the workspace's own tree is
// walked on the backup side. Places are relative to the two known roots; links are listed and
// never followed; file names keep their bytes.
class SyncEngine {
public:
    SyncEngine(QString computerSide, QString backupBase, SyncListener listener = {});
    // "Versionen je Rezept" for both sides after the run; the preferences' setting unless set.
    void setVersionLimit(int limit) { m_versionLimit = limit; }
    SyncResult run();
    const std::vector<SyncRow>& rows() const { return m_rows; }

    static inline const QString kAllInStep = QStringLiteral("Fertig – alles ist auf dem gleichen Stand");
    static inline const QString kLinkSkipped = QStringLiteral("Verknüpfung übersprungen");
    static inline const QString kNoDirection =
        QStringLiteral("Stand nicht vergleichbar, beide bleiben unverändert");
    static inline const QString kMerged = QStringLiteral("Zusammengeführt");
    static inline const QString kNotMerged =
        QStringLiteral("beschädigt, nicht zusammengeführt, beide bleiben unverändert");

private:
    struct Side {
        QString root; // ends in "/"
        bool isComputer = false;
        std::vector<backup> records;
        std::vector<bool> alive;
        std::vector<QString> folders; // visited subfolder places, in order
        QSet<QString> realPlaces;     // places known to be folders of their own, not links
        std::vector<SyncRow> skipped; // links met by the walk
        QHash<QString, int> byPlace;  // place + file name → record, made when first needed
        int entries = 0;              // folder entries the walk met
        int count() const { return static_cast<int>(records.size()); }
    };

    bool prepare();
    void walkBothSides();
    // `reporting`: on the run's own thread, which may move the bar and let the window repaint.
    void walk(Side& side, bool reporting);
    void pairUp();
    // Both "Allergene.ini" merged entry by entry, both "Preise.ini" price by price; each side that
    // differs gets the merged file.
    void mergeFiles(const backup& mine, const backup& theirs);
    // A version this run kept on the computer goes to the backup in the same run.
    void adoptComputerVersion(const QString& path);
    // Beyond the limit the oldest versions go on both sides alike, the newest always stay.
    void pruneVersions();
    // Deletes live files of one side whose identical copy lies in an archive of the other side.
    void deleteArchived(Side& live, const Side& other);
    void createBackupFolders();
    // The folders of `from` missing on `to`, for its copies; on the computer only "Versionen".
    void createFolders(const Side& from, Side& to);
    void copyOneSideOnly(const Side& from, const Side& to);

    QString shownPlace(const QString& place) const;
    int addRow(SyncRow row);
    void setIcon(int row, SyncIcon icon);
    void status(const QString& text);
    void advance(int entries = 1); // the walk's bar: 0 to 100, then again from 0
    void takeComputerRecord();
    void pause();
    void copyFailed(const Side& to);
    // "Nicht fertig: …" for the files that could not be copied; empty when all went.
    QString notDoneText() const;

    QString m_computer; // C
    QString m_base;     // B
    QString m_root;     // R = B + "KW-Rezepte"
    QString m_tail;     // T = "/" + workspace
    SyncListener m_listener;
    Side m_computerSide;
    Side m_backupSide;
    std::vector<SyncRow> m_rows;
    int m_walkPosition = 0;
    int m_taken = 0; // computer records paired or deleted
    int m_progressEnd = 1;
    int m_notCopiedToBackup = 0;
    int m_notCopiedToComputer = 0;
    int m_versionLimit = 0; // 0: the preferences' setting
};
