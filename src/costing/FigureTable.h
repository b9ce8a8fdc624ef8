#pragma once
#include <QStringList>
#include <QTableWidget>

// A read-only list of the costing dialogs: one name column that gives way, every other column a
// figure as wide as its text, fitted again whenever the list changes size.
class FigureTable : public QTableWidget {
    Q_OBJECT
public:
    FigureTable(const QStringList& captions, int nameColumn, QWidget* parent = nullptr);

    // Replaces the rows; figures stand right-aligned.
    void setRows(const QList<QStringList>& rows);
    // The text of a cell, empty where there is none.
    QString text(int row, int column) const;
    void fit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_nameColumn;
};
