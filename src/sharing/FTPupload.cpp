/*
 * Runs the sharing dialog: half a second after it is built it reads the list's lock on a worker,
 * then the uploader's published list, then the download counts of the rows in sight. Scrolling
 * restarts a short timer that counts the newly visible rows. Sharing and withdrawing run as one
 * job at a time through runJob; every worker sends Events that apply shows in order. Each reading
 * has its own shared cancel flag, which a newer reading or closing sets; done and the destructor
 * stop the readings and wait for the job.
 */
#include "sharing/FTPupload.h"

#include "controls/CReportCtrl.h"
#include "controls/SButton.h"
#include "controls/ScreenPlacement.h"
#include "editor/RezeptEingabe.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "sharing/DownloadCounts.h"
#include "sharing/ListLock.h"
#include "sharing/SafeName.h"
#include "sharing/SharedPreview.h"
#include "sharing/StatusList.h"
#include "users/AnsiLines.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

namespace {
// First line: the index of the chosen name; the lines after it: the names (see fillNames and
// storeNames).
const QString kNamesFile = QStringLiteral("FTPUser.ini");

// Returns the same pointer, so creating and naming a widget fit in one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The wait's second in slices, so that closing the dialog ends it at once.
bool sleepSecond(const std::atomic<bool>& cancel) {
    // True only when the whole second passed; a cancel set after seven slices ends the wait after
    // about 350 ms with false.
    for (int slice = 0; slice < 20 && !cancel.load(); ++slice)
        QThread::msleep(50);
    return !cancel.load();
}
} // namespace

FTPupload::FTPupload(Setup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup)), m_waitSecond(sleepSecond) {
    buildControls();
    fillNames();
    // Makes the uploader and its id label match the shown name, cleaned by safeName, before any
    // transfer starts.
    nameEdited(m_names->currentText());
    m_statusText = statuslist::kStartText;
    m_status->setText(QString(m_statusText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // Any lock result but kNoConnection goes on to read the published list.
    connect(&m_lock, &QFutureWatcher<QString>::finished, this, [this] {
        if (m_lock.result() == listlock::kNoConnection) {
            Prompter::current().message(QStringLiteral(
                "Keine verbindung mit dem Internet oder dem Sever\r\nDrum kannst du jetzt nix Teilen"));
            reject();
            return;
        }
        refreshPublished();
    });
    connect(&m_refresh, &QFutureWatcher<std::optional<sharing::Published>>::finished, this, [this] {
        // A closing dialog, a cancelled reading or one without a result leaves the rows as they
        // are.
        if (m_closing || m_refresh.isCanceled() || m_refresh.future().resultCount() == 0)
            return;
        if (const std::optional<sharing::Published> published = m_refresh.result()) {
            // Updates stay off while the rows go in, so the table is redrawn once.
            m_published->setUpdatesEnabled(false);
            for (const QString& recipe : published->recipes)
                m_published->addRow({recipe, QString()});
            m_published->setUpdatesEnabled(true);
            if (!published->notice.isEmpty())
                addStatus(published->notice);
        }
        // Called even when no list came back, so the count reading still reports its status and
        // range.
        readCounts(true);
    });
    // Both the job and the count reading feed their Events through apply in the order the worker
    // added them.
    for (QFutureWatcher<Event>* watcher : {&m_job, &m_counts})
        connect(watcher, &QFutureWatcher<Event>::resultsReadyAt, this, [this, watcher](int begin, int end) {
            for (int i = begin; i < end; ++i)
                apply(watcher->resultAt(i));
        });
    connect(&m_job, &QFutureWatcher<Event>::finished, this, &FTPupload::jobFinished);
    connect(&m_counts, &QFutureWatcher<Event>::finished, this, [this] {
        // A reading replaced by a newer one or stopped by closing emits nothing.
        if (!m_countsCancel->load())
            Q_EMIT countsShown();
    });
    // Counts follow what comes into sight, once the scrolling rests.
    m_scrolled = new QTimer(this);
    // Each scroll movement restarts the timer, so the counts are read 150 ms after the last one.
    m_scrolled->setSingleShot(true);
    m_scrolled->setInterval(150);
    connect(m_scrolled, &QTimer::timeout, this, [this] { readCounts(false); });
    connect(m_published->verticalScrollBar(), &QScrollBar::valueChanged, m_scrolled,
            qOverload<>(&QTimer::start));

    // start runs from the event loop 500 ms after construction, so the lock is read only once the
    // dialog is running.
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(500);
    connect(m_startTimer, &QTimer::timeout, this, &FTPupload::start);
    m_startTimer->start();
}

FTPupload::~FTPupload() {
    // The job was waited for when the dialog closed; a dialog that never ran still has to.
    stopReading();
    // Every worker is waited for before its watcher goes with the dialog.
    m_job.waitForFinished();
    m_counts.waitForFinished();
    m_refresh.waitForFinished();
}

void FTPupload::stopReading() {
    // From here on refreshPublished and readCounts return at once; the reading flags stay null
    // until a reading has started.
    m_closing = true;
    m_jobCancel->store(true);
    if (m_countsCancel)
        m_countsCancel->store(true);
    if (m_refreshCancel)
        m_refreshCancel->store(true);
}

void FTPupload::buildControls() {
    setWindowTitle(QStringLiteral("Teile mit anderen"));
    m_status = named(new QLabel(QStringLiteral("Statisch"), this), "status");
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignored size policy lets long status text wrap instead of widening the dialog.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_progress = named(new QProgressBar(this), "progress");
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_uploaderId = named(new QLabel(QStringLiteral("Statisch"), this), "uploaderId");
    m_uploaderId->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_names = named(new QComboBox(this), "names");
    m_names->setEditable(true);
    // Typed names are never inserted by the box itself; only addName puts them in, which keeps the
    // sorted order.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    m_names->setCompleter(nullptr);
    m_names->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_names->setMinimumContentsLength(12);
    m_published = named(new CReportCtrl(this), "published");
    m_published->setCheckBoxes(true);
    m_published->setHeaderSorting(false);
    m_published->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_published->setShowGrid(true);
    m_published->addColumn(QStringLiteral("Rezept"), Qt::AlignLeft, 250);
    m_published->addColumn(QStringLiteral("Downloads"), Qt::AlignLeft, 50);
    // The name takes the room; the count column is as wide as its header, which stays readable.
    m_published->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_published->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_countProgress = named(new QProgressBar(this), "countProgress");
    m_countProgress->setOrientation(Qt::Vertical);
    m_countProgress->setTextVisible(false);
    m_countProgress->setRange(0, 1);
    m_countProgress->setValue(0);
    m_withdraw = named(new SButton(QStringLiteral("Lösche Markierte"), this), "withdraw");
    m_withdraw->setControlId(kWithdraw);
    m_withdraw->setFaceColour(QColor(255, 64, 64));
    m_withdraw->setAutoDefault(false);
    m_share = named(new QPushButton(QStringLiteral("Teilen"), this), "share");
    m_share->setDefault(true);
    m_cancel = named(new QPushButton(QStringLiteral("Abbrechen"), this), "cancel");
    m_cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    // The status spans rows 0 to 3 on the left; the names, the id, the list with its count bar and
    // the withdraw button stand on the right; the progress bar and the buttons run across the
    // bottom.
    grid->addWidget(m_status, 0, 0, 4, 1);
    grid->addWidget(m_names, 0, 1, 1, 2);
    grid->addWidget(m_uploaderId, 1, 1, 1, 2);
    grid->addWidget(m_published, 2, 1);
    grid->addWidget(m_countProgress, 2, 2);
    grid->addWidget(m_withdraw, 3, 1, 1, 2);
    grid->addWidget(m_progress, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_share);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 5, 0, 1, 3);
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 4);
    grid->setRowStretch(2, 1);

    placeOnScreen();

    connect(m_names->lineEdit(), &QLineEdit::textEdited, this, &FTPupload::nameEdited);
    connect(m_names, &QComboBox::activated, this, &FTPupload::nameChosen);
    connect(m_share, &QPushButton::clicked, this, &FTPupload::publish);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_withdraw, &QPushButton::clicked, this, &FTPupload::withdrawTicked);
}

void FTPupload::placeOnScreen() {
    // 490 by 176 dialog units in the dialog's font where the screen has room for them.
    screenplacement::placeInDialogUnits(this, QSize(490, 176));
}

// Dialog units depend on the font, so a new font places the dialog again.
void FTPupload::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        placeOnScreen();
}

int FTPupload::addName(const QString& name) {
    // Sorted as the list shows it: without regard to case, equal names after each other.
    int index = 0;
    // Example: items "anna", "Bert" and a new "Anna": "anna" compares equal, so it is passed,
    // "Bert" is greater, so "Anna" goes in at 1.
    while (index < m_names->count() && m_names->itemText(index).compare(name, Qt::CaseInsensitive) <= 0)
        ++index;
    m_names->insertItem(index, name);
    return index;
}

void FTPupload::fillNames() {
    const QString userName = sharing::safeName(m_setup.user);
    const ansilines::Lines file = ansilines::read(paths::join(m_setup.programFolder, kNamesFile));
    // Without a usable file only the user's name is listed, and it is chosen.
    if (!file.opened || file.lines.isEmpty()) {
        m_names->setCurrentIndex(addName(userName));
        return;
    }
    for (const QString& name : file.lines.mid(1))
        if (!name.isEmpty())
            addName(name);
    const int index = numbers::readWhole(file.lines.first());
    // An index outside the list chooses no item.
    m_names->setCurrentIndex(index >= 0 && index < m_names->count() ? index : -1);
    // The user's own name is added when no item equals it exactly.
    if (m_names->findText(userName, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        addName(userName);
}

void FTPupload::storeNames() {
    QStringList lines;
    int index = -1;
    for (int i = 0; i < m_names->count(); ++i) {
        lines.append(m_names->itemText(i));
        // The index written is that of the last item equal to the uploader, or -1 when none is.
        if (m_names->itemText(i) == m_uploader)
            index = i;
    }
    lines.prepend(QString::number(index));
    atomicfile::write(paths::join(m_setup.programFolder, kNamesFile), ansilines::bytes(lines));
}

int FTPupload::uploaderItem() const {
    return m_names->findText(m_uploader, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void FTPupload::setUploader(const QString& name) {
    m_uploader = name;
    // The label shows the same id that session() hands to the transfers.
    m_uploaderId->setText(m_uploader + m_setup.installationCode);
}

void FTPupload::nameEdited(const QString& text) {
    setUploader(sharing::safeName(text));
    // When safeName changed the typed text, the box shows the cleaned name with the cursor at its
    // end and nothing selected.
    if (m_names->lineEdit()->text() != m_uploader) {
        m_names->lineEdit()->setText(m_uploader);
        m_names->lineEdit()->end(false);
    }
}

void FTPupload::nameChosen(int index) {
    setUploader(m_names->itemText(index));
    // Choosing a name lists that uploader's recipes at once.
    refreshPublished();
}

sharing::Session FTPupload::session() const {
    return {m_setup.endpoints, m_uploader, m_uploader + m_setup.installationCode, m_setup.programFolder};
}

bool FTPupload::uploaderUsable() {
    if (sharing::isUploaderSegment(m_uploader))
        return true;
    // The name is shown through paths::printable in the message.
    Prompter::current().message(sharing::kNotOneSegment.arg(paths::printable(m_uploader)));
    return false;
}

void FTPupload::addStatus(const QString& line) {
    m_statusText = statuslist::withLine(m_statusText, line);
    m_status->setText(QString(m_statusText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void FTPupload::start() {
    m_lock.setFuture(
        QtConcurrent::run([endpoints = m_setup.endpoints] { return sharing::readListLock(endpoints); }));
}

void FTPupload::refreshPublished() {
    if (m_closing)
        return;
    // The list's local copy is the job's while it runs.
    if (m_job.isRunning()) {
        // jobFinished refreshes once the job is done.
        m_refreshAfterJob = true;
        return;
    }
    // Counts of the old rows must not land in the new ones, nor an older list replace the new.
    if (m_countsCancel)
        m_countsCancel->store(true);
    if (m_refreshCancel)
        m_refreshCancel->store(true);
    // Rows and counted marks are cleared together, so the rows of the new list are counted afresh.
    m_published->deleteAllRows();
    m_counted.clear();
    // If the temporary folder cannot be made the list stays empty and no reading starts.
    if (!QDir().mkpath(sharing::temporaryFolder(m_setup.programFolder))) {
        Prompter::current().message(sharing::kNoTemporaryFolder);
        return;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_refreshCancel = cancel;
    // The previous reading owns the list's local copy until it has stopped.
    m_refresh.waitForFinished();
    m_refresh.setFuture(
        QtConcurrent::run([s = session(), cancel] { return sharing::readPublished(s, cancel.get()); }));
}

QList<sharing::CountRow> FTPupload::rowsInSight() const {
    const int rows = m_published->rowCount();
    if (rows == 0)
        return {};
    // rowAt gives -1 above the first row, so the top is at least row 0.
    const int first = qMax(0, m_published->rowAt(0));
    int last = m_published->rowAt(m_published->viewport()->height() - 1);
    // Below the last row, or nothing laid out yet: a screenful at most.
    if (last < 0)
        last = qMin(rows - 1, first + kCountsInSight);
    QList<sharing::CountRow> sight;
    for (int row = first; row <= last; ++row)
        if (!m_counted.contains(row))
            sight.append({row, m_published->itemText(row, 0)});
    return sight;
}

void FTPupload::readCounts(bool afterRefresh) {
    if (m_closing)
        return;
    const QList<sharing::CountRow> rows = rowsInSight();
    // After a refresh the reading runs even with no rows, so its status and range are still shown.
    if (!afterRefresh && rows.isEmpty())
        return;
    // A reading still running stops; its reports are not shown any more.
    if (m_countsCancel)
        m_countsCancel->store(true);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_countsCancel = cancel;
    const sharing::Session s = session();
    // The callbacks hold the promise by reference; readDownloadCounts calls them only while this
    // function runs.
    m_counts.setFuture(QtConcurrent::run([s, rows, cancel, afterRefresh](QPromise<Event>& promise) {
        sharing::CountReport report;
        // Rows that scroll into sight are counted quietly: scrolling must not push out the status.
        report.status = [&](const QString& line) {
            if (afterRefresh)
                promise.addResult(Event{Event::Status, line});
        };
        report.range = [&](int last) { promise.addResult(Event{Event::CountRange, {}, last}); };
        report.count = [&](int row, int count) { promise.addResult(Event{Event::Count, {}, row, count}); };
        sharing::readDownloadCounts(s.endpoints.site, s.uploaderId, rows, report, cancel.get());
    }));
}

void FTPupload::apply(const Event& event) {
    switch (event.kind) {
    case Event::Status:
        addStatus(event.text);
        break;
    case Event::Progress:
        m_progress->setValue(event.first);
        break;
    case Event::CountRange:
        // One step per recipe read, so that the bar is full when all are read (also for one).
        m_countProgress->setRange(0, qMax(1, event.first + 1));
        m_countProgress->setValue(0);
        break;
    case Event::Count:
        // A count may arrive for a row that a refresh has since removed; it is dropped.
        if (event.first < m_published->rowCount()) {
            m_published->setItemText(event.first, 1, QString::number(event.second));
            // Marked as counted so that rowsInSight skips the row later.
            m_counted.insert(event.first);
            m_countProgress->setValue(m_countProgress->value() + 1);
        }
        break;
    }
}

void FTPupload::runJob(std::function<void(const sharing::Report&)> job, bool refreshAfter) {
    // Both buttons stay off until jobFinished, so one job runs at a time.
    m_share->setEnabled(false);
    m_withdraw->setEnabled(false);
    m_refreshAfterJob = refreshAfter;
    // The flag is shared by all jobs and set by closing, so it is cleared before each new one.
    m_jobCancel->store(false);
    m_job.setFuture(QtConcurrent::run(
        [job = std::move(job), cancel = m_jobCancel, wait = m_waitSecond](QPromise<Event>& promise) {
            sharing::Report report;
            report.status = [&](const QString& line) { promise.addResult(Event{Event::Status, line}); };
            report.progress = [&](int value) { promise.addResult(Event{Event::Progress, {}, value}); };
            report.waitSecond = [&] { return wait(*cancel); };
            report.cancel = cancel.get();
            job(report);
        }));
}

void FTPupload::jobFinished() {
    m_share->setEnabled(true);
    m_withdraw->setEnabled(true);
    // A refresh is due after sharing, or when one was asked for while the job ran.
    if (!m_refreshAfterJob)
        return;
    m_refreshAfterJob = false;
    // The uploader's item is chosen again before the list is read.
    const int index = uploaderItem();
    if (index >= 0)
        m_names->setCurrentIndex(index);
    refreshPublished();
}

void FTPupload::publish() {
    if (m_job.isRunning() || !uploaderUsable())
        return;
    // A new uploader name is added to the list and stored with it before the upload.
    if (uploaderItem() < 0)
        addName(m_uploader);
    m_names->setEditText(m_uploader);
    storeNames();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    const sharing::Session s = session();
    sharing::ShareRequest request;
    // Without a reader the page is made from an empty recipe.
    request.recipe = m_setup.readRecipe ? m_setup.readRecipe() : sharing::SharedRecipe();
    request.picturePath = m_setup.picturePath;
    request.links = {s.endpoints.site, s.endpoints.buttonPicture, s.uploader, s.uploaderId};
    request.programFolder = m_setup.programFolder;
    const std::optional<sharing::SharedFiles> files =
        sharing::prepareSharedFiles(request, sharing::writePreview);
    if (!files) {
        // When the files cannot be prepared the dialog closes at once.
        reject();
        return;
    }
    addStatus(QStringLiteral("HTML erfolgreich erstellt"));
    m_progress->setValue(10);
    runJob(
        [s, files = *files](const sharing::Report& report) {
            sharing::uploadFiles(s, files, report);
            // The recipe goes into the list only when its files were not cancelled.
            if (!report.cancel->load())
                sharing::addToList(s, files.name, report);
        },
        true);
}

void FTPupload::withdrawTicked() {
    if (m_job.isRunning() || !uploaderUsable())
        return;
    QStringList recipes;
    QString names;
    for (int row = 0; row < m_published->rowCount(); ++row)
        if (m_published->isRowChecked(row)) {
            recipes.append(m_published->itemText(row, 0));
            names += recipes.last() + QStringLiteral("\r\n");
        }
    // The question lists each ticked recipe on its own line.
    if (!Prompter::current().question(QStringLiteral("Willst du wirklich \r\n\r\n") + names +
                                          QStringLiteral("\r\nlöschen?"),
                                      QStringLiteral("Löschen")))
        return;
    // No refresh after withdrawing: the rows stay as they are until the next refresh.
    runJob([s = session(), recipes](const sharing::Report& report) { sharing::withdraw(s, recipes, report); },
           false);
}

void FTPupload::done(int result) {
    // Transfers stop; a list taken from the server is put back before the dialog goes. The
    // readings only read: they end on their own, at once, and show nothing more.
    stopReading();
    // Only the job is waited for; the readings were told to stop and are not awaited here.
    m_job.waitForFinished();
    QDialog::done(result);
}

sharing::SharedRecipe FTPupload::recipeOf(const RezeptEingabe& editor) {
    // Fields in the order name, weighing, ingredients, tolerance, notes.
    return {editor.nameBox()->currentText(), editor.weighingBox()->toPlainText(),
            editor.ingredientBox()->toPlainText(), editor.toleranceEdit()->text(),
            editor.notesBox()->toPlainText()};
}

int FTPupload::open(RezeptEingabe& editor, const QString& picturePath, std::shared_ptr<SSaveIni> prefs) {
    const QString folder = paths::programFolder();
    const std::optional<sharing::Endpoints> endpoints = sharing::readEndpoints(folder);
    // Without endpoints no dialog is built and Rejected comes back.
    if (!endpoints) {
        Prompter::current().message(sharing::kNotSetUp);
        return QDialog::Rejected;
    }
    if (!prefs) {
        // Without given preferences they are loaded from their file for the installation code.
        prefs = std::make_shared<SSaveIni>(prefs::kFileName);
        prefs->load();
    }
    Setup setup{*endpoints,  sharing::installationCode(*prefs),     folder, editor.user(),
                picturePath, [&editor] { return recipeOf(editor); }};
    FTPupload dialog(std::move(setup), &editor);
    // The dialog takes the editor's font, which changeEvent answers by placing it again.
    dialog.setFont(editor.font());
    return dialog.exec();
}
