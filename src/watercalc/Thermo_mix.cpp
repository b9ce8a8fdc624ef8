/*
 * Shows the mixing calculator, made of a three-column report table that mirrors the MixTable rows,
 * a floating line edit that edits one temperature cell at a time, a kneading time field and a
 * cancel button. Table rows are inserted only when the build timer fires, and showTable does
 * nothing until then. Each edit follows the same path: text from the editor or the kneading field
 * goes into m_rows, which recomputes, then showTable copies every text and shade back into the
 * cells. An event filter on the four controls routes Tab, Enter and the arrow keys between rows
 * and controls.
 */
#include "watercalc/Thermo_mix.h"

#include "controls/CReportCtrl.h"
#include "controls/FigureFit.h"
#include "controls/SEdit.h"
#include "controls/ScreenPlacement.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using watercalc::Shade;

namespace {
const QColor kGrey(245, 245, 245);
const QColor kPeach(255, 235, 205);
const QColor kGreen(51, 235, 51);
const QColor kRed(255, 102, 102);
const QColor kWhite(255, 255, 255);
// The widest temperature the column keeps room for while one is typed.
const QString kTemperatureSample = QStringLiteral("-888.88");

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Only White reaches the final return.
QColor colourOf(Shade shade) {
    switch (shade) {
    case Shade::Grey:
        return kGrey;
    case Shade::Peach:
        return kPeach;
    case Shade::Computed:
        return kGreen;
    case Shade::Result:
        return kRed;
    case Shade::White:
        break;
    }
    return kWhite;
}
} // namespace

Thermo_mix::Thermo_mix(const watercalc::MixTable::Ingredients& ingredients, const QFont& font,
                       QWidget* parent, int buildDelayMs)
    : QDialog(parent), m_ingredients(ingredients), m_rows(ingredients), m_font(font) {
    setWindowTitle(QStringLiteral("Mischungs-Rechner"));
    m_table = new CReportCtrl(this);
    m_table->addColumn(QStringLiteral("Rohstoff"), Qt::AlignRight, 500);
    m_table->addColumn(QStringLiteral("Gewicht"), Qt::AlignLeft, 250);
    m_table->addColumn(QStringLiteral("Temperatur"), Qt::AlignLeft, 250);
    m_table->setHeaderSorting(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setShowGrid(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setTabKeyNavigation(false);
    m_table->setFont(font);

    // As a child of the viewport, the editor can be placed with visualRect coordinates directly
    // over a temperature cell.
    m_editor = new ColorEdit(m_table->viewport());
    m_editor->setBackgroundColour(kPeach);
    m_editor->setFont(font);
    m_editor->setFrame(false);
    m_editor->hide();

    m_kneading = new QLineEdit(this);
    m_kneading->setFont(font);
    m_label = new QLabel(QStringLiteral("Knetzeit \n LangsamxSchnell\n 3x7"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_label);
    bottom->addWidget(m_kneading);
    bottom->addStretch(1);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (m_rows.canEdit(row))
            openEditor(row);
        else
            closeEditor();
    });
    connect(m_editor, &QLineEdit::textChanged, this, &Thermo_mix::editorTextChanged);
    connect(m_kneading, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_rows.kneadingTimeChanged(text);
        showTable();
    });
    // Filtering all four controls lets handleKey see Tab and Enter before the widgets act on them.
    for (QObject* control : {static_cast<QObject*>(m_table), static_cast<QObject*>(m_editor),
                             static_cast<QObject*>(m_kneading), static_cast<QObject*>(m_cancel)})
        control->installEventFilter(this);

    // Room for every row in the window font, as far as the screen allows.
    const QFontMetrics metrics(font);
    // For example, with a font 12 pixels high, rows are 20 pixels; six rows then give 8 × 20 plus
    // four label lines plus 60, and the width is at least 1040.
    const int rowHeight = metrics.height() + 8;
    const QSize wanted(qMax(1040, metrics.averageCharWidth() * 70),
                       (m_rows.rowCount() + 2) * rowHeight + 4 * QFontMetrics(m_label->font()).height() + 60);
    screenplacement::place(this, wanted);

    m_buildTimer.setSingleShot(true);
    connect(&m_buildTimer, &QTimer::timeout, this, &Thermo_mix::buildRows);
    m_buildTimer.start(buildDelayMs);
}

int Thermo_mix::editorRow() const { return m_editor->isVisible() ? m_editRow : -1; }

// An empty list only adds a message; the table is still built with its room, blank and target
// rows.
void Thermo_mix::buildRows() {
    if (m_ingredients.isEmpty())
        Prompter::current().message(QStringLiteral(" leer"));
    // The table gets exactly the MixTable's row count, which is what lets showTable stop returning
    // early.
    m_table->setRowCount(0);
    for (int row = 0; row < m_rows.rowCount(); ++row)
        m_table->insertRow(row);
    showTable();
    // The editor starts on the room temperature row.
    openEditor(0);
}

void Thermo_mix::showTable() {
    if (m_table->rowCount() != m_rows.rowCount())
        return; // not built yet
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const watercalc::Row& r = m_rows.row(row);
        m_table->setItemText(row, 0, r.name);
        m_table->setItemText(row, 1, r.weight);
        m_table->setItemText(row, 2, r.temperature);
        const QColor colour = colourOf(r.shade);
        // A fresh table marks only the name and the weight.
        const bool firstTwo = r.shade == Shade::Grey || r.shade == Shade::Peach;
        m_table->setItemBackground(row, 0, colour);
        m_table->setItemBackground(row, 1, colour);
        m_table->setItemBackground(row, 2, firstTwo ? kWhite : colour);
    }
    fitColumnWidths();
}

void Thermo_mix::fitColumnWidths() {
    figurefit::fitColumns(m_table, 0, m_font, {{2, kTemperatureSample}});
    // Figures get a quarter of the width each when the names leave room for it.
    const int c1 = m_table->columnWidth(1);
    const int c2 = m_table->columnWidth(2);
    const int total = m_table->columnWidth(0) + c1 + c2;
    if (c1 + c2 < total / 2) {
        const int w1 = qMax(c1, total / 4);
        const int w2 = qMax(c2, total / 4);
        m_table->setColumnWidth(1, w1);
        m_table->setColumnWidth(2, w2);
        m_table->setColumnWidth(0, total - w1 - w2);
    }
    // After the widths change, the open editor is moved back over its cell.
    if (m_editor->isVisible() && m_editRow >= 0)
        m_editor->setGeometry(m_table->visualRect(m_table->model()->index(m_editRow, 2)));
}

void Thermo_mix::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitColumnWidths();
}

void Thermo_mix::openEditor(int row) {
    if (row < 0 || row >= m_table->rowCount())
        return;
    m_editRow = row;
    m_table->selectRow(row);
    const QModelIndex cell = m_table->model()->index(row, 2);
    m_table->scrollTo(cell);
    m_editor->setGeometry(m_table->visualRect(cell));
    // m_writing makes editorTextChanged ignore this text, so opening a row computes nothing.
    m_writing = true;
    m_editor->setText(m_table->itemText(row, 2));
    m_writing = false;
    m_editor->show();
    m_editor->setFocus();
    // Everything is selected so that typing replaces the old temperature.
    m_editor->selectAll();
}

void Thermo_mix::closeEditor() {
    if (!m_editor->isVisible())
        return;
    // temperatureLeft only stores the text, so leaving a row never recalculates.
    m_rows.temperatureLeft(m_editRow, m_editor->text());
    m_editor->hide();
    showTable();
}

void Thermo_mix::moveEditor(int delta) {
    // The target row is taken before closing. Past the last row, focus goes to the kneading field;
    // below row 0, the editor stays closed.
    const int row = m_editRow + delta;
    closeEditor();
    if (row >= m_table->rowCount())
        m_kneading->setFocus(Qt::TabFocusReason);
    else if (row >= 0)
        openEditor(row);
}

void Thermo_mix::editorTextChanged(const QString& text) {
    if (m_writing || m_editRow < 0)
        return;
    // Putting the caret back where it was keeps typing in place after the text is rewritten.
    if (text.contains(u',')) {
        // The comma becomes a point as it is typed, where the caret is.
        const int caret = m_editor->cursorPosition();
        QString point = text;
        point.replace(u',', u'.');
        m_writing = true;
        m_editor->setText(point);
        m_editor->setCursorPosition(caret);
        m_writing = false;
    }
    // Every keystroke recalculates, using the text after the comma swap.
    m_rows.temperatureTyped(m_editRow, m_editor->text());
    showTable();
}

bool Thermo_mix::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(watched, key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::FocusOut && watched == m_editor) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or a popup keeps the editor open; any other loss of
        // focus, such as a click on another control, writes the text back and hides the editor.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            closeEditor();
    }
    // Unhandled keys and other events go on to the base class.
    return QDialog::eventFilter(watched, event);
}

bool Thermo_mix::handleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    if (watched == m_editor && m_editor->isVisible()) {
        // Shift+Tab usually arrives as Backtab, which the next branch handles.
        if (key == Qt::Key_Tab || isEnter(key)) {
            moveEditor(shift ? -1 : 1);
            return true;
        }
        if (key == Qt::Key_Backtab) {
            moveEditor(-1);
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // qBound keeps the up and down arrows within the first and last rows.
            const int row = qBound(0, m_editRow + (key == Qt::Key_Up ? -1 : 1), m_table->rowCount() - 1);
            closeEditor();
            openEditor(row);
            return true;
        }
        return false;
    }
    if (watched == m_table) {
        if (key == Qt::Key_Tab && m_table->rowCount() > 0) {
            openEditor(0);
            return true;
        }
        if (isEnter(key)) {
            const QList<QTableWidgetSelectionRange> selected = m_table->selectedRanges();
            if (!selected.isEmpty())
                openEditor(selected.first().topRow());
            else if (m_table->rowCount() > 0)
                openEditor(0);
            else
                m_kneading->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    // Any other control reacts only to Enter.
    if (!isEnter(key))
        return false;
    if (watched == m_cancel)
        return false; // the button closes the dialog itself
    if (watched == m_kneading) {
        if (m_table->rowCount() > 0)
            openEditor(0);
        else
            m_cancel->setFocus(Qt::TabFocusReason);
        return true;
    }
    // The hidden editor reaches this point, and Enter then moves focus to the next control.
    focusNextChild();
    return true;
}

watercalc::MixTable::Ingredients Thermo_mix::ingredientsOf(const QTableWidget* ingredientList) {
    const auto text = [ingredientList](int row, int column) {
        // Cells without an item are read as empty texts.
        const QTableWidgetItem* item = ingredientList->item(row, column);
        return item ? item->text() : QString();
    };
    watercalc::MixTable::Ingredients ingredients;
    for (int row = 0; row < ingredientList->rowCount(); ++row)
        ingredients.append({text(row, 0), text(row, 1)});
    return ingredients;
}

void Thermo_mix::open(QWidget* parent, const QTableWidget* ingredientList, const QFont& font) {
    // The dialog lives on the stack and is destroyed once the prompter's callback has returned
    // from `exec`.
    Thermo_mix dialog(ingredientsOf(ingredientList), font, parent);
    Prompter::current().openDialog(QStringLiteral("Thermo_mix"), [&dialog] { return dialog.exec(); });
}
