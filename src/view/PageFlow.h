#pragma once
#include "platform/PrintPage.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

// Printed pages laid out top to bottom: lines that wrap at blanks, tables whose columns take the
// width their texts need, and a new page whenever the next block does not fit. Nothing runs past
// the printable width.
namespace pageflow {

// The width of a text in device pixels as the printer draws it.
using TextWidth = std::function<int(const QString& text, const printpage::Font& font)>;
// A width from the font's height alone, for pages laid out without a printer.
int estimatedWidth(const QString& text, const printpage::Font& font);

// The columns of a table: where each starts and how wide it is, in the font that lets the wrapping
// column keep a useful width. Figures stand right-aligned in their column.
struct Table {
    QStringList header;
    QList<int> x;
    QList<int> width;
    QList<bool> right;
    int wrapping = 0; // the column that takes the rest of the line and wraps
    printpage::Font font;
    printpage::Font bold;
};

class Flow {
public:
    // `topMm` leaves room above the first line of every page (a header put in afterwards).
    Flow(const printpage::Paper& paper, const TextWidth& measure, int topMm = 15);

    int top() const { return m_top; }
    // Tables repeat the same figures many times: each text is measured once per font.
    int width(const QString& text, const printpage::Font& font) const;
    int lineHeight(const printpage::Font& font) const { return font.heightPx * 3 / 2; }

    // Starts a new page unless `height` fits below the current line (or the page is still empty).
    void ensure(int height);
    void newPage();
    // A text from `x` to the right edge, wrapped at blanks.
    void line(const QString& text, const printpage::Font& font, int x = -1);
    // "Label: text", the text wrapped under itself.
    void labelled(const QString& label, const QString& text, const printpage::Font& font);
    // Column widths from the widest text of each column; `right` marks figure columns; `wrapping`
    // (-1 for the last) takes the rest. The font steps down while that would be narrower than a
    // fifth of the line.
    Table table(const QStringList& header, const QList<QStringList>& rows, const QList<bool>& right = {},
                int wrapping = -1) const;
    // One row; the wrapping cell over as many lines as it needs. The row's top.
    int row(const Table& table, const QStringList& cells, const printpage::Font& font);
    // Words as far as they fit; a word wider than the line is cut where it must be.
    QStringList wrap(const QString& text, int available, const printpage::Font& font) const;
    void gap(double lines = 0.5) { y += int(lineHeight(body) * lines); }

    const TextWidth& measure;
    const int mm;
    const int left;
    const int right;
    const int bottom;
    const printpage::Font body, bold, title, heading;
    int y = 0;
    QList<printpage::Items> pages;
    // Drawn at the top of a page that a table runs onto.
    std::function<void()> continuation;

private:
    int m_top;
    mutable QHash<qint64, QHash<QString, int>> m_widths; // per font (height << 16 | weight)
};

} // namespace pageflow
