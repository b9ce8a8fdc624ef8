/*
 * Lays out printed pages as lists of positioned text items. Flow keeps the current y and the page
 * list, and each line, labelled text or table row first calls ensure, which opens a new page when
 * the block would cross the bottom margin. Widths come from the caller's measure function and are
 * cached per font. table fixes the column widths and a font step once, and row then draws each row
 * with them. newPage runs the continuation so that a table's header reappears on every following
 * page.
 */
#include "view/PageFlow.h"

#include <algorithm>

namespace pageflow {

int estimatedWidth(const QString& text, const printpage::Font& font) {
    // The estimate is 0.6 of the font height per character: 10 characters at 50 px give 300 px.
    return int(text.size() * font.heightPx * 0.6);
}

// The margins are 15 mm at the left and right and 18 mm at the bottom, and every font is at least
// one pixel high. The first page is opened here so that pages.last() is valid before anything is
// drawn.
Flow::Flow(const printpage::Paper& paper, const TextWidth& measure, int topMm)
    : measure(measure), mm(paper.pixelsPerMm()), left(15 * mm), right(paper.widthPx - 15 * mm),
      bottom(paper.heightPx - 18 * mm), body{qMax(1, int(3.6 * mm)), 400}, bold{body.heightPx, 600},
      title{qMax(1, 6 * mm), 600}, heading{qMax(1, int(4.6 * mm)), 600}, m_top(topMm * mm) {
    pages.append(printpage::Items());
    y = top();
}

int Flow::width(const QString& text, const printpage::Font& font) const {
    // The key packs the height above the low 16 bits and the weight into them: height 43 and
    // weight 600 give (43 << 16) | 600.
    QHash<QString, int>& widths = m_widths[(qint64(font.heightPx) << 16) | font.weight];
    auto found = widths.constFind(text);
    if (found == widths.cend())
        found = widths.insert(text, measure(text, font));
    return *found;
}

void Flow::ensure(int height) {
    // At the top of a page nothing moves on. A block taller than a page is drawn anyway instead of
    // opening empty pages without end.
    if (y + height <= bottom || y == top())
        return;
    newPage();
}

void Flow::newPage() {
    pages.append(printpage::Items());
    y = top();
    // A table goes on under its header.
    if (continuation) {
        // The continuation is moved out while it runs and put back afterwards. A newPage reached
        // while the header is being drawn therefore does not draw the header again.
        const std::function<void()> repeat = std::move(continuation);
        repeat();
        continuation = repeat;
    }
}

void Flow::line(const QString& text, const printpage::Font& font, int x) {
    x = x < 0 ? left : x;
    for (const QString& part : wrap(text, right - x, font)) {
        ensure(lineHeight(font));
        pages.last().append(printpage::text(x, y, part, font));
        y += lineHeight(font);
    }
}

void Flow::labelled(const QString& label, const QString& text, const printpage::Font& font) {
    // The label is drawn once at the left margin, and the text is indented by the label's width on
    // every wrapped line.
    const int x = left + width(label, font);
    const QStringList parts = wrap(text, right - x, font);
    // This check makes the label and the first text line land on the same page.
    ensure(lineHeight(font));
    pages.last().append(printpage::text(left, y, label, font));
    for (const QString& part : parts) {
        ensure(lineHeight(font));
        pages.last().append(printpage::text(x, y, part, font));
        y += lineHeight(font);
    }
}

Table Flow::table(const QStringList& header, const QList<QStringList>& rows, const QList<bool>& right,
                  int wrapping) const {
    Table table{header, {}, {}, {}, 0, body, bold};
    const int columns = int(header.size());
    // A wrapping index out of range, including -1, picks the last column.
    table.wrapping = wrapping < 0 || wrapping >= columns ? columns - 1 : wrapping;
    for (int c = 0; c < columns; ++c)
        table.right.append(right.value(c, false));
    const int gapPx = 3 * mm;
    // Up to four font sizes are tried, and the loop stops at the first one that leaves the
    // wrapping column at least a fifth of the line. If none does, the 70% size is kept with
    // whatever width remains, at least 1 px.
    for (const double step : {1.0, 0.9, 0.8, 0.7}) {
        table.font = {qMax(1, int(body.heightPx * step)), body.weight};
        table.bold = {table.font.heightPx, bold.weight};
        table.width.clear();
        int fixed = 0;
        for (int c = 0; c < columns; ++c) {
            int widest = 0;
            if (c != table.wrapping) {
                widest = width(header[c], table.bold);
                for (const QStringList& row : rows)
                    widest = std::max(widest, width(row.value(c), table.font));
                fixed += widest + gapPx;
            }
            table.width.append(widest);
        }
        // Here `this->right` is the page margin, because the parameter `right` hides it.
        table.width[table.wrapping] = std::max(1, this->right - left - fixed);
        if (table.width[table.wrapping] >= (this->right - left) / 5)
            break;
    }
    table.x.clear();
    int x = left;
    for (int c = 0; c < columns; ++c) {
        table.x.append(x);
        x += table.width[c] + gapPx;
    }
    return table;
}

int Flow::row(const Table& table, const QStringList& cells, const printpage::Font& font) {
    const int w = table.wrapping;
    const QStringList parts = wrap(cells.value(w), table.width[w], font);
    // The whole row must fit on one page, so the wrapped lines of a cell are not split over two
    // pages unless the row starts at the top of a page.
    ensure(lineHeight(font) * int(parts.size()));
    const int top = y;
    // Cells beyond the table's columns are dropped.
    for (int c = 0; c < int(cells.size()) && c < int(table.x.size()); ++c) {
        if (c == w)
            continue;
        // A right-aligned cell ends at its column's right edge: it starts at x + width minus the
        // text's width.
        const int x = table.right[c] ? table.x[c] + table.width[c] - width(cells[c], font) : table.x[c];
        pages.last().append(printpage::text(x, y, cells[c], font));
    }
    for (const QString& part : parts) {
        const int x = table.right[w] ? table.x[w] + table.width[w] - width(part, font) : table.x[w];
        pages.last().append(printpage::text(x, y, part, font));
        y += lineHeight(font);
    }
    // The returned value is the y of the row's first line, taken before the wrapped lines move y
    // down.
    return top;
}

QStringList Flow::wrap(const QString& text, int available, const printpage::Font& font) const {
    const auto fits = [&](const QString& candidate) { return width(candidate, font) <= available; };
    // A text that fits whole comes back unsplit, with any repeated blanks kept.
    if (fits(text))
        return {text};
    QStringList lines;
    QString current;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = current.isEmpty() ? word : current + u' ' + word;
        if (fits(joined)) {
            current = joined;
            continue;
        }
        if (!current.isEmpty())
            lines.append(current);
        current.clear();
        // A word too wide on its own is cut into the longest pieces that fit, each at least one
        // character. The last piece becomes current so that following words can join it.
        for (QString rest = word; !rest.isEmpty();) {
            qsizetype take = rest.size();
            while (take > 1 && !fits(rest.left(take)))
                --take;
            if (take == rest.size()) {
                current = rest;
                break;
            }
            lines.append(rest.left(take));
            rest = rest.mid(take);
        }
    }
    // A text of blanks alone that is too wide still yields one empty line.
    if (!current.isEmpty() || lines.isEmpty())
        lines.append(current);
    return lines;
}

} // namespace pageflow
