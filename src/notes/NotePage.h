#pragma once
#include "platform/PrintPage.h"

#include <QStringList>
#include <functional>

// How a note is laid out on the printer's paper.
namespace notes {

struct NoteLayout {
    int margin = 0;       // 10 mm, the left edge of every line
    int available = 0;    // the width a line may take
    int lineStep = 0;     // 5 mm
    printpage::Font font; // Arial, 4 mm
};
NoteLayout noteLayout(const printpage::Paper& paper);

using TextWidth = std::function<int(const QString&)>;

// The printed lines: every line of the note grown a character at a time while it fits the width,
// then cut at its last blank (the blank dropped) when more of the line follows; a word longer than
// the width is cut where it no longer fits. Empty lines are not printed.
QStringList printedLines(const QString& editorText, int available, const TextWidth& width);

// The lines one below the other from the top, on as many pages as they need.
QList<printpage::Items> notePages(const QStringList& lines, const NoteLayout& layout, int pageHeight);

} // namespace notes
