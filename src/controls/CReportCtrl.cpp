/*
 * A QTableWidget that keeps an item in every cell, so text, colours and check state can be set
 * anywhere; insertRow and insertColumn fill the new cells through newCell, which copies the
 * header's alignment and the palette colours. A header click goes to sortByColumn, which picks the
 * direction and hands off to sortRows, which reorders whole rows by reportsort::compare. The flag
 * m_checkBoxes is read by newCell, isRowChecked and the mouse handlers, so setCheckBoxes must
 * update rows that already exist.
 */
#include "controls/CReportCtrl.h"

#include "controls/ReportSort.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

CReportCtrl::CReportCtrl(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    // The list does its own sorting through sortByColumn, and this check drops clicks while header
    // sorting is off.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_headerSorting)
            sortByColumn(column);
    });
}

int CReportCtrl::insertColumn(int column, const QString& header, Qt::Alignment alignment, int width) {
    // An index out of range is moved to the nearest end: -3 becomes 0, and 99 on a 4-column list
    // becomes 4, which appends. The index returned is the one actually used.
    column = std::clamp(column, 0, columnCount());
    QTableWidget::insertColumn(column);
    auto* head = new QTableWidgetItem(header);
    // The header holds the column's alignment, and newCell reads it from there, so it has to be
    // set before the existing rows get their cells below.
    head->setTextAlignment(alignment | Qt::AlignVCenter);
    setHorizontalHeaderItem(column, head);
    if (width >= 0)
        setColumnWidth(column, width);
    // Existing rows get an item in the new column too, so every cell keeps an item.
    for (int row = 0; row < rowCount(); ++row)
        newCell(row, column);
    return column;
}

int CReportCtrl::addColumn(const QString& header, Qt::Alignment alignment, int width) {
    return insertColumn(columnCount(), header, alignment, width);
}

void CReportCtrl::deleteAllColumns() {
    // With no columns the sorted column is gone, so the sort state starts over.
    setColumnCount(0);
    m_sortColumn = -1;
    m_ascending = true;
}

int CReportCtrl::insertRow(int row, const QString& firstText) {
    row = std::clamp(row, 0, rowCount());
    QTableWidget::insertRow(row);
    for (int column = 0; column < columnCount(); ++column)
        newCell(row, column);
    // With no columns the row has no cells, and firstText is dropped.
    if (columnCount() > 0)
        item(row, 0)->setText(firstText);
    return row;
}

int CReportCtrl::addRow(const QStringList& texts) {
    const int row = insertRow(rowCount());
    // Texts beyond the column count are ignored. Columns without a text keep the empty cell made
    // by insertRow.
    for (int column = 0; column < texts.size() && column < columnCount(); ++column)
        item(row, column)->setText(texts[column]);
    return row;
}

// Each cell gets explicit Base and Text brushes from the current palette and no ItemIsEditable
// flag. Only column 0 gets a check box, and only while m_checkBoxes is set.
void CReportCtrl::newCell(int row, int column) {
    auto* cell = new QTableWidgetItem;
    const QTableWidgetItem* head = horizontalHeaderItem(column);
    const Qt::Alignment alignment =
        head ? Qt::Alignment(head->textAlignment()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    cell->setTextAlignment(alignment);
    cell->setBackground(palette().color(QPalette::Base));
    cell->setForeground(palette().color(QPalette::Text));
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (column == 0 && m_checkBoxes) {
        cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
        cell->setCheckState(Qt::Unchecked);
    }
    setItem(row, column, cell);
}

// Makes a missing item on demand and returns nullptr for an index out of range, so the setters
// never write through a null pointer.
QTableWidgetItem* CReportCtrl::cell(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    if (!item(row, column))
        newCell(row, column);
    return item(row, column);
}

void CReportCtrl::setItemText(int row, int column, const QString& text) {
    if (QTableWidgetItem* c = cell(row, column))
        c->setText(text);
}

// Unlike cell(), this creates nothing; a missing item reads as an empty text.
QString CReportCtrl::itemText(int row, int column) const {
    const QTableWidgetItem* c = item(row, column);
    return c ? c->text() : QString();
}

void CReportCtrl::deleteAllRows() { setRowCount(0); }

// Trace with 5 rows and 3 columns: row 2 and column -1 give rows 2..2 and columns 0..2, which is
// three cells. With no rows and an invalid row, lastRow is -1 and nothing is coloured.
void CReportCtrl::applyColour(int row, int column, const QColor& colour, int role) {
    const bool rowValid = row >= 0 && row < rowCount();
    const bool columnValid = column >= 0 && column < columnCount();
    const int firstRow = rowValid ? row : 0;
    const int lastRow = rowValid ? row : rowCount() - 1;
    const int firstColumn = columnValid ? column : 0;
    const int lastColumn = columnValid ? column : columnCount() - 1;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
            cell(r, c)->setData(role, colour);
    viewport()->update();
}

void CReportCtrl::setItemBackground(int row, int column, const QColor& colour) {
    applyColour(row, column, colour, Qt::BackgroundRole);
}

// A missing item gives an invalid QColor.
QColor CReportCtrl::itemBackground(int row, int column) const {
    const QTableWidgetItem* c = item(row, column);
    return c ? c->background().color() : QColor();
}

void CReportCtrl::setItemTextColour(int row, int column, const QColor& colour) {
    applyColour(row, column, colour, Qt::ForegroundRole);
}

QColor CReportCtrl::itemTextColour(int row, int column) const {
    const QTableWidgetItem* c = item(row, column);
    return c ? c->foreground().color() : QColor();
}

// Switching on unticks every row. Switching off removes the check state entirely, so the box
// disappears instead of just showing as unticked.
void CReportCtrl::setCheckBoxes(bool on) {
    m_checkBoxes = on;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* c = cell(row, 0);
        if (!c)
            continue;
        if (on) {
            c->setFlags(c->flags() | Qt::ItemIsUserCheckable);
            c->setCheckState(Qt::Unchecked);
        } else {
            c->setFlags(c->flags() & ~Qt::ItemIsUserCheckable);
            c->setData(Qt::CheckStateRole, QVariant());
        }
    }
}

// Does nothing while check boxes are off.
void CReportCtrl::setRowChecked(int row, bool checked) {
    if (QTableWidgetItem* c = cell(row, 0); c && m_checkBoxes)
        c->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CReportCtrl::isRowChecked(int row) const {
    const QTableWidgetItem* c = item(row, 0);
    return c && m_checkBoxes && c->checkState() == Qt::Checked;
}

bool CReportCtrl::isRowSelected(int row) const {
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

bool CReportCtrl::isRowFocused(int row) const { return row >= 0 && currentRow() == row; }

void CReportCtrl::setHeaderSorting(bool on) {
    m_headerSorting = on;
    horizontalHeader()->setSectionsClickable(on);
    // The indicator is hidden either way; sortByColumn shows it again on the next sort.
    horizontalHeader()->setSortIndicatorShown(false);
    if (!on) {
        m_sortColumn = -1;
        m_ascending = true;
    }
}

void CReportCtrl::sortByColumn(int column) {
    if (column < 0 || column >= columnCount())
        return;
    // Example: with column 2 sorted ascending, a click on 2 sorts descending, the next click on 2
    // sorts ascending again, and a click on 3 sorts ascending.
    const bool ascending = column != m_sortColumn || !m_ascending;
    m_sortColumn = column;
    m_ascending = ascending;
    sortRows(column, ascending);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CReportCtrl::sortRows(int column, bool ascending) {
    const int rows = rowCount();
    const int columns = columnCount();
    std::vector<int> order(rows);
    for (int r = 0; r < rows; ++r)
        order[r] = r;
    // Keys are read once, before any row moves. The stable sort keeps rows with equal keys in
    // their current order, so the previous sort still holds among ties.
    std::vector<QString> keys(rows);
    for (int r = 0; r < rows; ++r)
        keys[r] = itemText(r, column);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = reportsort::compare(keys[a], keys[b]);
        return ascending ? c < 0 : c > 0;
    });

    // Take every row out whole, with its selection and focus, and put it back in order.
    std::vector<bool> selected(rows);
    for (int r = 0; r < rows; ++r)
        selected[r] = isRowSelected(r);
    const int focusRow = currentRow();
    const int focusColumn = currentColumn();
    // takeItem removes the items without deleting them, so text, colours and check state travel
    // with the row. All items are taken out first so that setItem never lands on an occupied cell.
    std::vector<std::vector<QTableWidgetItem*>> taken(rows, std::vector<QTableWidgetItem*>(columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            taken[r][c] = takeItem(r, c);

    // Selection signals stay blocked while the rows are rebuilt, so listeners never see the
    // cleared, half-restored selection.
    const QSignalBlocker block(selectionModel());
    clearSelection();
    int newFocus = -1;
    for (int r = 0; r < rows; ++r) {
        const int from = order[r];
        for (int c = 0; c < columns; ++c)
            setItem(r, c, taken[from][c]);
        if (from == focusRow)
            newFocus = r;
    }
    // The focus follows its row to the row's new position; currentColumn can be -1, hence qMax.
    if (newFocus >= 0)
        selectionModel()->setCurrentIndex(model()->index(newFocus, qMax(0, focusColumn)),
                                          QItemSelectionModel::NoUpdate);
    // Row r now holds the old row order[r], so it takes that row's selection flag.
    for (int r = 0; r < rows; ++r)
        if (selected[order[r]])
            selectionModel()->select(model()->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    viewport()->update();
}

void CReportCtrl::keyPressEvent(QKeyEvent* event) {
    // Space neither ticks check boxes nor changes the selection here.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// The tick state is read before the base handler runs, because the base handler may toggle the box
// on press or on release. rowAt gives -1 below the last row.
void CReportCtrl::handleMouse(QMouseEvent* event, const std::function<void()>& base) {
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint().y());
    const bool before = row >= 0 && isRowChecked(row);
    base();
    if (row >= 0 && row < rowCount() && m_checkBoxes && isRowChecked(row) != before) {
        // A ticked or unticked row becomes the only selected row and gets the focus.
        clearSelection();
        selectRow(row);
        selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
    }
}

void CReportCtrl::mousePressEvent(QMouseEvent* event) {
    // Press, release and double click each pass their base handler in as a lambda, so the tick
    // check runs around all three.
    handleMouse(event, [&] { QTableWidget::mousePressEvent(event); });
}

void CReportCtrl::mouseReleaseEvent(QMouseEvent* event) {
    handleMouse(event, [&] { QTableWidget::mouseReleaseEvent(event); });
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    handleMouse(event, [&] { QTableWidget::mouseDoubleClickEvent(event); });
}
