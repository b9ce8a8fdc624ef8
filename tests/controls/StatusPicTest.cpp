/*
 * Tests SStatusPic, a lamp that shows either a coloured disc or a disc with an icon. Setting a
 * colour drops the icon, and setting an icon slot switches to icon mode. Its animations run on a
 * frame timer and end after their duration as measured by the installed Clock. Stopping the
 * animation, or a new icon or colour, restores or replaces the icon so that no pending frame draws
 * over it.
 */
#include "controls/ControlStyle.h"
#include "controls/IconSet.h"
#include "controls/SStatusPic.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Lets a frame timer with interval 0 fire a few times.
void runFrames(int passes = 5) {
    // With a frame interval of 0, each pass of the event loop lets the timer fire once more.
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents();
}

class StatusPicTest : public ::testing::Test {
protected:
    // A fixed clock is installed so that advanceSeconds alone moves the time an animation sees;
    // the destructor removes it again.
    StatusPicTest() : clock(QDateTime(QDate(2024, 3, 1), QTime(8, 0))) { Clock::install(&clock); }
    ~StatusPicTest() override { Clock::install(nullptr); }

    FixedClock clock;
    SStatusPic lamp;
};

TEST_F(StatusPicTest, ColourDropsTheIconAndIconSwitchesToIconMode) {
    lamp.setIconSlot(IconSet::kLogo);
    EXPECT_EQ(lamp.mode(), SStatusPic::DiscWithIcon);
    // Icons from slots are held at 256×256.
    EXPECT_EQ(lamp.icon().size(), QSize(256, 256));
    lamp.setLampColour(QColor(255, 25, 30));
    EXPECT_EQ(lamp.mode(), SStatusPic::DiscOnly);
    EXPECT_TRUE(lamp.icon().isNull());
    EXPECT_EQ(lamp.lampColour(), QColor(255, 25, 30));
}

TEST_F(StatusPicTest, PaintsDiscInsideBackgroundUnderTheBezel) {
    controlstyle::setBackground(QColor(10, 20, 30));
    lamp.resize(100, 100);
    lamp.setLampColour(QColor(255, 25, 30));
    const QImage shot = lamp.grab().toImage();
    // The background is reset to an invalid colour after the grab so that it does not carry over
    // to other tests.
    controlstyle::setBackground(QColor());
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(10, 20, 30));
    // The centre is plain disc colour; the bezel only covers the rim and the upper gloss.
    EXPECT_EQ(QColor(shot.pixel(50, 52)), QColor(255, 25, 30));
    // Rim of the bezel: greyish, not disc and not background.
    const QColor rim(shot.pixel(50, 94));
    // The disc's red and blue differ by 230, so a difference below 60 shows the rim is greyish and
    // not disc colour.
    EXPECT_LT(qAbs(rim.red() - rim.blue()), 60);
}

TEST_F(StatusPicTest, LampAnimationSwingsAndStopRestoresTheOriginalIcon) {
    lamp.setIconSlot(IconSet::kLogo);
    const QImage original = lamp.icon();
    lamp.setFrameInterval(0);
    lamp.startLampAnimation();
    // Starting the lamp animation chooses the swing kind with a duration of 5.
    EXPECT_EQ(lamp.animationKind(), lamp::Swing);
    EXPECT_EQ(lamp.animationDuration(), 5);
    ASSERT_TRUE(lamp.isAnimating());
    runFrames();
    EXPECT_NE(lamp.icon(), original);
    // Frames rotate the icon within its original size, so it changes but keeps its dimensions.
    EXPECT_EQ(lamp.icon().size(), original.size());

    lamp.stopLampAnimation();
    EXPECT_FALSE(lamp.isAnimating());
    EXPECT_EQ(lamp.icon(), original);
    // Nothing left pending that could draw over the restored icon.
    runFrames();
    EXPECT_EQ(lamp.icon(), original);
}

TEST_F(StatusPicTest, AnimationEndsByItselfAfterItsDuration) {
    lamp.setIconSlot(IconSet::kAlarmLight);
    const QImage original = lamp.icon();
    lamp.setFrameInterval(0);
    lamp.startLampAnimation();
    runFrames();
    clock.advanceSeconds(4);
    runFrames();
    // With 4 seconds gone the animation still runs; at 5 seconds, its duration, it stops and puts
    // the original icon back.
    EXPECT_TRUE(lamp.isAnimating());
    clock.advanceSeconds(1);
    runFrames();
    EXPECT_FALSE(lamp.isAnimating());
    EXPECT_EQ(lamp.icon(), original);
}

TEST_F(StatusPicTest, NewIconOrColourDuringAnimationIsNotOverwrittenByAFrame) {
    lamp.setIconSlot(IconSet::kLogo);
    lamp.setFrameInterval(0);
    lamp.startLampAnimation();
    runFrames();
    // A new icon during animation stops the animation, so later frames show the new picture
    // instead of drawing over it.
    lamp.setIconSlot(IconSet::kNetworkDevice);
    const QImage house = IconSet::image(IconSet::kNetworkDevice);
    runFrames();
    EXPECT_FALSE(lamp.isAnimating());
    EXPECT_EQ(lamp.icon(), house);

    lamp.startLampAnimation();
    runFrames();
    // A new colour during animation likewise ends in disc-only mode with no icon.
    lamp.setLampColour(QColor(51, 235, 51));
    runFrames();
    EXPECT_TRUE(lamp.icon().isNull());
    EXPECT_EQ(lamp.mode(), SStatusPic::DiscOnly);
}

TEST_F(StatusPicTest, AnimationNeedsAnIconAndUnknownKindsLeaveTheIconAlone) {
    lamp.setLampColour(QColor(0, 76, 153));
    // A disc without an icon has nothing to move, so the animation does not start.
    lamp.startLampAnimation();
    EXPECT_FALSE(lamp.isAnimating());

    lamp.setIconSlot(IconSet::kPrinter);
    const QImage original = lamp.icon();
    lamp.setFrameInterval(0);
    lamp.setAnimationKind(11);
    lamp.setAnimationDuration(0);
    lamp.startAnimation();
    runFrames();
    // With duration 0 and the clock standing still, the animation keeps running; kind 11 is
    // unknown, so no frame changes the icon.
    EXPECT_TRUE(lamp.isAnimating());
    EXPECT_EQ(lamp.icon(), original);
    lamp.stopLampAnimation();
}

} // namespace
