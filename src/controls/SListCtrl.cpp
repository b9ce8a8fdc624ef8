/*
 * A table used as a report list whose cells can carry a colour record and be edited in place.
 * Records live in a hash keyed by row and column text. A delegate reads them when painting, and
 * the mouse handler reads them to decide whether a click opens the editor. A single line edit on
 * the viewport is the editor: openEditor and closeEditor move it between cells, copy its text back
 * and emit cellEdited. An event filter and a one-shot timer handle its keys and focus.
 */
#include "controls/SListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {
const QColor kEditorYellow(255, 236, 139);

// Paints each cell with the colours of its record.
class CellColourDelegate final : public QStyledItemDelegate {
public:
    explicit CellColourDelegate(SListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

protected:
    // Only valid colours of a record replace the style's defaults, so a record with an invalid
    // background keeps the normal background.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const auto record = m_list->cellRecord(index.row(), index.column())) {
            if (record->background.isValid())
                option->backgroundBrush = record->background;
            if (record->text.isValid())
                option->palette.setColor(QPalette::Text, record->text);
        }
    }

private:
    SListCtrl* m_list;
};
} // namespace

SListCtrl::SListCtrl(QWidget* parent) : QTableWidget(parent), m_editor(new QLineEdit(viewport())) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The table's own editing is off; editing goes only through the overlay editor opened from
    // mousePressEvent.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    setItemDelegate(new CellColourDelegate(this));

    m_editor->setObjectName(QStringLiteral("1"));
    m_editor->setFrame(true);
    m_editor->hide();
    // The filter lets Return, Enter and Escape close the editor before the line edit handles them.
    m_editor->installEventFilter(this);
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Base, kEditorYellow);
    pal.setColor(QPalette::Text, Qt::black);
    m_editor->setPalette(pal);
    // Each keystroke is copied into the cell at once; textEdited does not fire for the editor's
    // programmatic setText in openEditor, so opening never writes the cell.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (isEditing())
            setText(m_editRow, m_editColumn, text);
    });

    // The list may still take the focus after the click; select everything once more.
    m_reselect.setSingleShot(true);
    m_reselect.setInterval(kReselectDelayMs);
    connect(&m_reselect, &QTimer::timeout, this, [this] {
        if (isEditing()) {
            m_editor->setFocus();
            m_editor->selectAll();
        }
    });
}

// Row 3, column 1 gives "3:1"; a record belongs to that position, not to the item that stands
// there.
QString SListCtrl::key(int row, int column) { return QString::asprintf("%d:%d", row, column); }

int SListCtrl::addColumn(const QString& header, int width) {
    const int column = columnCount();
    insertColumn(column);
    setHorizontalHeaderItem(column, new QTableWidgetItem(header));
    // A negative width keeps the header's default width.
    if (width >= 0)
        setColumnWidth(column, width);
    return column;
}

int SListCtrl::addRow(const QStringList& texts) {
    const int row = rowCount();
    insertRow(row);
    // Texts beyond the column count are dropped; columns the list leaves out get no item until
    // written.
    for (int column = 0; column < texts.size() && column < columnCount(); ++column)
        setText(row, column, texts[column]);
    return row;
}

// Creates an item on demand, so text and the editor work on cells never filled; items are enabled
// and selectable but not editable. Out-of-range positions give null, which setText and openEditor
// treat as nothing to do.
QTableWidgetItem* SListCtrl::cell(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    if (!item(row, column)) {
        auto* c = new QTableWidgetItem;
        c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, c);
    }
    return item(row, column);
}

void SListCtrl::setText(int row, int column, const QString& text) {
    if (QTableWidgetItem* c = cell(row, column))
        c->setText(text);
}

// Reads without creating an item, so an unfilled cell gives an empty string.
QString SListCtrl::text(int row, int column) const {
    const QTableWidgetItem* c = item(row, column);
    return c ? c->text() : QString();
}

void SListCtrl::setCell(int row, int column, const QColor& background, const QColor& text, bool editable) {
    m_cells.insert(key(row, column), CellRecord{background, text, editable});
    // Repaints so the delegate picks up the new colours.
    viewport()->update();
}

std::optional<SListCtrl::CellRecord> SListCtrl::cellRecord(int row, int column) const {
    const auto it = m_cells.constFind(key(row, column));
    return it == m_cells.constEnd() ? std::nullopt : std::optional<CellRecord>(*it);
}

void SListCtrl::openEditor(int row, int column) {
    // Closing first commits the previous cell and signals it before the editor moves.
    closeEditor();
    QTableWidgetItem* c = cell(row, column);
    if (!c)
        return;
    m_editRow = row;
    m_editColumn = column;
    // The editor is a child of the viewport, and the visual rect is in viewport coordinates, so it
    // lies over the cell.
    m_editor->setGeometry(visualItemRect(c));
    m_editor->setFont(font());
    m_editor->setText(c->text());
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    // The timer selects the text again after the delay, in case the click's focus handling takes
    // focus back from the editor.
    m_reselect.start();
}

void SListCtrl::closeEditor() {
    // The timer is stopped even when not editing, so no late reselect runs after a close.
    m_reselect.stop();
    if (!isEditing())
        return;
    const int row = m_editRow;
    const int column = m_editColumn;
    const QString text = m_editor->text();
    setText(row, column, text);
    m_editor->hide();
    m_editRow = -1;
    m_editColumn = -1;
    // Emitted last, after the edit state is reset, so a slot sees isEditing() false.
    Q_EMIT cellEdited(row, column, text);
}

void SListCtrl::mousePressEvent(QMouseEvent* event) {
    // Committing first means any click, on the same cell too, ends the current edit; the base
    // press then updates the selection before the editor may open over the clicked cell.
    closeEditor();
    QTableWidget::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const auto record = cellRecord(index.row(), index.column());
    if (record && record->editable)
        openEditor(index.row(), index.column());
}

bool SListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            closeEditor();
            // Focus goes back to the table and the key is consumed, so the line edit never sees
            // it.
            setFocus();
            return true;
        }
    }
    return QTableWidget::eventFilter(watched, event);
}
