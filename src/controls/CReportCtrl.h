#pragma once
#include <QColor>
#include <QTableWidget>
#include <functional>

// Report list with a text and background colour for every cell, optional check boxes in the
// first column, and sorting by header click (see reportsort::compare for the order).
// Rows move whole when sorted: texts, colours, check box, selection and focus.
//
// A row or column index out of range in setItemBackground/setItemTextColour means "all":
//   (row, col) both valid   -> that cell
//   column out of range     -> every cell of the row
//   row out of range        -> that column in every row
//   both out of range       -> every cell
class CReportCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CReportCtrl(QWidget* parent = nullptr);

    // Columns. `width` < 0 keeps the default width. Returns the new column's index.
    int insertColumn(int column, const QString& header, Qt::Alignment alignment = Qt::AlignLeft,
                     int width = -1);
    int addColumn(const QString& header, Qt::Alignment alignment = Qt::AlignLeft, int width = -1);
    void deleteAllColumns();

    // Rows. The new row's cells get the window colours. Returns the new row's index.
    int insertRow(int row, const QString& firstText = QString());
    int addRow(const QStringList& texts);
    void setItemText(int row, int column, const QString& text);
    QString itemText(int row, int column) const;
    void deleteAllRows();

    void setItemBackground(int row, int column, const QColor& colour);
    QColor itemBackground(int row, int column) const;
    void setItemTextColour(int row, int column, const QColor& colour);
    QColor itemTextColour(int row, int column) const;

    // Check boxes in the first column of every row.
    void setCheckBoxes(bool on);
    bool hasCheckBoxes() const { return m_checkBoxes; }
    void setRowChecked(int row, bool checked);
    bool isRowChecked(int row) const;
    bool isRowSelected(int row) const;
    bool isRowFocused(int row) const;

    // Header clicks sort while this is on (the default); switching off resets the sort state.
    void setHeaderSorting(bool on);
    bool headerSorting() const { return m_headerSorting; }
    // What a header click does: ascending unless this column is sorted ascending already.
    void sortByColumn(int column);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTableWidgetItem* cell(int row, int column);
    void newCell(int row, int column);
    void applyColour(int row, int column, const QColor& colour, int role);
    void sortRows(int column, bool ascending);
    void handleMouse(QMouseEvent* event, const std::function<void()>& base);

    bool m_checkBoxes = false;
    bool m_headerSorting = true;
    int m_sortColumn = -1;
    bool m_ascending = true;
};
