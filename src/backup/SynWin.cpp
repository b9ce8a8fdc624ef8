/*
 * Shows one synchronisation run between a workspace and its backup place in a modal dialog. The
 * constructor builds the list, progress bar, status line and OK button and arms a single-shot
 * timer, which exec starts. When it fires, startRun creates a SyncEngine whose listener callbacks
 * add rows, change icons and move the progress bar, while the run stays on the UI thread. Close
 * requests during the run are only noted in m_closeRequested and honoured when it ends; afterwards
 * OK is enabled and the window is brought to the front.
 */
#include "backup/SynWin.h"

#include "controls/ScreenPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSvgRenderer>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <numeric>

// Outside any namespace, as the resource initialiser requires.
static void initSyncResources() { Q_INIT_RESOURCE(sync); }

namespace {
enum Column { kRecipe, kTime, kStatus, kOriginal, kBackup };
} // namespace

namespace {
// Draws resource ":/sync/<index>.svg" into a transparent 32×32 pixmap, matching the list's icon
// size; a resource that cannot be opened gives an empty icon.
QIcon renderRowIcon(int index) {
    initSyncResources();
    QFile file(QStringLiteral(":/sync/%1.svg").arg(index));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSvgRenderer renderer(file.readAll());
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return QIcon(pixmap);
}
} // namespace

QIcon SynWin::rowIcon(SyncIcon icon) {
    // Rendered once: a run can add thousands of rows.
    static const QIcon icons[] = {renderRowIcon(0), renderRowIcon(1), renderRowIcon(2), renderRowIcon(3)};
    // The enum value indexes the table directly, so SyncIcon values have to stay within 0 to 3.
    return icons[static_cast<int>(icon)];
}

SynWin::SynWin(QString computerSide, QString backupBase, QWidget* parent)
    : QDialog(parent), m_computerSide(std::move(computerSide)), m_backupBase(std::move(backupBase)) {
    setWindowTitle(m_computerSide + QStringLiteral(" zu ") + m_backupBase + syncrules::kRecipeRoot);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(32, 32));
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Rezept"), QStringLiteral("Zeit"), QStringLiteral("Status"),
                             QStringLiteral("Pfad-Orginal"), QStringLiteral("Pfad-Backup")});
    // These widths also feed fitToScreen, so the window's width follows them.
    const int widths[] = {300, 200, 400, 400, 400};
    for (int column = 0; column < 5; ++column)
        m_list->setColumnWidth(column, widths[column]);
    m_list->headerItem()->setTextAlignment(kRecipe, Qt::AlignCenter);
    m_list->headerItem()->setTextAlignment(kTime, Qt::AlignCenter);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_status = new QLabel(QStringLiteral("Statisch"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    fitToScreen(widths);

    m_ok->setEnabled(false);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &SynWin::startRun);
}

void SynWin::fitToScreen(std::span<const int> columnWidths) {
    // Most of the available area, no wider than the columns need; the list scrolls beyond that.
    const QSize area = screenplacement::available(this);
    const int margins = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 40;
    // E.g. the widths sum to 1700; with a left margin of 11 the total is 1700 + 62 = 1762, which
    // on a 1920-pixel-wide area is capped at 1536. The height is always four fifths of the area's.
    const int columns = std::accumulate(columnWidths.begin(), columnWidths.end(), margins);
    screenplacement::place(this, QSize(qMin(columns, area.width() * 4 / 5), area.height() * 4 / 5));
}

int SynWin::exec() {
    // Without a backup place the dialog is never shown and counts as accepted.
    if (m_backupBase.isEmpty())
        return QDialog::Accepted;
    m_timer->start();
    return QDialog::exec();
}

void SynWin::startRun() {
    // m_engine stays set after the run, so a second timeout does nothing.
    if (m_engine)
        return; // one run per window
    m_timer->stop();
    m_running = true;
    SyncListener listener;
    listener.status = [this](const QString& text) { m_status->setText(text); };
    listener.progressRange = [this](int minimum, int maximum) {
        // qMax keeps the maximum from falling below the minimum, e.g. (0, -1) becomes (0, 0).
        m_progress->setRange(minimum, qMax(minimum, maximum));
    };
    listener.progress = [this](int position) { m_progress->setValue(position); };
    listener.rowAdded = [this](int row) { showRow(row); };
    listener.rowChanged = [this](int row) {
        // rowChanged reads m_engine, which is assigned before run() is called, so the callbacks
        // find it set.
        m_list->topLevelItem(row)->setIcon(kRecipe,
                                           rowIcon(m_engine->rows()[static_cast<std::size_t>(row)].icon));
    };
    // The run stays on this thread; the window keeps repainting between files.
    listener.pause = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    m_engine = std::make_unique<SyncEngine>(m_computerSide, m_backupBase, std::move(listener));
    // run() returns only when the whole run is over; meanwhile the pause callback processes every
    // event but user input.
    m_result = m_engine->run();
    m_running = false;
    m_ok->setEnabled(true);
    comeToFront();
    // A close asked for during the run, through Esc or the title bar, now closes the window as
    // accepted.
    if (m_closeRequested)
        accept();
}

void SynWin::showRow(int row) {
    const SyncRow& data = m_engine->rows()[static_cast<std::size_t>(row)];
    auto* item = new QTreeWidgetItem(
        m_list, {data.recipe, data.time, data.status, data.originalPath, data.backupPath});
    item->setIcon(kRecipe, rowIcon(data.icon));
    item->setTextAlignment(kRecipe, Qt::AlignCenter);
    item->setTextAlignment(kTime, Qt::AlignCenter);
    // Each new row is scrolled into view, so the list follows the run.
    m_list->scrollToItem(item);
}

void SynWin::comeToFront() {
    raise();
    activateWindow();
    m_ok->setFocus();
    // Events are processed once so that the activation has taken effect before isActiveWindow is
    // asked.
    QCoreApplication::processEvents();
    // A window that cannot take the foreground (the user works elsewhere) closes by itself.
    if (!isActiveWindow())
        accept();
}

void SynWin::reject() {
    // During a run the request is only noted; startRun accepts the window when the run ends.
    if (m_running) {
        m_closeRequested = true;
        return;
    }
    QDialog::reject();
}

void SynWin::closeEvent(QCloseEvent* event) {
    if (m_running) {
        m_closeRequested = true;
        // Ignoring the event keeps the window open until the run ends.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void synchroniseWithBackup(QWidget* parent, const QString& computerSide, const QString& backupBase) {
    // The window lives on the stack and exec blocks until it closes, so the caller goes on only
    // after the run.
    SynWin window(computerSide, backupBase, parent);
    window.exec();
}
