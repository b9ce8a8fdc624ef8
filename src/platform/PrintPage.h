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

// A printed list on A4 or a receipt roll: a title and a row of captions at the top of every page,
// rows below that move to a new page when they do not fit, "Seite n von m" and a legend at the foot.
class ListPages {
public:
    explicit ListPages(const Paper& paper)
        : mm(paper.pixelsPerMm()), titleFont{6 * mm, 600}, headFont{3 * mm, 600},
          bodyFont{qMax(1, 35 * mm / 10), 400}, legendFont{qMax(1, 25 * mm / 10), 400}, lineHeight(5 * mm),
          left(8 * mm), right(paper.widthPx - 8 * mm), top(8 * mm), m_paperHeight(paper.heightPx) {}

    const int mm;
    const Font titleFont;
    const Font headFont;
    const Font bodyFont;
    const Font legendFont;
    const int lineHeight;
    const int left;
    const int right;
    const int top;

    // Starts the first page; the captions stand at their x on every page's header.
    void begin(const QString& title, const QList<std::pair<int, QString>>& captions,
               const QStringList& legend) {
        m_title = title;
        m_captions = captions;
        for (const QString& line : legend)
            m_legend.append(wrap(line, columnsFor(right - left, legendFont.heightPx)));
        m_bottom = m_paperHeight - 8 * mm - int(m_legend.size()) * legendLine() - 2 * mm;
        y = header();
    }
    // A new page when `height` more does not fit on this one (unless little stands on it yet).
    void room(int height) {
        if (y + height > m_bottom && y > top + 20 * mm) {
            m_pages.append(page);
            page.clear();
            y = header();
        }
    }
    // A line of the body at (x, atY) of the page being filled.
    void add(int x, int atY, const QString& line) { page.append(text(x, atY, line, bodyFont)); }
    QList<Items> finish() {
        m_pages.append(page);
        const int count = int(m_pages.size());
        for (int n = 0; n < count; ++n) {
            Items& items = m_pages[n];
            items.append(text(right - 30 * mm, top + 2 * mm,
                              QStringLiteral("Seite %1 von %2").arg(n + 1).arg(count), headFont));
            int lineY = m_bottom + 2 * mm;
            for (const QString& line : std::as_const(m_legend)) {
                items.append(text(left, lineY, line, legendFont));
                lineY += legendLine();
            }
        }
        return m_pages;
    }

    Items page; // the page being filled
    int y = 0;  // where its next row goes

private:
    int legendLine() const { return 4 * mm; }
    int header() {
        int at = top;
        page.append(text(left, at, m_title, titleFont));
        at += 9 * mm;
        for (const auto& [x, caption] : std::as_const(m_captions))
            page.append(text(x, at, caption, headFont));
        at += 4 * mm;
        page.append(text(left, at, QString(int((right - left) / (0.6 * headFont.heightPx)), u'_'), headFont));
        return at + 5 * mm;
    }

    const int m_paperHeight;
    QString m_title;
    QList<std::pair<int, QString>> m_captions;
    QStringList m_legend;
    int m_bottom = 0;
    QList<Items> m_pages;
};

} // namespace printpage
