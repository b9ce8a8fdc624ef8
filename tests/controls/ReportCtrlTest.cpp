/*
 * Tests CReportCtrl's header sorting and cell colours. A click on a header sorts that column
 * ascending, and a second click on it sorts descending. Every row moves whole, with its colours,
 * tick, selection and focus. The comparison is done by reportsort, with dates read in a German
 * locale. Further tests cover the row/column rule of setItemBackground, how Space and clicks on a
 * check box behave, and switching sorting off.
 */
#include "controls/CReportCtrl.h"

#include <QHeaderView>
#include <QLocale>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void clickHeader(CReportCtrl& list, int column) {
    QHeaderView* header = list.horizontalHeader();
    // Aims at the middle of the section as it is now placed in the header's viewport.
    const QPoint pos(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                     header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pos);
}

QStringList column(const CReportCtrl& list, int c) {
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.itemText(r, c);
    return out;
}

// Each row carries marks derived from its key: a colour, a tick and a tag, to see it moved whole.
QColor colourFor(int i) { return QColor::fromHsv((i * 67) % 360, 120, 250); }

class ReportCtrlTest : public ::testing::Test {
protected:
    // A German locale lets the dates in the cases be read as day.month.year; it is reset so that
    // it does not leak into other tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The tag "row<i>" in the second column records each row's original index, so the marks can be
    // checked after sorting. Even-numbered rows are ticked.
    void fill(const QStringList& keys) {
        list.resize(400, 300);
        list.addColumn(QStringLiteral("Wert"));
        list.addColumn(QStringLiteral("Marke"));
        list.setCheckBoxes(true);
        for (int i = 0; i < keys.size(); ++i) {
            list.addRow({keys[i], QStringLiteral("row%1").arg(i)});
            list.setItemBackground(i, 0, colourFor(i));
            list.setItemTextColour(i, 1, colourFor(i + 1));
            list.setRowChecked(i, i % 2 == 0);
        }
        list.show();
    }

    void expectRowsWhole(const QStringList& keys) {
        for (int r = 0; r < list.rowCount(); ++r) {
            // mid(3) drops the "row" prefix and leaves the original index, which is used to look
            // up the key and marks the row must still carry.
            const int i = list.itemText(r, 1).mid(3).toInt();
            SCOPED_TRACE(list.itemText(r, 1).toStdString());
            EXPECT_EQ(list.itemText(r, 0), keys[i]);
            EXPECT_EQ(list.itemBackground(r, 0), colourFor(i));
            EXPECT_EQ(list.itemTextColour(r, 1), colourFor(i + 1));
            EXPECT_EQ(list.isRowChecked(r), i % 2 == 0);
        }
    }

    CReportCtrl list;
};

TEST_F(ReportCtrlTest, HeaderClicksSortAscendingThenDescendingAndRowsMoveWhole) {
    struct Case {
        QStringList keys;
        QStringList ascending;
    };
    const Case cases[] = {
        {{"9", "100", "10"}, {"9", "10", "100"}},
        {{"100%", "12.5%", "9%"}, {"9%", "12.5%", "100%"}},
        {{"9 kg", "12 kg", "100 kg"}, {"100 kg", "12 kg", "9 kg"}},
        {{"15.12.2023", "02.01.2024", "01.06.2023"}, {"01.06.2023", "15.12.2023", "02.01.2024"}},
        {{"1F", "100", "A", "b"}, {"A", "b", "1F", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.join(u',').toStdString());
        // The same control serves every case, so its rows and columns are cleared before each
        // fill.
        list.deleteAllRows();
        list.deleteAllColumns();
        fill(c.keys);

        clickHeader(list, 0);
        EXPECT_EQ(column(list, 0), c.ascending);
        EXPECT_EQ(list.sortColumn(), 0);
        EXPECT_TRUE(list.sortAscending());
        expectRowsWhole(c.keys);

        clickHeader(list, 0);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(column(list, 0), descending);
        EXPECT_FALSE(list.sortAscending());
        expectRowsWhole(c.keys);

        // A third click goes back to ascending, so clicks on one column switch between the two
        // orders.
        clickHeader(list, 0);
        EXPECT_EQ(column(list, 0), c.ascending);
    }
}

TEST_F(ReportCtrlTest, ClickOnAnotherColumnStartsAscendingAndSelectionFollowsTheRow) {
    fill({"9", "100", "10"});
    list.selectRow(1); // "100"
    clickHeader(list, 0);
    // The selected "100" is at row 2 after the ascending sort and at row 0 after the descending
    // one, and selection and focus follow it there.
    clickHeader(list, 0); // descending: 100, 10, 9
    EXPECT_TRUE(list.isRowSelected(0));
    EXPECT_TRUE(list.isRowFocused(0));
    EXPECT_FALSE(list.isRowSelected(2));

    clickHeader(list, 1); // tags row0, row1, row2 ascending
    EXPECT_TRUE(list.sortAscending());
    EXPECT_EQ(list.sortColumn(), 1);
    // The tags sort ascending into their original order, which puts "100" back at row 1.
    EXPECT_EQ(column(list, 0), (QStringList{"9", "100", "10"}));
    EXPECT_TRUE(list.isRowSelected(1));
    EXPECT_TRUE(list.isRowFocused(1));
}

TEST_F(ReportCtrlTest, SortingSwitchedOffIgnoresHeaderClicksAndResetsState) {
    fill({"9", "100", "10"});
    clickHeader(list, 0);
    ASSERT_EQ(list.sortColumn(), 0);
    list.setHeaderSorting(false);
    // Switching sorting off clears the sort column at once. Later header clicks leave newly added
    // rows in the order they were inserted.
    EXPECT_EQ(list.sortColumn(), -1);
    list.deleteAllRows();
    for (const char* key : {"3", "1", "2"})
        list.addRow({QString::fromLatin1(key), QString()});
    clickHeader(list, 0);
    EXPECT_EQ(column(list, 0), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(list.sortColumn(), -1);
}

TEST_F(ReportCtrlTest, BackgroundColourRuleForRowsAndColumnsOutOfRange) {
    struct Case {
        int row, column;
        QList<QPoint> painted; // (column, row)
    };
    const QList<QPoint> all{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    // With both in range one cell is painted. A column out of range or -1 paints the whole row,
    // and a row out of range paints the whole column. Both out of range paint every cell.
    const Case cases[] = {
        {1, 2, {{2, 1}}},
        {1, 3, {{0, 1}, {1, 1}, {2, 1}}}, // column out of range: whole row
        {1, -1, {{0, 1}, {1, 1}, {2, 1}}},
        {5, 1, {{1, 0}, {1, 1}}}, // row out of range: whole column
        {-1, -1, all},
        {2, 7, all},
    };
    const QColor red(255, 25, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        CReportCtrl grid;
        for (int i = 0; i < 3; ++i)
            grid.addColumn(QString::number(i));
        grid.addRow({"a", "b", "c"});
        grid.addRow({"d", "e", "f"});
        // The colour of an unpainted cell, read before any change, is what every cell not in the
        // list must keep.
        const QColor window = grid.itemBackground(0, 0);
        grid.setItemBackground(c.row, c.column, red);
        for (const QPoint& cell : all)
            EXPECT_EQ(grid.itemBackground(cell.y(), cell.x()), c.painted.contains(cell) ? red : window)
                << cell.y() << ":" << cell.x();
    }
}

TEST_F(ReportCtrlTest, ColumnsAddedLaterGetColoursInEveryRow) {
    fill({"1", "2"});
    const int added = list.addColumn(QStringLiteral("Neu"));
    // A column added after the rows exist still has a colour in each row, starting at the
    // palette's Base colour. Painting it leaves the older columns as they were.
    EXPECT_EQ(list.itemBackground(1, added), list.palette().color(QPalette::Base));
    list.setItemBackground(-1, added, QColor(1, 2, 3));
    EXPECT_EQ(list.itemBackground(0, added), QColor(1, 2, 3));
    EXPECT_EQ(list.itemBackground(0, 0), colourFor(0));
}

TEST_F(ReportCtrlTest, SpaceNeitherTicksNorChangesSelection) {
    fill({"a", "b", "c"});
    list.setFocus();
    list.selectRow(1);
    QTest::keyClick(&list, Qt::Key_Space);
    // Neither Space nor Ctrl+Space changes the tick or the selection.
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(list.isRowChecked(1));
    EXPECT_TRUE(list.isRowSelected(1));
    EXPECT_FALSE(list.isRowSelected(0));
}

TEST_F(ReportCtrlTest, TickingARowMakesItTheOnlySelectedAndFocusedRow) {
    fill({"a", "b", "c"});
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.selectRow(0);
    ASSERT_FALSE(list.isRowChecked(1));

    // Where the style puts the check box of row 1.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.visualItemRect(list.item(1, 0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The click point comes from the style's own placement of the check indicator, so the test
    // does not depend on the platform's layout.
    const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());

    EXPECT_TRUE(list.isRowChecked(1));
    EXPECT_TRUE(list.isRowSelected(1));
    EXPECT_FALSE(list.isRowSelected(0));
    EXPECT_TRUE(list.isRowFocused(1));
    // Ticking by mouse selects the row, clears every other selection, focuses the row and gives
    // the control keyboard focus.
    EXPECT_TRUE(list.hasFocus());
}

} // namespace
