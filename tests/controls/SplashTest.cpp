/*
 * Tests CSplashScreenEx. create() takes a parent, a picture, the colour to treat as transparent,
 * flags for position and fading, and a display time. The window gets the picture's size and a mask
 * cut from the transparent colour. Text drawn over the picture changes the image. Where the
 * platform cannot fade, showing and hiding happen at once, and a display time hides the window by
 * itself.
 */
#include "controls/CSplashScreenEx.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CSplashScreenEx, TakesTheOutlineOfItsPictureAndShowsText) {
    const QPixmap bitmap = CSplashScreenEx::programBitmap();
    ASSERT_FALSE(bitmap.isNull());
    CSplashScreenEx splash;
    // The picture's transparent colour cuts the window's shape; its corners are rounded.
    splash.create(nullptr, bitmap, CSplashScreenEx::kTransparent, CSplashScreenEx::CenterOnScreen, 0);
    EXPECT_EQ(splash.size(), bitmap.size());
    const QRegion shape = splash.mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0))); // rounded corner
    EXPECT_TRUE(shape.contains(QPoint(bitmap.width() / 2, bitmap.height() / 2)));
    // The shape worked out on any thread is the window system's mask of the transparent colour.
    const QRegion mask(bitmap.createMaskFromColor(CSplashScreenEx::kTransparent, Qt::MaskInColor));
    // The symmetric difference is empty only if the window's shape matches the mask cut from the
    // colour.
    EXPECT_TRUE(shape.xored(mask).isEmpty());
    EXPECT_FALSE(shape.isEmpty());

    splash.setText(QStringLiteral("Version 1.0.0.0"));
    splash.setTextColour(QColor(0, 0, 0));
    const QImage withText = splash.grab().toImage();
    splash.setText(QString());
    // Clearing the text must change the painted image, which shows the text is drawn over the
    // picture.
    EXPECT_NE(splash.grab().toImage(), withText);
}

TEST(CSplashScreenEx, ShowAndHideAtOnceWhereWindowsCannotFade) {
    ASSERT_FALSE(CSplashScreenEx::canFade()); // offscreen platform
    CSplashScreenEx splash;
    // An invalid colour gives no transparent colour, so the window gets no mask.
    splash.create(nullptr, CSplashScreenEx::programBitmap(), QColor(),
                  CSplashScreenEx::FadeIn | CSplashScreenEx::FadeOut, 0);
    EXPECT_TRUE(splash.mask().isEmpty());
    splash.showSplash();
    EXPECT_TRUE(splash.isVisible());
    // Without fading, the window shows at full opacity straight away instead of rising to it.
    EXPECT_DOUBLE_EQ(splash.windowOpacity(), 1.0);
    splash.hideSplash();
    EXPECT_FALSE(splash.isVisible());
}

TEST(CSplashScreenEx, DisplayTimeHidesTheWindow) {
    CSplashScreenEx splash;
    splash.create(nullptr, CSplashScreenEx::programBitmap(), QColor(), {}, 1);
    splash.showSplash();
    EXPECT_TRUE(splash.isVisible());
    // The window must hide itself; the wait allows up to 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 30000));
}

} // namespace
