// Baker's percentages, the dough yield row and the weights per mixer batch in the ingredient list.
#include "app/CMehloraDlg.h"

#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "view/BakersPercent.h"
#include "view/MixerBatches.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {
const QColor kOddRow(245, 245, 245);
using ingredientcolumns::kFixedColumns;

// Sets a cell's text; a new cell on an odd row gets the list's grey.
void setShadedCell(QTableWidget* list, int row, int column, const QString& text) {
    // An existing item is reused, so a refresh never replaces a cell and its shading is decided
    // only once, when the cell is first made.
    QTableWidgetItem* item = list->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (row % 2 == 1)
            item->setBackground(kOddRow);
        list->setItem(row, column, item);
    }
    // Writing only when the text differs leaves unchanged cells untouched on each refresh.
    if (item->text() != text)
        item->setText(text);
}
} // namespace

// Each choice keeps its default from a fresh Choice when its key cannot be read. The percent
// column is on only when the stored text, trimmed, is exactly "1": " 1 " turns it on, "2" or
// "true" leave it off.
void CMehloraDlg::loadColumnChoice() {
    ingredientcolumns::Choice choice;
    QString value;
    if (m_prefs->getValue(prefs::kBakersPercent.section, prefs::kBakersPercent.key, value))
        choice.percent = value.trimmed() == QStringLiteral("1");
    if (m_prefs->getValue(prefs::kMixerCapacity.section, prefs::kMixerCapacity.key, value))
        choice.mixerKg = mixerbatches::capacityOf(value);
    m_columnChoice = choice;
}

// Without prefs nothing changes, not even the shown columns.
void CMehloraDlg::chooseColumns(const ingredientcolumns::Choice& choice) {
    if (!m_prefs)
        return;
    // Each setting is written only when it differs from the current choice, so an unchanged choice
    // writes nothing.
    if (choice.percent != m_columnChoice.percent)
        m_prefs->setIntValue(prefs::kBakersPercent.section, prefs::kBakersPercent.key, choice.percent ? 1 : 0,
                             true);
    if (choice.mixerKg != m_columnChoice.mixerKg)
        m_prefs->setValue(prefs::kMixerCapacity.section, prefs::kMixerCapacity.key,
                          mixerbatches::capacityText(choice.mixerKg), true);
    m_columnChoice = choice;
    // Columns first: they set m_batchLine, which the notes built by notesCalculator then include.
    showExtraColumns();
    fitFigures();
    notesCalculator();
}

void CMehloraDlg::showExtraColumns() {
    const ingredientcolumns::Extras extras =
        ingredientcolumns::extras(m_ingredients, m_scaled, m_columnChoice);
    // The batch message is kept even when the list is skipped below, so the notes still get it.
    m_batchLine = extras.message;
    QTableWidget* list = m_ingredientList;
    // A window whose initialisation was cut short keeps its list without columns.
    if (list->columnCount() < kFixedColumns)
        return;
    // For example, two extra columns give kFixedColumns + 2; no extra columns removes any added
    // before.
    const int columns = kFixedColumns + int(extras.columns.size());
    if (list->columnCount() != columns)
        list->setColumnCount(columns);
    const int lines = int(m_ingredients.size());
    // The list never grows past the ingredient count; the yield row comes on top. Five ingredients
    // with a yield row give 6 rows; without it they give 5, which also drops a yield row left from
    // before.
    const int rows = qMin(list->rowCount(), lines) + (extras.doughYieldRow ? 1 : 0);
    if (list->rowCount() != rows)
        list->setRowCount(rows);
    for (int c = 0; c < int(extras.columns.size()); ++c) {
        const ingredientcolumns::Column& column = extras.columns[c];
        const int at = kFixedColumns + c;
        QTableWidgetItem* header = list->horizontalHeaderItem(at);
        if (!header) {
            header = new QTableWidgetItem;
            list->setHorizontalHeaderItem(at, header);
        }
        if (header->text() != column.header)
            header->setText(column.header);
        // Only ingredient rows are filled here; the yield row, when present, is the last row and
        // is filled next.
        for (int row = 0; row < lines && row < list->rowCount(); ++row)
            setShadedCell(list, row, at, column.cells.value(row));
        if (extras.doughYieldRow)
            setShadedCell(list, rows - 1, at, column.doughYield);
    }
    if (extras.doughYieldRow) {
        setShadedCell(list, rows - 1, 0, bakerspercent::kDoughYieldName);
        setShadedCell(list, rows - 1, 1, QString());
        // The item was just made by setShadedCell, so it exists; kDoughYieldRole set to true tells
        // this row apart from ingredient rows.
        list->item(rows - 1, 0)->setData(ingredientcolumns::kDoughYieldRole, true);
    }
}
