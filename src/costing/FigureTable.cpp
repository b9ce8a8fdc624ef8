/*
 * A QTableWidget set up as a read-only list that selects whole rows. After every change of rows
 * and every resize, its columns are fitted again by figurefit::fitColumns around the one name
 * column, using the window's font.
 */
#include "costing/FigureTable.h"

#include "controls/FigureFit.h"

#include <QHeaderView>

FigureTable::FigureTable(const QStringList& captions, int nameColumn, QWidget* parent)
    : QTableWidget(0, int(captions.size()), parent), m_nameColumn(nameColumn) {
    setHorizontalHeaderLabels(captions);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void FigureTable::setRows(const QList<QStringList>& rows) {
    // The current row is kept across the refill, clamped to the new count: row 7 of a list now 5
    // rows long becomes row 4. An empty list leaves no current cell.
    const int current = currentRow();
    setRowCount(0);
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            // value(c) gives an empty cell when a row has fewer texts than the table has columns.
            auto* item = new QTableWidgetItem(rows[r].value(c));
            item->setTextAlignment(c == m_nameColumn ? Qt::AlignLeft | Qt::AlignVCenter
                                                     : Qt::AlignRight | Qt::AlignVCenter);
            setItem(r, c, item);
        }
    if (rowCount() > 0)
        setCurrentCell(qBound(0, current, rowCount() - 1), 0);
    fit();
}

QString FigureTable::text(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void FigureTable::fit() { figurefit::fitColumns(this, m_nameColumn, window()->font()); }

void FigureTable::resizeEvent(QResizeEvent* event) {
    // The base class handles the resize first, then the columns are fitted again.
    QTableWidget::resizeEvent(event);
    fit();
}
