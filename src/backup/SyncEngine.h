#pragma once
#include "backup/SyncRules.h"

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
    bool finished = false; // reached "Fertig"
};

// Two-way synchronisation of a workspace's recipe folder `computerSide` (program folder +
// "KW-Rezepte/" + workspace) with the backup base `backupBase` (ends in "/"). Newer files win,
// one-side-only files are copied across, and recipes deleted into an archive on one side are
// deleted on the other when the archived copy is identical. Only the workspace's own tree is
// walked on the backup side.
class SyncEngine {
public:
    SyncEngine(QString computerSide, QString backupBase, SyncListener listener = {});
    SyncResult run();
    const std::vector<SyncRow>& rows() const { return m_rows; }

private:
    struct Side {
        std::vector<backup> records;
        std::vector<bool> alive;
        std::vector<QString> folders; // visited subfolders, in order
        int count() const { return static_cast<int>(records.size()); }
    };

    bool prepare();
    void walk(const QString& root, Side& side);
    void pairUp();
    void deletionsOnBackup();
    void deletionsOnComputer();
    void createBackupFolders();
    void copyComputerOnly();
    void copyBackupOnly();

    int addRow(SyncRow row);
    void setIcon(int row, SyncIcon icon);
    void status(const QString& text);
    void advance();
    void takeComputerRecord();
    void pause();
    bool copy(const QString& from, const QString& to);

    QString m_computer; // C
    QString m_base;     // B
    QString m_root;     // R = B + "KW-Rezepte"
    QString m_tail;     // T = "/" + workspace
    QString m_programFolder;
    SyncListener m_listener;
    Side m_computerSide;
    Side m_backupSide;
    std::vector<SyncRow> m_rows;
    int m_walkPosition = 0;
    int m_taken = 0; // computer records paired or deleted
};
