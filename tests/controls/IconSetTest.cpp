/*
 * Tests the icon lookup by slot number. Every slot in a fixed list must give a real picture at
 * small and large sizes, and slots outside the list must give null results. Scaling must blend
 * pixels smoothly, each check-box style must map to its slot pair, and the program logo must be
 * written to disk byte for byte as its SVG data.
 */
#include "controls/IconSet.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Slots expected to carry a picture; -1, 0, 1, 5 and 70 upward are tested below as having none.
const int kNamedSlots[] = {4, 13, 15, 16, 17, 18, 19, 25, 26, 28, 34, 36, 37, 42, 43, 59, 64, 65};

// Share of pixels that are not fully transparent.
double coverage(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0;
    // The share lies between 0 and 1; both image checks below pass only for a partly transparent
    // picture.
    return double(covered) / (image.width() * image.height());
}

TEST(IconSet, EveryNamedSlotHasAPictureAtSmallAndLargeSizes) {
    for (int slot : kNamedSlots) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(IconSet::hasPicture(slot));
        // Square sizes are checked at both ends; each image must come back exactly size by size,
        // not merely fit inside it.
        for (int size : {32, 256}) {
            const QImage image = IconSet::image(slot, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            // A real picture, not a blank or a filled square.
            EXPECT_GT(coverage(image), 0.15);
            EXPECT_LT(coverage(image), 1.0);
        }
        const QIcon icon = IconSet::icon(slot);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(48).size(), QSize(48, 48));
    }
}

TEST(IconSet, SlotsWithoutPictureGiveNoIcon) {
    for (int slot : {-1, 0, 1, 5, 70, 71, 72, 1000}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(IconSet::hasPicture(slot));
        EXPECT_TRUE(IconSet::icon(slot).isNull());
        EXPECT_TRUE(IconSet::image(slot, 32).isNull());
        EXPECT_TRUE(IconSet::pixmap(slot, 32).isNull());
    }
}

TEST(IconSet, ScalingIsSmooth) {
    // A hard black/white edge shrunk by 8 must give in-between greys, not only the two extremes.
    QImage source(64, 64, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x / 4 + y / 4) % 2)
                source.setPixel(x, y, qRgb(0, 0, 0));
    const QImage small = IconSet::scaled(source, QSize(8, 8));
    ASSERT_EQ(small.size(), QSize(8, 8));
    const int grey = qGray(small.pixel(3, 3));
    EXPECT_GT(grey, 60);
    EXPECT_LT(grey, 200);
}

TEST(IconSet, CheckBoxSlotsByStyle) {
    struct Case {
        int style, unticked, ticked;
    };
    // Styles 0 to 4 each have their own pair; style 9 is unknown and gets the same pair as style
    // 2.
    const Case cases[] = {{0, 13, 15}, {1, 16, 17}, {2, 18, 19}, {3, 37, 36}, {4, 43, 42}, {9, 18, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(IconSet::checkBoxSlots(c.style).unticked, c.unticked);
        EXPECT_EQ(IconSet::checkBoxSlots(c.style).ticked, c.ticked);
    }
}

TEST(IconSet, ProgramIconIsTheLogoForWindowAndDesktopEntry) {
    EXPECT_FALSE(IconSet::programIcon().isNull());
    TempDir dir;
    const QString path = dir.file(QStringLiteral("icons/mehlora.svg"));
    // The icons folder is created first because writing into a folder that does not exist fails,
    // as the last check shows.
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("icons"))));
    ASSERT_TRUE(IconSet::writeProgramIcon(path));
    EXPECT_EQ(dir.read(QStringLiteral("icons/mehlora.svg")), IconSet::svgData(IconSet::kLogo));
    EXPECT_FALSE(IconSet::writeProgramIcon(dir.file(QStringLiteral("missing/folder/x.svg"))));
}

} // namespace
