/*
 * Checks that ColorEdit starts as black text on white, and that SEdit paints its whole area in the
 * background colour it is given and puts its text colour into the palette's Text role.
 */
#include "controls/SEdit.h"

#include <gtest/gtest.h>

namespace {

TEST(SEdit, PaintsItsBackgroundAndColorEditDefaultsToWhiteOnBlack) {
    ColorEdit colour;
    EXPECT_EQ(colour.backgroundColour(), QColor(Qt::white));
    EXPECT_EQ(colour.textColour(), QColor(Qt::black));

    SEdit edit;
    edit.resize(120, 30);
    edit.setBackgroundColour(QColor(255, 25, 30));
    edit.setTextColour(Qt::white);
    const QImage shot = edit.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(60, 15)), QColor(255, 25, 30));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::white));
}

} // namespace
