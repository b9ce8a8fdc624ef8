#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// What a printed page is made of, in the printer's device pixels, free of any device.
namespace printpage {

// The paper as the printer reports it: dots per inch and the printable width in pixels and in
// whole millimetres.
struct Paper {
    int dpiX = 0;
    int dpiY = 0;
    int widthPx = 0;
    int widthMm = 0;
    int heightPx = 0;

    // Whole pixels per millimetre across the paper; never 0.
    int pixelsPerMm() const { return widthMm > 0 ? qMax(1, widthPx / widthMm) : 1; }
};

// Arial at a height in device pixels; weight 400 is normal, 600 semi-bold.
struct Font {
    int heightPx = 0;
    int weight = 400;
};

// A line of text with its top-left corner, a picture in a box, or an empty box to tick by hand.
struct Item {
    enum class Kind { Text, Picture, Logo, Box };
    Kind kind = Kind::Text;
    QRect box; // for text only the top-left corner counts
    QString text;
    Font font;
};

using Items = QList<Item>;

inline Item text(int x, int y, const QString& text, Font font) {
    return Item{Item::Kind::Text, QRect(x, y, 0, 0), text, font};
}

inline Item box(const QRect& rect) { return Item{Item::Kind::Box, rect, QString(), Font()}; }

} // namespace printpage
