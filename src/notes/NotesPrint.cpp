/*
 * Prints the shift note on the default printer once a printer is found, valid and started. The
 * paper gives the layout, the printer's own text widths wrap the lines, and notePages splits them
 * into pages that are drawn one after the other.
 */
#include "notes/NotesPrint.h"

#include "notes/NotePage.h"
#include "platform/PrintDevice.h"
#include "platform/Prompter.h"

namespace notes {

void printNotes(const QString& editorText) {
    const std::unique_ptr<PrintDevice> printer = PrintDevice::defaultPrinter();
    if (!printer) {
        Prompter::current().message(QStringLiteral("Keine Druckereinstellungen gefunden."));
        return;
    }
    if (!printer->isValid()) {
        Prompter::current().message(QStringLiteral("Drucker konnte nicht initialisiert werden."));
        return;
    }
    if (!printer->begin(QStringLiteral("Notizen-Druck"))) {
        Prompter::current().message(
            QString::asprintf("Fehler beim Starten des Druckvorgangs: %d", printer->errorCode()));
        return;
    }
    const printpage::Paper paper = printer->paper();
    const NoteLayout layout = noteLayout(paper);
    const QStringList lines = printedLines(editorText, layout.available, [&](const QString& text) {
        return printer->textWidth(text, layout.font);
    });
    // An empty note gives no lines and a single empty page.
    const QList<printpage::Items> pages = notePages(lines, layout, paper.heightPx);
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // A failed page break leaves the remaining pages unprinted, but end still closes the job.
        if (page > 0 && !printer->newPage())
            break;
        for (const printpage::Item& item : pages[page])
            printer->draw(item);
    }
    printer->end();
}

} // namespace notes
