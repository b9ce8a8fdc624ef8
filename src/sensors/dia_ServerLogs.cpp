/*
 * A dialog to browse one device's history. It has a list of the history files found in the data
 * folder, MIN and MAX edits and a switched-off box bound to the stored device settings, a table
 * and a chart of the readings, and export and report buttons. Choosing a device clears the view,
 * shows its settings and limits, and reads the history on a worker thread; showRows fills the
 * table and chart when the read is done. Limit edits are stored when they really lose focus or
 * when the dialog closes. Each change needs a user, who is asked for once through the login hook.
 */
#include "sensors/dia_ServerLogs.h"

#include "controls/FigureFit.h"
#include "controls/IconSet.h"
#include "controls/SButton.h"
#include "controls/SEdit.h"
#include "controls/SListCtrl.h"
#include "controls/ScreenPlacement.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "sensors/HistoryTable.h"
#include "sensors/LimitTrace.h"
#include "sensors/ReadingsChart.h"
#include "sensors/SensorKeys.h"
#include "sensors/SpreadsheetExport.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr int kExportIcon = 25;

// History files are looked up in this folder by the text shown in the device list.
QString dataFolder() { return paths::join(paths::programFolder(), sensors::kDataFolder); }
} // namespace

dia_ServerLogs::dia_ServerLogs(std::shared_ptr<SSaveIni> prefs, const QFont& font, Hooks hooks,
                               QWidget* parent)
    : QDialog(parent), m_prefs(std::move(prefs)), m_font(font), m_hooks(std::move(hooks)),
      m_devices(new QComboBox(this)), m_lower(new SEdit(this)), m_upper(new SEdit(this)),
      m_table(new SListCtrl(this)), m_export(new SButton(QStringLiteral("Export Tabelle"), this)),
      m_switchedOff(new QCheckBox(QStringLiteral("Ausgeschaltet"), this)), m_chart(new ReadingsChart(this)),
      m_report(new QPushButton(QStringLiteral("Bericht"), this)) {
    setWindowTitle(QStringLiteral("SERVER GERÄTE LOGS"));
    setFont(font);

    m_export->setControlId(1065);
    m_export->setFaceColour(QColor(255, 204, 0));
    m_export->setButtonIcon(IconSet::icon(kExportIcon));
    // The icon beside the caption: above it, a button one text line high would hide "Export Tabelle".
    m_export->setImageAlignment(SButton::ImageLeft);
    const QFontMetrics exportMetrics(m_export->font());
    // Leaves room for the caption plus two text heights and 40 pixels, so the icon beside the
    // caption does not crowd it out.
    m_export->setMinimumWidth(exportMetrics.horizontalAdvance(m_export->text()) + 2 * exportMetrics.height() +
                              40);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* limits = new QVBoxLayout;
    limits->addWidget(new QLabel(QStringLiteral("MIN               MAX"), this));
    auto* edits = new QHBoxLayout;
    edits->addWidget(m_lower);
    edits->addWidget(m_upper);
    limits->addLayout(edits);

    auto* top = new QHBoxLayout;
    top->addWidget(m_devices, 2);
    top->addLayout(limits, 1);
    top->addWidget(m_switchedOff);
    top->addStretch(1);
    top->addWidget(m_report);
    top->addWidget(m_export);
    top->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The table above the chart; the user may move the border between them.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(m_table);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const QString& header : sensors::historyHeaders())
        m_table->addColumn(header);
    for (int column = 0; column < m_table->columnCount(); ++column)
        m_table->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignCenter);

    connect(m_devices, &QComboBox::activated, this, &dia_ServerLogs::selectDevice);
    connect(m_switchedOff, &QCheckBox::clicked, this, &dia_ServerLogs::storeSwitchedOff);
    connect(m_export, &QPushButton::clicked, this, &dia_ServerLogs::exportTable);
    connect(m_report, &QPushButton::clicked, this, &dia_ServerLogs::printReport);
    // The report button is only shown when an openReport hook was given.
    m_report->setVisible(bool(m_hooks.openReport));
    // The watcher's finished signal brings the read history back to the dialog's thread, where
    // showRows puts it on screen.
    connect(&m_reading, &QFutureWatcher<sensors::History>::finished, this, &dia_ServerLogs::showRows);
    // The filter watches focus leaving the two limit edits; that is where a changed limit gets
    // stored.
    m_lower->installEventFilter(this);
    m_upper->installEventFilter(this);

    screenplacement::place(this, screenplacement::available(this));
    setWindowState(windowState() | Qt::WindowMaximized);

    // The first device is selected and read at once; with no history files the view stays empty.
    m_devices->addItems(sensors::historyDevices(dataFolder()));
    if (m_devices->count() > 0) {
        m_devices->setCurrentIndex(0);
        selectDevice();
    }
}

// A history read that is still running is waited for before the dialog and its watcher are
// destroyed.
dia_ServerLogs::~dia_ServerLogs() { m_reading.waitForFinished(); }

void dia_ServerLogs::open(QWidget* parent, const QFont& font, std::shared_ptr<SSaveIni> prefs, Hooks hooks) {
    dia_ServerLogs dialog(std::move(prefs), font, std::move(hooks), parent);
    // The dialog lives in this stack frame; the prompter runs its exec under the name
    // "dia_ServerLogs".
    Prompter::current().openDialog(QStringLiteral("dia_ServerLogs"), [&dialog] { return dialog.exec(); });
}

QString dia_ServerLogs::selectedKey() const {
    // No selection gives an empty key, which selectDevice, storeLimit and storeSwitchedOff treat
    // as nothing to do.
    return m_devices->currentIndex() < 0 ? QString() : m_devices->currentText();
}

void dia_ServerLogs::selectDevice() {
    const QString key = selectedKey();
    if (key.isEmpty())
        return;
    // Old rows and readings are cleared before the new read starts, so a slow read never leaves
    // the previous device's data on screen.
    m_table->setRowCount(0);
    showStoredSettings();
    m_chart->setReadings({});

    // A year of history is read off the UI thread; the rows come when they are ready.
    ++m_readingFor;
    const QString path = paths::join(dataFolder(), key);
    // The path is copied into the task. Setting a new future makes the watcher follow this read
    // instead of any earlier one.
    m_reading.setFuture(QtConcurrent::run([path] { return sensors::readHistory(path); }));
}

void dia_ServerLogs::showRows() {
    // The result is taken by value so that its readings can be moved into the chart below.
    sensors::History history = m_reading.result();
    const QList<QStringList>& rows = history.rows;
    // Updates are off while rows are added, so the table repaints once rather than once for each
    // row.
    m_table->setUpdatesEnabled(false);
    m_table->setRowCount(0);
    for (const QStringList& row : rows) {
        const int index = m_table->addRow(row);
        for (int column = 0; column < row.size(); ++column)
            if (QTableWidgetItem* item = m_table->item(index, column))
                item->setTextAlignment(Qt::AlignCenter);
    }
    // Figures keep their full width; the reason gives way.
    if (!rows.isEmpty()) {
        // Fitting only happens when there are rows; m_columnsSet then stops showEvent from
        // replacing these widths with plain shares.
        figurefit::fitColumns(m_table, sensors::kReasonColumn, m_font);
        m_columnsSet = true;
    }
    m_table->setUpdatesEnabled(true);
    m_chart->setReadings(std::move(history.readings));
    m_shownFor = m_readingFor;
}

void dia_ServerLogs::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shares of the width the table has once the dialog is laid out, unless rows were fitted already.
    if (m_columnsSet)
        return;
    // The flag is set first, so later show events leave the widths alone.
    m_columnsSet = true;
    // Activating the layout first makes the viewport width final. With a 1000-pixel viewport, a
    // share of 0.25 gives a column of 250 pixels.
    layout()->activate();
    const int width = m_table->viewport()->width();
    for (int column = 0; column < m_table->columnCount(); ++column)
        m_table->setColumnWidth(column, int(sensors::historyColumnShare(column) * width));
}

void dia_ServerLogs::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Columns are only refitted when there are rows; an empty table keeps the widths it was given
    // when shown.
    if (m_table->rowCount() > 0) {
        layout()->activate();
        figurefit::fitColumns(m_table, sensors::kReasonColumn, m_font);
    }
}

// The selected device's own settings; a device without a limit shows an empty edit.
void dia_ServerLogs::showStoredSettings() {
    const QString key = selectedKey();
    m_lower->setText(sensors::storedDeviceSetting(*m_prefs, key, sensors::kMinSuffix));
    m_upper->setText(sensors::storedDeviceSetting(*m_prefs, key, sensors::kMaxSuffix));
    // The box is cleared only by the exact text "0"; any other stored text checks it.
    m_switchedOff->setChecked(sensors::storedDeviceSetting(*m_prefs, key, sensors::kSwitchedOffSuffix) !=
                              QStringLiteral("0"));
    showLimitsInChart();
}

bool dia_ServerLogs::eventFilter(QObject* watched, QEvent* event) {
    // Another window in front is no leaving: the edit keeps its text until it is really left.
    if (event->type() == QEvent::FocusOut && !m_storing &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == m_lower)
            storeLimit(m_lower, sensors::kMinSuffix);
        else if (watched == m_upper)
            storeLimit(m_upper, sensors::kMaxSuffix);
    }
    // The event always goes on to the dialog; the filter never swallows it.
    return QDialog::eventFilter(watched, event);
}

void dia_ServerLogs::storeLimit(QLineEdit* edit, const QString& suffix) {
    const QString key = selectedKey();
    if (key.isEmpty())
        return;
    const QString stored = sensors::storedDeviceSetting(*m_prefs, key, suffix);
    // Both the typed and the stored text pass through limitText, so texts that limitText turns
    // into the same form write nothing.
    const QString text = sensors::limitText(edit->text());
    // Left as it was shown: nothing is written.
    if (text == sensors::limitText(stored)) {
        // The edit is set back to the stored text even when the two differ only in form.
        edit->setText(stored);
        return;
    }
    // After a refused or failed store the edit shows the stored text again. In either case the
    // chart is redrawn from the store.
    edit->setText(storeChange(key, suffix, text) ? text : stored);
    showLimitsInChart();
}

bool dia_ServerLogs::storeChange(const QString& key, const QString& suffix, const QString& value) {
    m_storing = true;
    // The guard clears the flag on every way out, including the early returns.
    const auto done = qScopeGuard([this] { m_storing = false; });
    // The login is asked for at most once while it succeeds. A cancel leaves m_user empty, so the
    // next change asks again.
    if (m_user.isEmpty() && m_hooks.askLogin)
        m_user = m_hooks.askLogin(this).value_or(QString());
    if (m_user.isEmpty())
        return false;
    // The change is stored together with the name of the user who made it.
    if (sensors::storeDeviceSetting(*m_prefs, dataFolder(), key, suffix, value, m_user))
        return true;
    Prompter::current().message(QStringLiteral("Die Änderung ließ sich nicht speichern."));
    return false;
}

void dia_ServerLogs::done(int result) {
    // Closing stores both edits, because the one that still has focus never saw a FocusOut. While
    // a store is already under way, nothing new is started.
    if (!m_storing) {
        storeLimit(m_lower, sensors::kMinSuffix);
        storeLimit(m_upper, sensors::kMaxSuffix);
    }
    QDialog::done(result);
}

// The chart shows the limits as stored, the ones the alarms compare with.
void dia_ServerLogs::showLimitsInChart() {
    const QString key = selectedKey();
    const auto stored = [&](const QString& suffix) {
        QString value;
        m_prefs->getValue(prefs::kSectionDevices, key + suffix, value);
        return sensors::limitValue(value);
    };
    // The limits are read straight from the store, so an edit that was not accepted never shows in
    // the chart.
    m_chart->setLimits({stored(sensors::kMinSuffix), stored(sensors::kMaxSuffix)});
}

void dia_ServerLogs::storeSwitchedOff() {
    const QString key = selectedKey();
    if (key.isEmpty())
        return;
    const bool off = m_switchedOff->isChecked();
    // A refused or failed store turns the box back, so it keeps showing what is stored.
    if (!storeChange(key, sensors::kSwitchedOffSuffix, off ? QStringLiteral("1") : QStringLiteral("0")))
        m_switchedOff->setChecked(!off);
}

void dia_ServerLogs::exportTable() {
    QStringList headers;
    for (int column = 0; column < m_table->columnCount(); ++column)
        headers << m_table->horizontalHeaderItem(column)->text().left(255);
    QList<QStringList> rows;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList cells;
        // Cells are taken from the table as shown, not read again from the history file.
        for (int column = 0; column < m_table->columnCount(); ++column)
            cells << m_table->text(row, column);
        rows << cells;
    }

    Prompter& prompter = Prompter::current();
    const QString path = prompter.chooseSaveFile(QString(), QString(), QStringLiteral("Log-Dateien (*.xml)"),
                                                 QStringLiteral("xml"));
    if (path.isEmpty())
        return;
    // An existing file is only replaced after a Yes; any other answer ends the export.
    if (QFileInfo::exists(path) &&
        prompter.ask(QStringLiteral("%1 ist bereits vorhanden.\r\nMöchten Sie sie ersetzen?")
                         .arg(paths::fileName(path)),
                     QStringLiteral("Speichern unter bestätigen"),
                     Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return;
    // Nothing is said when the file cannot be written; the old file stays whole.
    spreadsheet::writeWorkbook(path, headers, rows);
}

// Where the report went is said in a box, as the viewer has no message area.
void dia_ServerLogs::printReport() {
    if (!m_hooks.openReport)
        return;
    // An empty line from the hook shows no box.
    if (const QString line = m_hooks.openReport(this); !line.isEmpty())
        Prompter::current().message(line);
}
