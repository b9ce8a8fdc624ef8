#pragma once
#include "watercalc/MixTable.h"

#include <QDialog>
#include <QTimer>

class CReportCtrl;
class ColorEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Mischungs-Rechner" (dialog 173): the temperature the water must have, or the dough temperature,
// for the ingredients of the shown recipe.
class Thermo_mix : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBuildDelayMs = 500;

    Thermo_mix(const watercalc::MixTable::Ingredients& ingredients, const QFont& font,
               QWidget* parent = nullptr, int buildDelayMs = kBuildDelayMs);

    CReportCtrl* table() const { return m_table; }
    ColorEdit* temperatureEditor() const { return m_editor; }
    QLineEdit* kneadingTime() const { return m_kneading; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The row the temperature editor is on; -1 while it is hidden.
    int editorRow() const;

    // Name and weight of every row of the recipe view's ingredient list.
    static watercalc::MixTable::Ingredients ingredientsOf(const QTableWidget* ingredientList);
    // Opens the calculator modally through the prompter seam.
    static void open(QWidget* parent, const QTableWidget* ingredientList, const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRows();
    void showTable();
    void fitColumnWidths();
    void openEditor(int row);
    // Writes the editor's text into its row and hides it.
    void closeEditor();
    void moveEditor(int delta);
    void editorTextChanged(const QString& text);
    bool handleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers);

    watercalc::MixTable::Ingredients m_ingredients;
    watercalc::MixTable m_rows;
    QFont m_font;
    CReportCtrl* m_table;
    ColorEdit* m_editor;
    QLineEdit* m_kneading;
    QLabel* m_label;
    QPushButton* m_cancel;
    QTimer m_buildTimer; // timer 104
    int m_editRow = -1;
    bool m_writing = false; // the program sets the editor's text
};
