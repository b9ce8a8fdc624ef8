#include "app/CMehloraDlg.h"

#include "app/MessageArea.h"
#include "controls/CSplashScreenEx.h"
#include "controls/FigureFit.h"
#include "controls/IconSet.h"
#include "controls/SStatusPic.h"
#include "controls/ScreenPlacement.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "update/Version.h"
#include "view/PictureView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStringListModel>
#include <QTableWidget>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// Dialog 102 in dialog units.
constexpr QSize kDesignUnits(695, 488);
const QColor kStartLamp(0, 76, 153);
constexpr int kNotesIconSize = 64;
// The smallest window at which every control is still usable.
constexpr QSize kMinimumSize(640, 480);

// The bold Arial of the full-screen mode and of the size rule, growing with the window's height.
QFont largeFont(int offset, int windowHeight) {
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::DemiBold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setPixelSize(qMax(1, offset + windowHeight / 80 + 14));
    return font;
}
} // namespace

CMehloraDlg::CMehloraDlg(MainWindowHooks hooks, TimerPeriods periods, QWidget* parent)
    : QDialog(parent), m_hooks(std::move(hooks)), m_periods(periods) {
    // A caption bar and sizing border, no system menu and so no close box; no caption text of its own.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    // The workspace list is needed first; the pictures of the first seconds follow on the other core.
    prepareCatalogue();
    IconSet::initResources();
    createControls();
    createTimers();
    qApp->installEventFilter(this);
}

CMehloraDlg::~CMehloraDlg() {
    qApp->removeEventFilter(this);
    m_icons.waitForFinished();
    m_splashArt.waitForFinished();
    m_preparedCatalogue.waitForFinished();
}

void CMehloraDlg::createControls() {
    // Dialog units convert with the dialog font's average character width ÷ 4 and height ÷ 8.
    const QFontMetrics metrics(QFont(QStringLiteral("MS Shell Dlg 2"), 8));
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;
    m_designSize = QSize(int(kDesignUnits.width() * unitX), int(kDesignUnits.height() * unitY));

    auto place = [this](QWidget* widget, int x, int y, int w, int h) {
        m_layout.insert(widget, QRect(x, y, w, h));
    };

    m_chooser = new QComboBox(this);
    m_chooser->setEditable(true);
    m_chooser->setInsertPolicy(QComboBox::NoInsert);
    m_chooser->setCompleter(nullptr); // typing filters; it never completes on its own
    // A plain string model: thousands of names fill in a blink.
    m_chooserNames = new QStringListModel(m_chooser);
    m_chooser->setModel(m_chooserNames);
    m_chooser->setMaxVisibleItems(20);
    // Placed by the layout table: never measure thousands of names for a size hint.
    m_chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_chooser->setMinimumContentsLength(20);
    if (auto* list = qobject_cast<QListView*>(m_chooser->view()))
        list->setUniformItemSizes(true); // one measured row serves thousands of names
    place(m_chooser, 6, 0, 684, 14);
    m_picture = new PictureView(this);
    place(m_picture, 6, 18, 180, 113);
    m_workspaceChooser = new QComboBox(this);
    place(m_workspaceChooser, 7, 168, 197, 14);
    m_notes = new QLabel(QStringLiteral("Notizen"), this);
    m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setWordWrap(true);
    place(m_notes, 6, 185, 198, 283);
    m_weighingList = new QTableWidget(this);
    place(m_weighingList, 219, 22, 228, 396);
    m_ingredientList = new QTableWidget(this);
    place(m_ingredientList, 450, 24, 240, 396);
    m_status = new QLabel(this);
    place(m_status, 226, 420, 379, 19);
    m_amountLabel = new QLabel(QStringLiteral("Menge\n in KG"), this);
    // Label and total a little larger than the dialog template, so the window font fits.
    place(m_amountLabel, 269, 440, 60, 30);
    m_total = new QLabel(this);
    place(m_total, 333, 444, 46, 18);
    m_amount = new QLineEdit(this);
    place(m_amount, 381, 444, 87, 18);
    m_pieceEditor = new QLineEdit(m_weighingList->viewport());
    m_pieceEditor->hide();
    m_info = new QLabel(this);
    m_info->setWordWrap(true);
    m_info->setTextFormat(Qt::PlainText);
    m_status->setTextFormat(Qt::PlainText);
    place(m_info, 475, 444, 118, 24);
    m_notesIcon = new QLabel(this);
    m_notesIcon->hide();
    place(m_notesIcon, 588, 449, 20, 20);
    m_lamp = new SStatusPic(this);
    place(m_lamp, 625, 426, 62, 53);

    for (QTableWidget* list : {m_weighingList, m_ingredientList}) {
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->verticalHeader()->hide();
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setTabKeyNavigation(false);
    }
    m_chooser->lineEdit()->installEventFilter(this);
    m_chooser->installEventFilter(this);

    connect(m_chooser->lineEdit(), &QLineEdit::textEdited, this, &CMehloraDlg::chooserTextEdited);
    connect(m_chooser, &QComboBox::activated, this, [this](int index) {
        if (!m_filling)
            showRecipe(m_chooser->itemText(index));
    });
    connect(m_workspaceChooser, &QComboBox::activated, this, &CMehloraDlg::workspaceChosen);
    connect(m_amount, &QLineEdit::textChanged, this, &CMehloraDlg::amountChanged);
    connect(m_pieceEditor, &QLineEdit::textChanged, this, &CMehloraDlg::piecesChanged);
    connect(m_weighingList, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_editing = false;
        startPieceEdit(row, true);
    });
    m_pieceEditor->installEventFilter(this);
    m_amount->installEventFilter(this);
    m_weighingList->viewport()->installEventFilter(this);

    setMinimumSize(kMinimumSize);
    // The designed size, or three quarters of a large screen, so that the figures grow with it.
    screenplacement::place(this, m_designSize.expandedTo(screenplacement::available(this) * 3 / 4));
    placeControls();
}

void CMehloraDlg::placeControls() {
    // Positions follow the window's size, so the full-screen window uses the whole screen.
    const double sx = double(width()) / kDesignUnits.width();
    const double sy = double(height()) / kDesignUnits.height();
    QHash<QWidget*, QRect> placed;
    for (auto it = m_layout.cbegin(); it != m_layout.cend(); ++it) {
        const QRect& r = it.value();
        placed.insert(it.key(), QRect(int(r.x() * sx), int(r.y() * sy), qMax(1, int(r.width() * sx)),
                                      qMax(1, int(r.height() * sy))));
    }
    // A combo box gets the height its font needs (descenders included); what lies under it starts
    // below it.
    for (QComboBox* combo : {m_chooser, m_workspaceChooser}) {
        QRect& box = placed[combo];
        const int needed = combo->sizeHint().height();
        if (box.height() >= needed)
            continue;
        box.setHeight(needed);
        for (auto it = placed.begin(); it != placed.end(); ++it) {
            QRect& r = it.value();
            const bool under = it.key() != combo && r.top() >= m_layout.value(combo).top() * sy &&
                               r.top() <= box.bottom() + 2 && r.left() < box.right() &&
                               r.right() > box.left();
            if (under)
                r.setTop(qMin(r.bottom(), box.bottom() + 3));
        }
    }
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        it.key()->setGeometry(it.value());
    fitFigures();
    showNotesArea();
    if (m_editing)
        startPieceEdit(m_editRow, false);
}

void CMehloraDlg::initialise() {
    m_splashTimer->start(m_periods.splash);
    if (!m_volumeTimer->isActive())
        m_volumeTimer->start(m_periods.volumes);
    m_lamp->setLampColour(kStartLamp);
    m_programFolder = paths::programFolder();
    m_versionText = update::runningVersionText();
    if (m_hooks.registerFileAssociation)
        m_hooks.registerFileAssociation();
    m_notesIcon->setScaledContents(true);
    showNotesIcon();
    if (m_hooks.offerUpdate && m_hooks.offerUpdate(m_programFolder)) {
        end(QDialog::Accepted);
        return;
    }

    clearShownRecipe();
    m_prefs = std::make_shared<SSaveIni>(prefs::kFileName);
    users::Preferences values = preferences();
    users::loadPreferences(*m_prefs, m_programFolder, values, [this] {
        return m_hooks.firstStartGuide ? m_hooks.firstStartGuide(this, m_font) : true;
    });
    for (const QString& line : values.messageLines)
        appendMessageLine(line);
    loadColumnChoice();
    // The workspace chosen in the window stays current, unless the settings stored another one.
    if (values.workspace != m_storedWorkspace)
        m_chosenWorkspace.clear();
    m_storedWorkspace = values.workspace;
    m_workspace = m_chosenWorkspace.isEmpty() ? values.workspace : m_chosenWorkspace;
    m_fontOffset = values.fontSize;
    m_fullScreen = values.fullScreen;
    m_autoStart = values.autoStart;
    m_serverStart = values.serverStart;
    m_serverPort = values.serverPort;

    startOrStopSensorServer();
    showWorkspaceInfo();
    buildCatalogue();
    m_splashWanted = true;
    showSplash();
    setupDisplayMode();
    showStartLogo();
}

void CMehloraDlg::showStartLogo() {
    // The logo swings in the start lamp once the worker has drawn it; the window does not wait.
    if (!m_icons.isValid()) {
        m_icons = QtConcurrent::run([] {
            for (int slot : {IconSet::kLogo, IconSet::kGlassBezel})
                IconSet::image(slot);
        });
        connect(&m_iconsWatcher, &QFutureWatcher<void>::finished, this, &CMehloraDlg::showStartLogo);
        m_iconsWatcher.setFuture(m_icons);
    }
    if (!m_icons.isFinished())
        return;
    // Only while nothing else has used the lamp since the start.
    if (m_lamp->lampColour() != kStartLamp || m_lamp->mode() != SStatusPic::DiscOnly)
        return;
    m_lamp->setIconSlot(IconSet::kLogo);
    m_lamp->startLampAnimation();
}

void CMehloraDlg::showNotesIcon() {
    if (!m_hooks.notesExist)
        return;
    const bool exist = m_hooks.notesExist();
    // The envelope is drawn when it is first shown.
    if (exist && m_notesIcon->pixmap().isNull())
        m_notesIcon->setPixmap(IconSet::pixmap(IconSet::kEnvelope, kNotesIconSize));
    m_notesIcon->setVisible(exist);
}

void CMehloraDlg::showWorkspaceInfo() {
    m_info->setText(QStringLiteral("Mehlora ") + m_workspace + QStringLiteral("    ....") + m_versionText +
                    u' ' + m_serverAddress);
    if (m_controlsReady)
        figurefit::fitText(m_info, font());
}

void CMehloraDlg::showSplash() {
    if (!m_splash) {
        // The splash picture is drawn once the workspace is read, so that it never holds up the list.
        if (!m_splashArt.isValid())
            m_splashArt = QtConcurrent::run([] {
                SplashArt art;
                art.picture = CSplashScreenEx::programImage();
                art.shape = CSplashScreenEx::shapeOf(art.picture, CSplashScreenEx::kTransparent);
                return art;
            });
        if (!m_splashArt.isFinished()) {
            // The window does not wait for the picture: the splash follows when it is drawn.
            if (!m_splashWatcher.future().isValid()) {
                connect(&m_splashWatcher, &QFutureWatcher<SplashArt>::finished, this, [this] {
                    if (m_splashWanted)
                        showSplash();
                });
                m_splashWatcher.setFuture(m_splashArt);
            }
            return;
        }
        m_splash = new CSplashScreenEx(this);
        const SplashArt art = m_splashArt.result();
        m_splash->create(this, QPixmap::fromImage(art.picture), art.shape,
                         CSplashScreenEx::Styles(CSplashScreenEx::CenterOnScreen | CSplashScreenEx::FadeIn |
                                                 CSplashScreenEx::FadeOut),
                         0);
    }
    m_splash->setTextColour(Qt::white);
    m_splash->setText(m_versionText.trimmed());
    m_splash->showSplash();
}

users::Preferences CMehloraDlg::preferences() const {
    return {m_workspace, m_fontOffset, m_fullScreen, m_autoStart, m_serverStart, m_serverPort, {}};
}

void CMehloraDlg::startOrStopSensorServer() {
    m_serverAddress.clear();
    if (m_serverStart && m_hooks.startSensorServer) {
        const QString address = m_hooks.startSensorServer(this, m_serverPort, m_prefs);
        m_relistenTimer->start(m_periods.relisten);
        m_dailyTimer->start(m_periods.daily);
        timerFired(kDailyTimer);
        // The address says where sensors reach the server: only while it listens.
        if (!m_hooks.sensorServerListening || m_hooks.sensorServerListening()) {
            QString port;
            m_prefs->getValue(prefs::kServerPort.section, prefs::kServerPort.key, port);
            m_serverAddress = u' ' + address + u':' + port;
        }
        const QString note = m_hooks.sensorServiceNote ? m_hooks.sensorServiceNote(m_serverPort) : QString();
        if (note.isEmpty()) {
            m_takeoverTimer->stop();
        } else {
            m_serverAddress = u' ' + note;
            m_takeoverTimer->start(m_periods.sensorTakeover);
        }
    } else if (!m_serverStart && m_hooks.sensorServerListening && m_hooks.sensorServerListening()) {
        if (m_hooks.stopSensorServer)
            m_hooks.stopSensorServer();
        m_relistenTimer->stop();
    }
    if (!m_serverStart)
        m_takeoverTimer->stop();
}

void CMehloraDlg::setupDisplayMode() {
    if (m_fullScreen) {
        m_font = largeFont(m_fontOffset, height());
        if (InstanceLock::acquireOrFindTaken()) {
            // A second start, or this window initialising again: leave the controls as they are.
            enterAction();
            return;
        }
        showMaximized();
        m_workspaceChooser->hide();
    } else {
        QFont font(QStringLiteral("MS Shell Dlg 2"));
        font.setWeight(QFont::Normal);
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(qMax(1, m_fontOffset + 18));
        m_font = font;
        showNormal();
        m_workspaceChooser->show();
        m_workspaceChooser->clear();
        if (m_hooks.workspaceNames)
            m_workspaceChooser->addItems(m_hooks.workspaceNames(this, m_programFolder));
        m_workspaceChooser->setCurrentIndex(m_workspaceChooser->findText(m_workspace, Qt::MatchExactly));
    }
    setWindowIcon(IconSet::programIcon());
    applyFont(m_font);

    m_weighingList->clear();
    m_weighingList->setRowCount(0);
    m_weighingList->setColumnCount(4);
    m_weighingList->setHorizontalHeaderLabels({QStringLiteral("Stück"), QStringLiteral("Artikel"),
                                               QStringLiteral("Menge"), QStringLiteral("Einwaage")});
    QPalette palette = m_weighingList->palette();
    palette.setColor(QPalette::Base, QColor(240, 240, 240));
    m_weighingList->setPalette(palette);
    m_ingredientList->clear();
    m_ingredientList->setRowCount(0);
    m_ingredientList->setColumnCount(2);
    m_ingredientList->setHorizontalHeaderLabels({QStringLiteral("Rohstoff"), QStringLiteral("Gewicht")});
    m_ingredientList->setShowGrid(true);
    showExtraColumns();
    m_controlsReady = true;
    placeControls();

    m_firmware = std::make_shared<SSaveIni>(m_programFolder + QStringLiteral("UpdateController.ini"));
    if (m_hooks.downloadFirmwareList) {
        if (m_hooks.downloadFirmwareList(m_firmware->path()))
            m_firmware->load();
        else // no list this time: every device hears "OK", from a sensor service too, which reads the file
            QFile::remove(m_firmware->path());
    }
    m_chooser->setFocus();
}

void CMehloraDlg::applyFont(const QFont& font) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_amountLabel, m_chooser, m_weighingList, m_ingredientList, m_notes,
                                         m_amount, m_pieceEditor, m_status, m_total})
        w->setFont(font);
}

void CMehloraDlg::fitFigures() {
    if (!m_controlsReady)
        return;
    figurefit::fitColumns(m_weighingList, 1, m_font, {{2, QStringLiteral("9999")}});
    figurefit::fitColumns(m_ingredientList, 0, m_font);
    for (int c = 0; c < m_weighingList->columnCount(); ++c)
        if (auto* header = m_weighingList->horizontalHeaderItem(c))
            header->setTextAlignment(Qt::AlignCenter);
    figurefit::fitText(m_amount, m_font);
    figurefit::fitText(m_total, m_font);
    figurefit::fitText(m_amountLabel, m_font);
    // The information line (workspace, version, server address) is read in full, too.
    figurefit::fitText(m_info, font());
}

void CMehloraDlg::applySizeRule() {
    if (!m_controlsReady)
        return;
    m_font = largeFont(m_fontOffset, height());
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_amountLabel, m_chooser, m_weighingList, m_ingredientList, m_notes,
                                         m_amount, m_pieceEditor, m_total})
        w->setFont(m_font);
    placeControls();
}

void CMehloraDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The size rule places the controls itself once they are ready.
    if (m_controlsReady)
        applySizeRule();
    else
        placeControls();
}

void CMehloraDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        activationChanged(isActiveWindow());
}

void CMehloraDlg::activationChanged(bool active) {
    if (active || !m_fullScreen)
        notesCalculator();
    if (!active && m_fullScreen)
        appendMessageLine(QStringLiteral("Fenster Hat Focus Verloren\r\nVerwende Alt + TAB\r\n"), true);
}

void CMehloraDlg::appendMessageLine(const QString& text, bool replace) {
    setNotesArea(appendMessageText(m_notesAreaText, text, replace));
}

void CMehloraDlg::setNotesArea(const QString& text) {
    m_notesAreaText = text;
    showNotesArea();
}

void CMehloraDlg::showNotesArea() {
    // The area gets no more text than it can show: laying out a shared recipe's megabyte of notes
    // on every keystroke would freeze the window. Rows times the narrowest characters is more than
    // ever fits.
    const QFontMetrics metrics(m_notes->font());
    const qsizetype rows = m_notes->height() / qMax(1, metrics.lineSpacing()) + 2;
    const qsizetype columns = m_notes->width() / qMax(1, metrics.averageCharWidth() / 2) + 2;
    const QString text = m_allergenLines.isEmpty()
                             ? m_notesAreaText
                             : m_allergenLines.join(u'\r') + QStringLiteral("\r\r") + m_notesAreaText;
    QString shown = text.left(rows * columns);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    if (m_notes->text() != shown)
        m_notes->setText(shown);
}

void CMehloraDlg::end(int result) {
    m_ended = true;
    QDialog::done(result);
}

void CMehloraDlg::closeEvent(QCloseEvent* event) {
    // A close request from the system ends the window as cancelled.
    event->accept();
    end(QDialog::Rejected);
}

void CMehloraDlg::reject() {
    // Esc never closes the window; it is turned into Home by the key handling.
}

void CMehloraDlg::done(int result) { end(result); }
