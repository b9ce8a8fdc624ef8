#include "notes/NotePage.h"

namespace notes {

namespace {
constexpr int kTop = 10;

void wrapLine(const QString& line, int available, const TextWidth& width, QStringList& out) {
    qsizetype pos = 0;
    while (pos < line.size()) {
        qsizetype n = 0;
        while (pos + n < line.size() && width(line.mid(pos, n + 1)) <= available)
            ++n;
        // A character wider than the paper still goes, alone, so that the loop moves on.
        n = qMax<qsizetype>(n, 1);
        const QString piece = line.mid(pos, n);
        const qsizetype blank = pos + n < line.size() ? piece.lastIndexOf(u' ') : -1;
        if (blank >= 0) {
            out.append(piece.left(blank));
            pos += blank + 1;
        } else {
            out.append(piece);
            pos += n;
        }
    }
}
} // namespace

NoteLayout noteLayout(const printpage::Paper& paper) {
    NoteLayout layout;
    layout.margin = int(paper.dpiX * 10 / 25.4);
    layout.available = paper.widthPx - 2 * layout.margin;
    layout.lineStep = paper.widthMm > 0 ? paper.widthPx * 5 / paper.widthMm : 0;
    layout.font = printpage::Font{int(paper.dpiY * 4 / 25.4), 400};
    return layout;
}

QStringList printedLines(const QString& editorText, int available, const TextWidth& width) {
    // Each line of the note is wrapped on its own: a line break ends a piece, so the line after a
    // short one is not cut early and no half of a CR LF pair reaches the paper.
    QStringList wrapped;
    for (const QString& line : editorText.split(u'\n'))
        wrapLine(line, available, width, wrapped);
    wrapped.removeAll(QString());
    return wrapped;
}

QList<printpage::Items> notePages(const QStringList& lines, const NoteLayout& layout, int pageHeight) {
    QList<printpage::Items> pages(1);
    int y = kTop;
    for (const QString& line : lines) {
        if (y + layout.font.heightPx > pageHeight && !pages.last().isEmpty()) {
            pages.append(printpage::Items());
            y = kTop;
        }
        pages.last().append(printpage::text(layout.margin, y, line, layout.font));
        y += layout.lineStep;
    }
    return pages;
}

} // namespace notes
