/*
 * Shows an update announcement fetched from the host and, once "JA" is pressed, runs the download
 * on a QtConcurrent worker while the dialog stays responsive. The worker reports log lines,
 * percentages and counter texts through a QPromise. The QFutureWatcher member hands each report
 * back on the GUI thread to `apply`, in the order it was added. The outcome travels through a
 * shared pointer that the worker fills and `downloadFinished` copies once the watcher reports the
 * end. Only then does the dialog close with Accepted. While the job runs, both buttons are
 * disabled and every `done` call is ignored, so the window cannot go away under the worker.
 */
#include "update/UpdateWindows.h"

#include "controls/ScreenPlacement.h"
#include "platform/Prompter.h"
#include "update/StartupCheck.h"
#include "update/Version.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QSysInfo>
#include <QThread>
#include <QtConcurrent>

namespace {
// Sets the object name and hands the widget back, so a control can be created, named and stored in
// one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

UpdateWindows::UpdateWindows(update::UpdateHost host, QString programFolder, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)), m_programFolder(std::move(programFolder)) {
    buildControls();
    // Results can arrive in batches; [begin, end) covers every result not yet applied, so walking
    // it in order keeps log lines and progress in the sequence the worker produced them.
    connect(&m_job, &QFutureWatcher<Event>::resultsReadyAt, this, [this](int begin, int end) {
        for (int i = begin; i < end; ++i)
            apply(m_job.resultAt(i));
    });
    // Emitted once the worker's function has returned, after its last result, so the outcome in
    // `m_result` is complete when `downloadFinished` reads it.
    connect(&m_job, &QFutureWatcher<Event>::finished, this, &UpdateWindows::downloadFinished);
}

// Blocks until the worker has returned, so the watcher and the dialog are not torn down while the
// download still adds results.
UpdateWindows::~UpdateWindows() { m_job.waitForFinished(); }

void UpdateWindows::buildControls() {
    // No caption of its own.
    setWindowTitle(QString());
    m_log = named(new QPlainTextEdit(this), "log");
    m_log->setReadOnly(true);
    // Disabled as well as read-only, so the log only displays text and takes no focus or
    // selection.
    m_log->setEnabled(false);
    m_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_progress = named(new QProgressBar(this), "progress");
    // Percent reports go straight into `setValue`, so the range is 0 to 100.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_counter = named(new QLabel(this), "counter");
    m_yes = named(new QPushButton(QStringLiteral("JA"), this), "yes");
    m_yes->setDefault(true);
    m_no = named(new QPushButton(QStringLiteral("Nein"), this), "no");
    // Only "JA" is a default button, so Enter starts the download and never triggers "Nein".
    m_no->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_log, 0, 0, 1, 3);
    grid->addWidget(m_progress, 1, 0, 1, 3);
    grid->addWidget(m_counter, 2, 0);
    grid->addWidget(m_yes, 2, 1);
    grid->addWidget(m_no, 2, 2);
    // Column 0 holds the counter and absorbs extra width, which keeps the two buttons at their
    // natural size on the right; row 0 lets the log take extra height.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);

    placeOnScreen();

    // The download starts only from this click; `run` and `announce` merely fill the log.
    connect(m_yes, &QPushButton::clicked, this, &UpdateWindows::startDownload);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
}

void UpdateWindows::placeOnScreen() {
    // 310 by 176 dialog units in the dialog's font, where the screen has room for them.
    screenplacement::placeInDialogUnits(this, QSize(310, 176));
}

void UpdateWindows::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Dialog units follow the font, so a new font changes the pixel size and the dialog is sized
    // and placed again.
    if (event->type() == QEvent::FontChange)
        placeOnScreen();
}

int UpdateWindows::run() {
    // An empty optional means the host gave no answer; the dialog is then never shown and the
    // caller sees Rejected, the same value as a "Nein".
    const std::optional<QString> text = update::fetchVersionText(m_host);
    if (!text)
        return QDialog::Rejected;
    announce(*text);
    return exec();
}

void UpdateWindows::announce(const QString& versionText) {
    // Replaces the whole log, so announcing twice does not stack announcements.
    m_logText = update::announcement(versionText);
    showLog();
}

void UpdateWindows::showLog() {
    // `m_logText` keeps its CR LF line ends for `logText`; only the copy shown in the box is
    // converted to LF, so the box does not get a line break for each character of the pair.
    m_log->setPlainText(QString(m_logText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Moving the cursor to the end and making it visible scrolls to the newest line after each
    // rewrite of the whole text.
    m_log->moveCursor(QTextCursor::End);
    m_log->ensureCursorVisible();
}

void UpdateWindows::addLog(const QString& line) {
    m_logText = update::withLogLine(m_logText, line);
    showLog();
}

void UpdateWindows::startDownload() {
    // A second click, while a download is running, must not start another worker on the same
    // watcher.
    if (m_job.isRunning())
        return;
    m_yes->setEnabled(false);
    // With "Nein" disabled and `done` ignoring calls while the job runs, the user cannot close the
    // dialog mid-download.
    m_no->setEnabled(false);
    // Everything the worker needs is captured by value, including a copy of the shared pointer to
    // the outcome, so the worker touches no dialog member; the QPromise parameter makes each
    // `addResult` a result the watcher delivers to `apply`.
    m_job.setFuture(QtConcurrent::run([host = m_host, folder = m_programFolder, result = m_result,
                                       pause = m_pause](QPromise<Event>& promise) {
        update::DownloadReport report;
        // These callbacks hold the promise by reference and are valid only while this lambda runs,
        // which is as long as `downloadUpdate` may call them.
        report.log = [&](const QString& line) { promise.addResult(Event{Event::Log, line}); };
        report.progress = [&](int percent) { promise.addResult(Event{Event::Progress, {}, percent}); };
        report.counter = [&](const QString& text) { promise.addResult(Event{Event::Counter, text}); };
        // The closing pause sleeps on the worker, not on the GUI thread, so the finished log and
        // progress stay visible and repainted for `m_pause` (2000 ms unless set) before the dialog
        // closes.
        report.waitBeforeClosing = [pause] { QThread::msleep(quint64(pause.count())); };
        *result = update::downloadUpdate(host, folder, QSysInfo::currentCpuArchitecture(),
                                         update::runningVersionText(), report);
    }));
}

void UpdateWindows::apply(const Event& event) {
    switch (event.kind) {
    case Event::Log:
        addLog(event.text);
        break;
    case Event::Progress:
        m_progress->setValue(event.value);
        break;
    case Event::Counter:
        m_counter->setText(event.text);
        break;
    }
}

void UpdateWindows::downloadFinished() {
    // The worker has returned by now, so reading the shared outcome races with nothing.
    m_outcome = *m_result;
    m_downloaded = true;
    const QString message = update::closingMessage(m_outcome, m_host, m_programFolder);
    // An empty message means there is nothing to tell; otherwise the user sees it before the
    // dialog closes.
    if (!message.isEmpty())
        Prompter::current().message(message);
    // Calls the base directly and with Accepted for every outcome; callers tell success from
    // failure through `outcome()`.
    QDialog::done(QDialog::Accepted);
}

void UpdateWindows::done(int result) {
    // Catches Escape, the close button and any other route to closing while the worker is still
    // sending results.
    if (m_job.isRunning())
        return;
    QDialog::done(result);
}
