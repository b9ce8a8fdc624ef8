#pragma once
#include "view/RecipePage.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <functional>

class PrintDevice;
class QTableWidget;
class SStatusPic;

namespace recipeprint {

// What became of a print job.
struct Outcome {
    enum class Kind { Printed, SavedAsPdf, Refused, NotSaved };
    Kind kind = Kind::Printed;
    QString where; // the printer's name or the PDF file's path
};

// The folder below the program folder that takes the pages of a user without a printer.
inline const QString kPdfFolderName = QStringLiteral("Ausdrucke");

// The controls of the recipe view, read on the UI thread.
recipepage::Snapshot snapshotOf(const QString& title, const QTableWidget* ingredients,
                                const QTableWidget* weighings, const QString& total, const QString& notes,
                                const QString& picturePath);

// Draws the recipe page, picture and logo included, on the device's current page.
void drawRecipePage(PrintDevice& device, const recipepage::Snapshot& snapshot);

// "<recipe> <date> <time>.pdf", with characters that a file name cannot hold replaced.
QString pdfFileName(const QString& title, const QDateTime& time);

// Prints the page on the default printer or, when there is none, as an A4 PDF into the folder
// "Ausdrucke" of the program folder. Touches no widget, so it runs on a worker thread.
Outcome printPage(const recipepage::Snapshot& snapshot, const QString& programFolder, const QDateTime& time);

// Draws a document with `draw` on the default printer or, when there is none, into a PDF of paper
// `pdfPaperMm` named after `title` in the folder "Ausdrucke"; `landscape` turns a printer's page.
using Drawer = std::function<bool(PrintDevice& device)>;
Outcome printOrSave(const QString& title, const QString& programFolder, const QDateTime& time,
                    const QSizeF& pdfPaperMm, bool landscape, const Drawer& draw);
// Pages of text laid out for the printer's paper, drawn page by page: on the default printer (turned
// when `landscape`) or into an A4 PDF named after `title`, landscape or portrait.
using Pages = std::function<QList<printpage::Items>(const printpage::Paper& paper)>;
Outcome printPages(const QString& title, const QString& programFolder, const QDateTime& time, bool landscape,
                   const Pages& pages);
// The same with a file name of the caller's, ".pdf" included; " (2)" and so on keep an older file.
Outcome printOrSaveAs(const QString& pdfName, const QString& programFolder, const QSizeF& pdfPaperMm,
                      bool landscape, const Drawer& draw);

// The line for the message area; empty when the page went to the printer. `what` names the
// document saved as PDF.
QString messageLine(const Outcome& outcome, const QString& what = QStringLiteral("Rezept"));

} // namespace recipeprint

// Prints the shown recipe in a worker thread, one job at a time. The status lamp shows the printer
// in light blue while the job runs and turns red when it is done.
class RecipePrinter : public QObject {
    Q_OBJECT
public:
    using MessageLine = std::function<void(const QString&)>;

    RecipePrinter();
    // Waits for a job still running: its page is finished, not cut off.
    ~RecipePrinter() override;

    // A second press within this time of the first is the same request: a double press prints once,
    // also when the first page was written faster than that.
    static constexpr qint64 kDoublePressMs = 800;

    // Starts the job; false, and nothing happens, while one is running or right after one started.
    bool print(const recipepage::Snapshot& snapshot, const QString& programFolder, SStatusPic* lamp,
               MessageLine messageLine);
    bool busy() const { return m_busy; }

Q_SIGNALS:
    void finished();

private:
    void jobDone();

    QFutureWatcher<recipeprint::Outcome> m_watcher;
    QPointer<SStatusPic> m_lamp;
    MessageLine m_messageLine;
    QDateTime m_started;
    bool m_busy = false;
};
