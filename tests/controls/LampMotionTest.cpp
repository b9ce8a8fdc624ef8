/*
 * Tests lamp::Motion, which produces one Frame per next() call for a given animation kind and
 * picture size. A Frame's fields are, in order, draw, angle, dx, dy and wrap. Swing, shakes and
 * rotations change only the angle or the offset. Scrolls step the offset by 5 and wrap it at the
 * picture size. Unknown kinds draw nothing.
 */
#include "controls/LampMotion.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Collects the first count frames of a new Motion; the picture is 40×40 unless given.
std::vector<lamp::Frame> frames(int kind, int count, int width = 40, int height = 40) {
    lamp::Motion motion(kind, width, height);
    std::vector<lamp::Frame> out;
    for (int i = 0; i < count; ++i)
        out.push_back(motion.next());
    return out;
}

std::vector<int> angles(const std::vector<lamp::Frame>& fs) {
    std::vector<int> out;
    for (const auto& f : fs)
        out.push_back(f.angle);
    return out;
}

TEST(LampMotion, SwingRocksBetweenPlusAndMinusThirty) {
    const auto fs = frames(lamp::Swing, 14);
    // Steps of 10 from 0 turn back at +30 and at -30, so one full rock takes 12 frames.
    EXPECT_EQ(angles(fs), (std::vector<int>{10, 20, 30, 20, 10, 0, -10, -20, -30, -20, -10, 0, 10, 20}));
    for (const auto& f : fs) {
        EXPECT_TRUE(f.draw);
        EXPECT_EQ(f.dx, 0);
        EXPECT_EQ(f.dy, 0);
    }
}

TEST(LampMotion, ShakeRunsBetweenPlusAndMinusTen) {
    const std::vector<int> expected{5, 10, 5, 0, -5, -10, -5, 0, 5, 10, 5};
    const auto sideways = frames(lamp::ShakeSideways, 11);
    const auto upDown = frames(lamp::ShakeUpDown, 11);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The sideways shake puts its value in dx and the up-down shake puts it in dy; the angle
        // stays 0 and wrap stays false.
        EXPECT_EQ(sideways[i], (lamp::Frame{true, 0, expected[i], 0, false}));
        EXPECT_EQ(upDown[i], (lamp::Frame{true, 0, 0, expected[i], false}));
    }
}

TEST(LampMotion, RotationStepsTenDegreesAndWrapsAtFullTurn) {
    const auto cw = frames(lamp::RotateClockwise, 37);
    EXPECT_EQ(cw[0].angle, 10);
    // The 36th frame reaches 360, which wraps to 0; counter-clockwise likewise wraps -360 to 0.
    EXPECT_EQ(cw[34].angle, 350);
    EXPECT_EQ(cw[35].angle, 0);
    EXPECT_EQ(cw[36].angle, 10);
    const auto ccw = frames(lamp::RotateCounterClockwise, 37);
    EXPECT_EQ(ccw[0].angle, -10);
    EXPECT_EQ(ccw[35].angle, 0);
    EXPECT_EQ(ccw[36].angle, -10);
}

TEST(LampMotion, ScrollsWrapAroundThePictureSize) {
    struct Case {
        int kind;
        std::vector<int> dx;
        std::vector<int> dy;
    };
    // Picture 12 wide, 7 high: steps of 5 wrap at those sizes, both ways.
    const Case cases[] = {
        {lamp::ScrollDown, {0, 0, 0, 0}, {5, 3, 1, 6}},
        {lamp::ScrollUp, {0, 0, 0, 0}, {2, 4, 6, 1}},
        {lamp::ScrollRight, {5, 10, 3, 8}, {0, 0, 0, 0}},
        {lamp::ScrollLeft, {7, 2, 9, 4}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Worked for width 12 and height 7. Down gives 5, 10 mod 7 = 3, 15 mod 7 = 1 and 20 mod 7
        // = 6. Up gives -5 mod 7 = 2, then 4, 6 and 1. Right gives 5, 10, 15 mod 12 = 3 and 20 mod
        // 12 = 8. Left gives 7, 2, 9 and 4.
        const auto fs = frames(c.kind, 4, 12, 7);
        for (size_t i = 0; i < fs.size(); ++i) {
            EXPECT_TRUE(fs[i].wrap);
            EXPECT_EQ(fs[i].dx, c.dx[i]);
            EXPECT_EQ(fs[i].dy, c.dy[i]);
            EXPECT_EQ(fs[i].angle, 0);
        }
    }
}

TEST(LampMotion, UnknownKindDrawsNothingAndEmptyPictureDoesNotDivideByZero) {
    for (int kind : {-1, 9, 42})
        EXPECT_FALSE(frames(kind, 1)[0].draw);
    // With a 0×0 picture the wrap cannot take a modulus, and the offset stays 0.
    const auto fs = frames(lamp::ScrollDown, 2, 0, 0);
    EXPECT_EQ(fs[1].dy, 0);
}

} // namespace
