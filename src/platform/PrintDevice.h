#pragma once
#include "platform/PrintPage.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

// The printer seen by the program: the default printer chosen without a dialog, or a PDF file with
// the same page. One job, page after page, drawn with a painter of its own.
class PrintDevice {
public:
    using Route = std::function<std::unique_ptr<PrintDevice>()>;

    ~PrintDevice();
    PrintDevice(const PrintDevice&) = delete;
    PrintDevice& operator=(const PrintDevice&) = delete;

    // The default printer; nullptr when none is set up.
    static std::unique_ptr<PrintDevice> defaultPrinter();
    // A PDF file of the given paper size and resolution, without margins.
    static std::unique_ptr<PrintDevice> pdfFile(const QString& path, const QSizeF& paperMm, int dpi);
    // Sends what the default printer would get elsewhere (a PDF file, or nothing); an empty route
    // restores the real default printer. For tests and checks without a printer.
    static void routeDefaultPrinter(Route route);

    // The name of the printer or the path of the file.
    QString name() const;
    // False when the printer cannot be used at all.
    bool isValid() const;
    printpage::Paper paper() const;
    // Turns a portrait page on its side before the job starts; a landscape page stays.
    void turnLandscape();

    // Starts the job under a document name with its first page; false when it is refused.
    bool begin(const QString& documentName);
    // The system's error number of a refused start, 0 when it gave none.
    int errorCode() const { return m_error; }
    bool newPage();
    // Ends the job; false when ending the page failed and the job was aborted.
    bool end();

    int textWidth(const QString& text, const printpage::Font& font);
    // Draws a text item, a box, or a picture item with the given image scaled into its box.
    void draw(const printpage::Item& item, const QImage& image = QImage());
    // Draws the text items of a page; pictures are left to `draw`.
    void drawTexts(const printpage::Items& items);
    // Draws the box items of a page; the others are left alone.
    void drawBoxes(const printpage::Items& items);
    // Lets `paint` draw a picture of `size` pixels into the box, scaled to fill it: lines and texts
    // stay lines and texts on the page, sharp at any resolution and small in a PDF.
    void drawScaled(const QRect& box, const QSize& size, const std::function<void(QPainter&)>& paint);

private:
    explicit PrintDevice(std::unique_ptr<QPrinter> printer);
    void useFont(const printpage::Font& font);
    // A text laid out once per font: its glyphs for drawing, its width for measuring.
    struct Shaped {
        QList<QGlyphRun> runs;
        int width = 0;
    };
    // Per font: its face and the texts laid out.
    struct FontTexts {
        QRawFont raw;
        QHash<QString, Shaped> texts;
    };
    const Shaped& shaped(const QString& text, const printpage::Font& font);
    Shaped layOut(const QString& text, const QRawFont& raw) const;

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_error = 0;
    // The font set on the painter, and its ascent.
    printpage::Font m_font;
    bool m_fontSet = false;
    // Laid-out texts per font (height << 16 | weight).
    QHash<qint64, FontTexts> m_fonts;
};
