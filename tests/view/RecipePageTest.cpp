/*
 * Checks two parts of the recipe page that are called directly, with no printer or window.
 * narrowPieces splits one note line into pieces for narrow paper. layout places the non-text
 * items, and which ones it places depends on the paper and on whether a picture size is given.
 */
#include "view/RecipePage.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

// The cut goes at the last blank within 39 characters, and that blank starts the next piece. "Teig
// nach dem Kneten abdecken und 20" is 36 characters, and "Minuten" would run past 39. In the last
// case the leading blank is the only one, so the first piece is 1 + 38 = 39 characters.
TEST(RecipePage, LongNoteLinesOnNarrowPaperAreCutBeforeTheLastBlank) {
    const struct {
        QString line;
        QStringList pieces;
    } cases[] = {
        {s("Teig nach dem Kneten abdecken und 20 Minuten ruhen"),
         {s("Teig nach dem Kneten abdecken und 20"), s(" Minuten ruhen")}},
        {QString(39, u'a'), {QString(39, u'a')}},
        // No blank to cut at, or only the one the piece starts with: cut at 39 characters.
        {QString(100, u'b'), {QString(39, u'b'), QString(39, u'b'), QString(22, u'b')}},
        {u' ' + QString(45, u'c'), {u' ' + QString(38, u'c'), QString(7, u'c')}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recipepage::narrowPieces(c.line), c.pieces) << c.line.toStdString();
}

TEST(RecipePage, PictureAndLogoOnlyOnWidePaper) {
    recipepage::Snapshot snapshot;
    snapshot.title = s("Roggenbrot");
    // Text items are dropped and the rest are kept in order, so Picture before Logo means the
    // picture is emitted first. The two papers differ only in their third and fourth values.
    const auto kinds = [&](const printpage::Paper& paper, QSize picture) {
        QList<printpage::Item::Kind> found;
        for (const printpage::Item& item : recipepage::layout(snapshot, paper, picture))
            if (item.kind != printpage::Item::Kind::Text)
                found.append(item.kind);
        return found;
    };
    const printpage::Paper a4{600, 600, 4960, 210, 7016};
    const printpage::Paper roll{600, 600, 1889, 80, 7016};
    EXPECT_EQ(kinds(a4, QSize(300, 200)),
              (QList<printpage::Item::Kind>{printpage::Item::Kind::Picture, printpage::Item::Kind::Logo}));
    // With an empty QSize no picture item is placed, but the logo still is.
    EXPECT_EQ(kinds(a4, QSize()), QList<printpage::Item::Kind>{printpage::Item::Kind::Logo});
    EXPECT_TRUE(kinds(roll, QSize(300, 200)).isEmpty());
    // The picture fills the right half less 100 pixels, in its own proportions.
    const printpage::Item picture = recipepage::layout(snapshot, a4, QSize(300, 200)).first();
    // The right half of 4960 starts at 2480 and is 2480 − 100 = 2380 wide. A 300 × 200 picture at
    // 2380 wide is 2380 × 200 ÷ 300 = 1586.67 high, which becomes 1586.
    EXPECT_EQ(picture.box, QRect(2480, 460, 2380, 1586));
}
