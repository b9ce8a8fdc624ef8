#pragma once
#include "backup/SyncEngine.h"

#include <QDialog>
#include <span>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

// The synchronisation window: lists every action of one run between a workspace and its
// backup place. The run starts 500 ms after the window opened; "OK" stays disabled meanwhile.
class SynWin : public QDialog {
    Q_OBJECT
public:
    enum { kStartTimer = 102 };

    // `computerSide` is the workspace's recipe folder, `backupBase` the backup place ending in "/".
    SynWin(QString computerSide, QString backupBase, QWidget* parent = nullptr);

    // Shows the window modally; with no backup place it closes at once without a run.
    int exec() override;

    QTreeWidget* list() const { return m_list; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* statusLine() const { return m_status; }
    QPushButton* okButton() const { return m_ok; }
    QTimer* startTimer() const { return m_timer; }
    bool running() const { return m_running; }
    const SyncResult& result() const { return m_result; }

    static QIcon rowIcon(SyncIcon icon);

    // A close request during the run takes effect when the run has finished.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startRun();
    void showRow(int row);
    void comeToFront();
    void fitToScreen(std::span<const int> columnWidths);

    QString m_computerSide;
    QString m_backupBase;
    QTreeWidget* m_list = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<SyncEngine> m_engine;
    SyncResult m_result;
    bool m_running = false;
    bool m_closeRequested = false;
};

// The synchroniser of the main window: opens the window for one run.
void synchroniseWithBackup(QWidget* parent, const QString& computerSide, const QString& backupBase);
