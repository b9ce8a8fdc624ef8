/*
 * Tests SListCtrl's in-place editing. A cell opens a yellow editor only when its cell record is
 * marked editable. Each keystroke writes straight into the cell. Closing by any key or by clicking
 * elsewhere keeps what was typed. Records are stored per row and column, and cells are painted in
 * their record's colour.
 */
#include "controls/SListCtrl.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ListCtrlTest : public ::testing::Test {
protected:
    // Cell (1,1) gets an editable record and (0,0) a record that is not editable; (0,1) gets none.
    // A reselect delay of 0 lets the deferred second select-all run on the next event pass.
    void SetUp() override {
        list.resize(400, 200);
        list.addColumn(QStringLiteral("Zutat"), 150);
        list.addColumn(QStringLiteral("Temperatur"), 150);
        list.addRow({QStringLiteral("Mehl"), QStringLiteral("22")});
        list.addRow({QStringLiteral("Wasser"), QStringLiteral("18")});
        list.setCell(1, 1, Qt::white, Qt::blue, true);
        list.setCell(0, 0, QColor(255, 25, 30), Qt::white, false);
        list.setReselectDelay(0);
        list.show();
    }

    void clickCell(int row, int column) {
        // Clicks the centre of the cell's visual rectangle in the viewport, where the control
        // reacts to mouse presses.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(row, column)).center());
    }

    SListCtrl list;
};

TEST_F(ListCtrlTest, ClickOnEditableCellOpensYellowEditorWithTheCellText) {
    clickCell(1, 1);
    ASSERT_TRUE(list.isEditing());
    EXPECT_EQ(list.editRow(), 1);
    EXPECT_EQ(list.editColumn(), 1);
    QLineEdit* editor = list.editor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("18"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("18"));
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 236, 139));
    // The editor lies exactly over the cell it edits.
    EXPECT_EQ(editor->geometry(), list.visualItemRect(list.item(1, 1)));
    // The second select-all after the delay keeps everything selected.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->selectedText(), QStringLiteral("18"));
}

TEST_F(ListCtrlTest, ClickOnCellWithoutEditableRecordOpensNothing) {
    clickCell(0, 0);
    EXPECT_FALSE(list.isEditing());
    clickCell(0, 1);
    EXPECT_FALSE(list.isEditing());
}

TEST_F(ListCtrlTest, TypingGoesIntoTheCellAndEveryWayOfClosingKeepsTheText) {
    // Escape keeps the typed text just as Return and Enter do; it does not restore the old value.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        // The text is reset to "18" on each pass because the previous pass left "19,5" in the
        // cell.
        list.setText(1, 1, QStringLiteral("18"));
        clickCell(1, 1);
        ASSERT_TRUE(list.isEditing());
        QTest::keyClicks(list.editor(), QStringLiteral("19,5"));
        EXPECT_EQ(list.text(1, 1), QStringLiteral("19,5")); // at once, before closing
        QTest::keyClick(list.editor(), key);
        EXPECT_FALSE(list.isEditing());
        EXPECT_FALSE(list.editor()->isVisible());
        EXPECT_EQ(list.editRow(), -1);
        EXPECT_EQ(list.text(1, 1), QStringLiteral("19,5"));
    }
}

TEST_F(ListCtrlTest, ClickElsewhereClosesTheEditorKeepingTheText) {
    clickCell(1, 1);
    QTest::keyClicks(list.editor(), QStringLiteral("7"));
    // Clicking a cell that is not editable ends the edit and opens no new one.
    clickCell(0, 0);
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(list.text(1, 1), QStringLiteral("7"));
    EXPECT_EQ(list.text(0, 0), QStringLiteral("Mehl"));
}

TEST_F(ListCtrlTest, CellRecordsAreKeptByRowAndColumn) {
    const auto record = list.cellRecord(0, 0);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->background, QColor(255, 25, 30));
    EXPECT_FALSE(record->editable);
    EXPECT_FALSE(list.cellRecord(0, 1).has_value());
    // Painted with its record's colour.
    const QImage shot = list.viewport()->grab().toImage();
    const QRect cell = list.visualItemRect(list.item(0, 0));
    // The pixel is taken near the right edge so that the cell's text does not cover it.
    EXPECT_EQ(QColor(shot.pixel(cell.right() - 3, cell.center().y())), QColor(255, 25, 30));
}

} // namespace
