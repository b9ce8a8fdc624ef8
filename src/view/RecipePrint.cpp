/*
 * Prints a recipe page or other laid-out pages on the default printer or, when none is set up,
 * writes a PDF into the program folder's "Ausdrucke" folder, and turns the result into a line for
 * the message area. snapshotOf reads the widgets on the UI thread. printPage, printOrSave and
 * printPages all lead to printOrSaveAs, which picks the device and calls a drawer that begins,
 * draws and ends the document. RecipePrinter runs printPage on a worker thread through
 * QtConcurrent, one job at a time; when the watcher reports the job finished, it recolours the
 * status lamp, passes the message on and emits finished.
 */
#include "view/RecipePrint.h"

#include "controls/IconSet.h"
#include "controls/SStatusPic.h"
#include "platform/Clock.h"
#include "platform/NativePaths.h"
#include "platform/PrintDevice.h"
#include "view/IngredientColumns.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTableWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace recipeprint {

namespace {
const QColor kPrintingLamp(154, 210, 255);
const QColor kDoneLamp(255, 25, 30);
constexpr QSizeF kA4Mm(210.0, 297.0);
// Resolution of the PDF in dots per inch.
constexpr int kPdfDpi = 600;

// A cell without an item reads as empty text.
QString cell(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

// The program's logo and name, drawn once.
const QImage& printLogo() {
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // thread-safe.
    static const QImage logo = [] {
        QImage image(recipepage::kLogoSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The icon is a 180 px square with a 10 px margin, and the name starts 20 px to its right.
        const int side = image.height() - 20;
        painter.drawImage(QPoint(10, 10), IconSet::image(IconSet::kLogo, side));
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(56);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(QColor(138, 90, 28));
        painter.drawText(QRect(side + 20, 0, image.width() - side - 20, image.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mehlora"));
        return image;
    }();
    return logo;
}

QImage loadPicture(const QString& path) {
    QFile file;
    // An empty path or an unreadable file gives a null image, whose empty size makes layout leave
    // the picture out.
    if (path.isEmpty() || !nativepaths::openForReading(file, path))
        return {};
    QImageReader reader(&file);
    return reader.read();
}

// A path in the folder that no earlier page took.
QString freePdfPath(const QString& folder, const QString& name) {
    QString path = folder + name;
    // chopped(4) removes ".pdf": if "Brot.pdf" exists, "Brot (2).pdf", "Brot (3).pdf" and so on
    // are tried until one is free.
    for (int n = 2; QFile::exists(path); ++n)
        path = folder + name.chopped(4) + QStringLiteral(" (%1).pdf").arg(n);
    return path;
}

bool drawPage(PrintDevice& device, const recipepage::Snapshot& snapshot) {
    // On an invalid device or a failed begin, nothing is drawn and end is not called.
    if (!device.isValid() || !device.begin(snapshot.title))
        return false;
    drawRecipePage(device, snapshot);
    return device.end();
}
} // namespace

void drawRecipePage(PrintDevice& device, const recipepage::Snapshot& snapshot) {
    const printpage::Paper paper = device.paper();
    // The picture is loaded only for wide paper; narrow paper gets an empty size, so no picture
    // item is laid out.
    const QImage picture = recipepage::isWide(paper) ? loadPicture(snapshot.picturePath) : QImage();
    // Text and box items are drawn by the device alone, while picture and logo items also need
    // their image.
    for (const printpage::Item& item : recipepage::layout(snapshot, paper, picture.size())) {
        switch (item.kind) {
        case printpage::Item::Kind::Picture:
            device.draw(item, picture);
            break;
        case printpage::Item::Kind::Logo:
            device.draw(item, printLogo());
            break;
        case printpage::Item::Kind::Text:
        case printpage::Item::Kind::Box:
            device.draw(item);
            break;
        }
    }
}

recipepage::Snapshot snapshotOf(const QString& title, const QTableWidget* ingredients,
                                const QTableWidget* weighings, const QString& total, const QString& notes,
                                const QString& picturePath) {
    recipepage::Snapshot snapshot;
    snapshot.title = title;
    using ingredientcolumns::kFixedColumns;
    // Columns from kFixedColumns onward are extra columns; a missing header becomes an empty
    // caption, so headers and cells keep the same count.
    for (int c = kFixedColumns; c < ingredients->columnCount(); ++c) {
        const QTableWidgetItem* header = ingredients->horizontalHeaderItem(c);
        snapshot.extraHeaders.append(header ? header->text() : QString());
    }
    for (int row = 0; row < ingredients->rowCount(); ++row) {
        recipepage::Snapshot::Ingredient ingredient{cell(ingredients, row, 0), cell(ingredients, row, 1), {}};
        for (int c = kFixedColumns; c < ingredients->columnCount(); ++c)
            ingredient.extra.append(cell(ingredients, row, c));
        const QTableWidgetItem* first = ingredients->item(row, 0);
        // A row flagged with kDoughYieldRole in its first cell becomes the dough yield instead of
        // an ingredient; with several flagged rows the last one wins.
        if (first && first->data(ingredientcolumns::kDoughYieldRole).toBool())
            snapshot.doughYield = ingredient;
        else
            snapshot.ingredients.append(ingredient);
    }
    snapshot.total = total;
    for (int row = 0; row < weighings->rowCount(); ++row)
        snapshot.weighings.append(
            {cell(weighings, row, 1), cell(weighings, row, 2), cell(weighings, row, 3)});
    snapshot.notes = notes;
    snapshot.picturePath = picturePath;
    return snapshot;
}

QString pdfFileName(const QString& title, const QDateTime& time) {
    QString name = title.trimmed();
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    // An empty name or one starting with a dot gets "Rezept" in front, e.g. ".x" becomes
    // "Rezept.x".
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("Rezept"));
    // Blanks let the message area wrap the name.
    return name + time.toString(QStringLiteral(" yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".pdf");
}

Outcome printPage(const recipepage::Snapshot& snapshot, const QString& programFolder, const QDateTime& time) {
    return printOrSave(snapshot.title, programFolder, time, kA4Mm, false,
                       [&snapshot](PrintDevice& device) { return drawPage(device, snapshot); });
}

Outcome printOrSave(const QString& title, const QString& programFolder, const QDateTime& time,
                    const QSizeF& pdfPaperMm, bool landscape, const Drawer& draw) {
    return printOrSaveAs(pdfFileName(title, time), programFolder, pdfPaperMm, landscape, draw);
}

Outcome printPages(const QString& title, const QString& programFolder, const QDateTime& time, bool landscape,
                   const Pages& pages) {
    // A landscape PDF uses A4 turned (297 × 210 mm), while a printer is turned by printOrSaveAs.
    return printOrSave(title, programFolder, time, landscape ? kA4Mm.transposed() : kA4Mm, landscape,
                       [&](PrintDevice& device) {
                           if (!device.isValid() || !device.begin(title))
                               return false;
                           // The pages are laid out only after begin, for the paper of the device
                           // actually used.
                           const QList<printpage::Items> laidOut = pages(device.paper());
                           for (qsizetype n = 0; n < laidOut.size(); ++n) {
                               // Each page after the first needs a new page; if that fails, the
                               // document is ended and the job counts as failed.
                               if (n > 0 && !device.newPage()) {
                                   device.end();
                                   return false;
                               }
                               for (const printpage::Item& item : laidOut[n])
                                   device.draw(item);
                           }
                           return device.end();
                       });
}

Outcome printOrSaveAs(const QString& pdfName, const QString& programFolder, const QSizeF& pdfPaperMm,
                      bool landscape, const Drawer& draw) {
    // Without a default printer, the page is saved as a PDF instead.
    if (std::unique_ptr<PrintDevice> printer = PrintDevice::defaultPrinter()) {
        if (landscape)
            printer->turnLandscape();
        const QString name = printer->name();
        // The printer's name is reported either way; a drawer returning false makes the job
        // Refused.
        return {draw(*printer) ? Outcome::Kind::Printed : Outcome::Kind::Refused, name};
    }
    const QString folder = programFolder + kPdfFolderName + u'/';
    // Creates the folder and any missing parents.
    QDir().mkpath(folder);
    const QString path = freePdfPath(folder, pdfName);
    const std::unique_ptr<PrintDevice> pdf = PrintDevice::pdfFile(path, pdfPaperMm, kPdfDpi);
    if (draw(*pdf))
        return {Outcome::Kind::SavedAsPdf, path};
    // A failed PDF is deleted, but its path is still reported.
    QFile::remove(path);
    return {Outcome::Kind::NotSaved, path};
}

QString messageLine(const Outcome& outcome, const QString& what) {
    const QString where = nativepaths::shown(outcome.where);
    switch (outcome.kind) {
    case Outcome::Kind::Printed:
        // A printed page needs no message.
        return {};
    case Outcome::Kind::SavedAsPdf:
        return QStringLiteral("Kein Drucker eingerichtet: ") + what + QStringLiteral(" gespeichert als ") +
               where;
    case Outcome::Kind::Refused:
        return QStringLiteral("Nicht gedruckt: der Drucker ") + where +
               QStringLiteral(" hat den Auftrag abgelehnt");
    case Outcome::Kind::NotSaved:
        return QStringLiteral("Kein Drucker eingerichtet, und das PDF ließ sich nicht speichern: ") + where;
    }
    return {};
}

} // namespace recipeprint

RecipePrinter::RecipePrinter() {
    // jobDone runs on this object's thread once the worker's future has finished.
    connect(&m_watcher, &QFutureWatcher<recipeprint::Outcome>::finished, this, &RecipePrinter::jobDone);
}

RecipePrinter::~RecipePrinter() { m_watcher.waitForFinished(); }

bool RecipePrinter::print(const recipepage::Snapshot& snapshot, const QString& programFolder,
                          SStatusPic* lamp, MessageLine messageLine) {
    const QDateTime now = Clock::current().now();
    // Refused while a job runs or within 800 ms after the last start: started at 0 ms, a press at
    // 500 ms is refused and one at 900 ms is accepted. A negative difference, from a clock that
    // went back, blocks nothing.
    if (m_busy ||
        (m_started.isValid() && m_started.msecsTo(now) >= 0 && m_started.msecsTo(now) < kDoublePressMs))
        return false;
    m_busy = true;
    m_started = now;
    // The lamp is held weakly, so a lamp destroyed while the job runs is simply skipped in
    // jobDone.
    m_lamp = lamp;
    m_messageLine = std::move(messageLine);
    if (m_lamp) {
        m_lamp->setLampColour(recipeprint::kPrintingLamp);
        m_lamp->setIconSlot(IconSet::kPrinter);
        m_lamp->show();
    }
    m_watcher.setFuture(QtConcurrent::run(
        [snapshot, programFolder, now] { return recipeprint::printPage(snapshot, programFolder, now); }));
    return true;
}

void RecipePrinter::jobDone() {
    const QString line = recipeprint::messageLine(m_watcher.result());
    // Setting the colour stops the lamp's animation and puts the printer icon away.
    if (m_lamp)
        m_lamp->setLampColour(recipeprint::kDoneLamp);
    if (!line.isEmpty() && m_messageLine)
        m_messageLine(line);
    // busy is cleared before finished is emitted, so a receiver sees the printer free; the 800 ms
    // rule still applies.
    m_busy = false;
    Q_EMIT finished();
}
