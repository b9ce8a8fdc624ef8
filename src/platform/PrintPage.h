#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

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

// Pieces of at most `columns` characters, cut before the last blank among them.
inline QStringList wrap(const QString& text, int columns) {
    QStringList pieces;
    QString rest = text.trimmed();
    while (rest.size() > columns) {
        qsizetype cut = rest.left(columns + 1).lastIndexOf(u' ');
        if (cut < 1)
            cut = columns;
        pieces.append(rest.left(cut).trimmed());
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty() || pieces.isEmpty())
        pieces.append(rest);
    return pieces;
}

// Characters of Arial at `heightPx` that fit `widthPx`, on the safe side.
inline int columnsFor(int widthPx, int heightPx, double charWidth = 0.56) {
    return qMax(4, int(widthPx / (charWidth * qMax(1, heightPx))));
}

// The width in pixels that `characters` of Arial at `heightPx` take at most: figures and most
// letters stay well within it.
inline int widthFor(int characters, int heightPx, double charWidth = 0.6) {
    return int(characters * charWidth * qMax(1, heightPx)) + 1;
}

// "Seite n von m" at `numberAt` of every page of a list, and its legend from `legendAt` down, one line
// every `lineStep` pixels.
inline void finishPages(QList<Items>& pages, QPoint numberAt, Font numberFont, QPoint legendAt,
                        const QStringList& legend, Font legendFont, int lineStep) {
    const int count = int(pages.size());
    for (int n = 0; n < count; ++n) {
        Items& items = pages[n];
        items.append(text(numberAt.x(), numberAt.y(), QStringLiteral("Seite %1 von %2").arg(n + 1).arg(count),
                          numberFont));
        int y = legendAt.y();
        for (const QString& line : legend) {
            items.append(text(legendAt.x(), y, line, legendFont));
            y += lineStep;
        }
    }
}

} // namespace printpage
