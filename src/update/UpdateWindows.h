#pragma once
#include "update/UpdateDownload.h"
#include "update/UpdateHost.h"

#include <QDialog>
#include <QFutureWatcher>
#include <chrono>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The update dialog (dialog 180): announces the new version, and after "JA" downloads it with
// its log, progress bar and byte counter. The download runs on a worker; the dialog shows its
// reports and closes with OK when it has ended.
class UpdateWindows : public QDialog {
    Q_OBJECT
public:
    enum ControlId { kYes = 1049, kNo = 2, kLog = 1048, kProgress = 1050, kCounter = 1051 };

    UpdateWindows(update::UpdateHost host, QString programFolder, QWidget* parent = nullptr);
    ~UpdateWindows() override;

    // Asks the host for the announcement and shows the dialog modally; without a connection it
    // is not shown and the result is Rejected.
    int run();
    // Shows `versionText` as the announcement (what `run` does with the host's answer).
    void announce(const QString& versionText);

    // True once the download after "JA" has ended; `outcome` tells how.
    bool downloaded() const { return m_downloaded; }
    const update::DownloadOutcome& outcome() const { return m_outcome; }
    bool downloading() const { return m_job.isRunning(); }
    // The log with its CR LF line ends.
    QString logText() const { return m_logText; }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }
    QPlainTextEdit* logBox() const { return m_log; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* counter() const { return m_counter; }
    // The pause after a complete download (2 seconds); tests shorten it.
    void setClosingPause(std::chrono::milliseconds pause) { m_pause = pause; }

    // Ignored while the download runs: it has to end before the window may go.
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Event {
        enum Kind { Log, Progress, Counter } kind;
        QString text;
        int value = 0;
    };

    void buildControls();
    void placeOnScreen();
    void startDownload();
    void apply(const Event& event);
    void downloadFinished();
    void addLog(const QString& line);
    void showLog();

    update::UpdateHost m_host;
    QString m_programFolder;
    QString m_logText;
    std::chrono::milliseconds m_pause{2000};
    std::shared_ptr<update::DownloadOutcome> m_result = std::make_shared<update::DownloadOutcome>();
    update::DownloadOutcome m_outcome;
    bool m_downloaded = false;
    QFutureWatcher<Event> m_job;

    QPushButton* m_yes;
    QPushButton* m_no;
    QPlainTextEdit* m_log;
    QProgressBar* m_progress;
    QLabel* m_counter;
};
