#pragma once
#include "sharing/DownloadCounts.h"
#include "sharing/Publishing.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QSet>
#include <atomic>
#include <functional>
#include <memory>

class CReportCtrl;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class RezeptEingabe;
class SButton;
class SSaveIni;

// "Teile mit anderen" (dialog 178): publishes the editor's recipe under an uploader name, lists
// the uploader's published recipes with their download counts and withdraws ticked ones. The
// transfers run on workers; the dialog shows their status lines and progress.
class FTPupload : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kShare = 1,
        kCancel = 2,
        kStatus = 1045,
        kProgress = 1046,
        kUploaderId = 1047,
        kNames = 1052,
        kPublished = 1053,
        kCountProgress = 1054,
        kWithdraw = 1055,
    };
    enum { kStartTimer = 22223 };
    // Rows counted when the list shows none yet (not laid out).
    enum { kCountsInSight = 20 };

    struct Setup {
        sharing::Endpoints endpoints;
        QString installationCode;
        QString programFolder;
        QString user; // the logged-in user
        QString picturePath;
        // The editor's texts as they stand when "Teilen" is pressed.
        std::function<sharing::SharedRecipe()> readRecipe;
    };

    explicit FTPupload(Setup setup, QWidget* parent = nullptr);
    ~FTPupload() override;

    // The editor's share opener: reads the connections, opens the dialog modally.
    static int open(RezeptEingabe& editor, const QString& picturePath, std::shared_ptr<SSaveIni> prefs);
    static sharing::SharedRecipe recipeOf(const RezeptEingabe& editor);

    QString statusText() const { return m_statusText; }
    QString uploader() const { return m_uploader; }
    QComboBox* names() const { return m_names; }
    QLabel* uploaderIdLabel() const { return m_uploaderId; }
    CReportCtrl* published() const { return m_published; }
    QProgressBar* progressBar() const { return m_progress; }
    QProgressBar* countProgressBar() const { return m_countProgress; }
    QPushButton* shareButton() const { return m_share; }
    SButton* withdrawButton() const { return m_withdraw; }
    QTimer* startTimer() const { return m_startTimer; }
    // A transfer of the list or the page files is running.
    bool busy() const { return m_job.isRunning() || m_refresh.isRunning(); }
    bool countsRunning() const { return m_counts.isRunning(); }
    // Rows whose count has been asked for and shown since the last refresh.
    int countedRows() const { return int(m_counted.size()); }

    // One second of the wait for the list's lock, run on the worker; tests let time pass faster.
    void setWaitSecond(std::function<bool(const std::atomic<bool>& cancel)> wait) {
        m_waitSecond = std::move(wait);
    }

    void done(int result) override;

Q_SIGNALS:
    // A reading of the download counts has shown all its counts.
    void countsShown();

protected:
    void changeEvent(QEvent* event) override;

private:
    // What a worker hands back to the dialog, in order.
    struct Event {
        enum Kind { Status, Progress, CountRange, Count } kind;
        QString text;
        int first = 0;
        int second = 0;
    };

    void buildControls();
    void placeOnScreen();
    void fillNames();
    void nameEdited(const QString& text);
    void nameChosen(int index);
    void start();
    void refreshPublished();
    // Counts of the rows in sight that have none yet; after a refresh also when there are none.
    void readCounts(bool afterRefresh);
    QList<sharing::CountRow> rowsInSight() const;
    void publish();
    void withdrawTicked();
    void addStatus(const QString& line);
    void stopReading();
    void apply(const Event& event);
    void jobFinished();
    void setUploader(const QString& name);
    bool uploaderUsable();
    int addName(const QString& name);
    // The first item equal to the uploader name, or -1.
    int uploaderItem() const;
    void storeNames();
    sharing::Session session() const;
    void runJob(std::function<void(const sharing::Report&)> job, bool refreshAfter);

    Setup m_setup;
    QString m_uploader;
    QString m_statusText;
    bool m_refreshAfterJob = false;
    std::function<bool(const std::atomic<bool>&)> m_waitSecond;
    std::shared_ptr<std::atomic<bool>> m_jobCancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_countsCancel;
    QFutureWatcher<Event> m_job;
    QFutureWatcher<Event> m_counts;
    QFutureWatcher<std::optional<sharing::Published>> m_refresh;
    std::shared_ptr<std::atomic<bool>> m_refreshCancel;
    QSet<int> m_counted;
    QTimer* m_scrolled = nullptr;
    bool m_closing = false;
    QFutureWatcher<QString> m_lock;
    int m_refreshWanted = 0; // refreshes asked for; an older answer is dropped

    QLabel* m_status;
    QProgressBar* m_progress;
    QLabel* m_uploaderId;
    QComboBox* m_names;
    CReportCtrl* m_published;
    QProgressBar* m_countProgress;
    SButton* m_withdraw;
    QPushButton* m_share;
    QPushButton* m_cancel;
    QTimer* m_startTimer;
};
