/*
 * Tests SButton by rendering it off screen with grab() and sampling single pixels for face, frame,
 * shadow, text and picture colours in disabled, pressed, focused, hovered and check-box states.
 * near() compares only RGB within a tolerance, so small blending differences pass. enter() and
 * leave() send the events straight to the widget, so hover is tested without a real mouse. Click
 * behaviour is checked through QSignalSpy on parentNotified and through isTicked().
 */
#include "controls/SButton.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage shot(SButton& b) { return b.grab().toImage(); }

// Alpha is ignored; the default of 3 allows for rounding in antialiased painting.
bool near(QColor a, QColor b, int tolerance = 3) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

void enter(SButton& b) {
    // Local, scene and global positions are all (5, 5), inside any button here.
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&b, &event);
}

void leave(SButton& b) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &event);
}

TEST(SButton, DisabledButtonPaintsGreyFaceAndGreyTextAndIgnoresHover) {
    SButton b(QStringLiteral("Speichern"));
    b.resize(160, 40);
    b.setFaceColour(QColor(127, 255, 0));
    b.setTextColour(Qt::black);
    b.setHoverEffect(true);

    const QImage enabledShot = shot(b);
    EXPECT_TRUE(near(enabledShot.pixel(20, 20), QColor(127, 255, 0)));

    b.setEnabled(false);
    enter(b);
    // The hover effect is on, yet a disabled button does not take hover.
    EXPECT_FALSE(b.isHovered());
    const QImage disabled = shot(b);
    EXPECT_TRUE(near(disabled.pixel(20, 20), QColor(200, 200, 200)));
    // (140, 8) sits near the top-right corner, so the grey covers the whole face, not only the
    // middle.
    EXPECT_TRUE(near(disabled.pixel(140, 8), QColor(200, 200, 200)));
    // The text is grey: its darkest pixels are about 128, none black.
    int darkest = 255;
    // Scans every pixel for the darkest grey; 118..150 rules out black text (0) and a text-less
    // face (200).
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            darkest = qMin(darkest, qGray(disabled.pixel(x, y)));
    EXPECT_GE(darkest, 118);
    EXPECT_LE(darkest, 150);
}

TEST(SButton, PictureAtTheTopIsTheButtonHeightLessTen) {
    SButton b(QStringLiteral("Bild"));
    b.resize(100, 60);
    b.setFaceColour(Qt::white);
    QPixmap red(64, 64);
    red.fill(Qt::red);
    b.setButtonIcon(QIcon(red));
    // On a 60 px button the picture is 50 px square from y = 5, covering rows 5..54; centred at x
    // = 50 it spans 25..74, so x = 22 shows the white face.
    b.setImageAlignment(0);
    const QImage image = shot(b);
    // Fifty pixels high from y = 5: red at the top and bottom rows of the picture, face around.
    EXPECT_TRUE(near(image.pixel(50, 6), Qt::red));
    EXPECT_TRUE(near(image.pixel(50, 53), Qt::red));
    EXPECT_TRUE(near(image.pixel(22, 30), Qt::white));
}

TEST(SButton, CheckBoxFocusIsATenPixelFrameSixPixelsInside) {
    QWidget window;
    SButton b(QStringLiteral("Temperatur Protokoll"), &window);
    b.resize(240, 60);
    b.setFaceColour(Qt::white);
    b.setCheckBoxMode(true);
    // The window must be shown before focus can arrive; qWaitFor polls because focus follows
    // window activation.
    window.show();
    b.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.hasFocus(); }));
    const QImage image = shot(b);
    // The frame covers 6..15 px in from each edge: y = 7 and 15 hit the top band, x = 233 (240 −
    // 7) the right band, y = 52 the bottom band.
    for (const QPoint& inside : {QPoint(120, 7), QPoint(120, 15), QPoint(233, 30), QPoint(120, 52)})
        EXPECT_TRUE(near(image.pixel(inside), QColor(255, 215, 0))) << inside.x() << "," << inside.y();
    EXPECT_TRUE(near(image.pixel(120, 3), Qt::white));
}

TEST(SButton, HoverShowsAShadowOnlyWithEffectOnAndEndsOnLeave) {
    SButton b(QStringLiteral("OK"));
    b.resize(120, 40);
    b.setFaceColour(QColor(255, 124, 121));
    enter(b);
    // Without setHoverEffect(true), entering does not set hovered.
    EXPECT_FALSE(b.isHovered());

    b.setHoverEffect(true);
    enter(b);
    ASSERT_TRUE(b.isHovered());
    // The black shadow shows in the rounded bottom-right corner, below-right of the face.
    const QImage withShadow = shot(b);
    // (118, 38) is two pixels in from the bottom-right corner of the 120 × 40 button: dark with
    // the shadow, lighter than 100 after leaving.
    EXPECT_LT(qGray(withShadow.pixel(118, 38)), 40);
    leave(b);
    EXPECT_FALSE(b.isHovered());
    EXPECT_GT(qGray(shot(b).pixel(118, 38)), 100);
}

TEST(SButton, PressedFrameIsYellowOrBlueOnAYellowFace) {
    struct Case {
        QColor face;
        QColor frame;
    };
    // The frame is yellow on a green face but blue on a yellow face, and also on a slightly
    // different yellow, (255, 204, 0).
    const Case cases[] = {
        {QColor(127, 255, 0), QColor(255, 215, 0)},
        {QColor(255, 215, 0), QColor(0, 40, 255)},
        {QColor(255, 204, 0), QColor(0, 40, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.name().toStdString());
        SButton b(QStringLiteral("X"));
        b.resize(120, 40);
        b.setFaceColour(c.face);
        b.setDown(true);
        const QImage image = shot(b);
        // The frame at x = 5 gets a wider tolerance of 10; x = 12 must already be plain face.
        EXPECT_TRUE(near(image.pixel(5, 20), c.frame, 10));
        EXPECT_TRUE(near(image.pixel(12, 20), c.face));
    }
}

TEST(SButton, ClickTogglesInCheckBoxModeOtherwiseNotifiesParent) {
    SButton b(QStringLiteral("Gerät aktiv"));
    b.resize(160, 30);
    b.setControlId(1041);
    b.setNotifyParent(true);
    QSignalSpy notified(&b, &SButton::parentNotified);

    QTest::mouseClick(&b, Qt::LeftButton);
    ASSERT_EQ(notified.size(), 1);
    // The signal carries the control id first and the button itself second.
    EXPECT_EQ(notified.at(0).at(0).toInt(), 1041);
    EXPECT_EQ(notified.at(0).at(1).value<SButton*>(), &b);

    b.setCheckBoxMode(true);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.isTicked());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.isTicked());
    // Check-box clicks only toggle the tick; the count stays at the one earlier notification.
    EXPECT_EQ(notified.size(), 1);
}

TEST(SButton, CheckBoxPictureChangesWithTheTickedState) {
    SButton b(QStringLiteral("Wahl"));
    b.resize(160, 30);
    b.setCheckBoxMode(true);
    b.setCheckBoxStyle(0);
    const QImage unticked = shot(b);
    b.setTicked(true);
    const QImage ticked = shot(b);
    // Style 0: an empty box becomes a blue box; the picture sits 15 px from the left.
    const QColor centreTicked(ticked.pixel(15 + 7, 15));
    EXPECT_GT(centreTicked.blue(), centreTicked.red() + 60);
    // Comparing the whole 20 × 20 region proves the picture changed, not only one pixel.
    EXPECT_NE(unticked.copy(15, 5, 20, 20), ticked.copy(15, 5, 20, 20));
}

} // namespace
