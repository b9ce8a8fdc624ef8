#pragma once
#include <QColor>
#include <QHash>
#include <QTableWidget>
#include <QTimer>
#include <optional>

class QLineEdit;

// Report list with optional colours per cell and in-place editing of cells marked editable.
// A click on an editable cell opens a light yellow editor over it; what is typed goes into the
// cell at once. Enter, Escape or a click elsewhere closes the editor and keeps the text.
class SListCtrl : public QTableWidget {
    Q_OBJECT
public:
    struct CellRecord {
        QColor background;
        QColor text;
        bool editable = false;
    };

    static constexpr int kReselectDelayMs = 200;

    explicit SListCtrl(QWidget* parent = nullptr);

    int addColumn(const QString& header, int width = -1);
    int addRow(const QStringList& texts);
    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;

    // Cells without a record use the window and window-text colours and are not editable.
    void setCell(int row, int column, const QColor& background, const QColor& text, bool editable);
    std::optional<CellRecord> cellRecord(int row, int column) const;

    QLineEdit* editor() const { return m_editor; }
    int editRow() const { return m_editRow; }
    int editColumn() const { return m_editColumn; }
    bool isEditing() const { return m_editRow >= 0; }
    void openEditor(int row, int column);
    // Writes the editor's text into its cell and hides it.
    void closeEditor();

    // Delay before the editor selects its text a second time; tests set 0.
    void setReselectDelay(int ms) { m_reselect.setInterval(ms); }

Q_SIGNALS:
    void cellEdited(int row, int column, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString key(int row, int column);
    QTableWidgetItem* cell(int row, int column);

    QHash<QString, CellRecord> m_cells;
    QLineEdit* m_editor;
    int m_editRow = -1;
    int m_editColumn = -1;
    QTimer m_reselect;
};
