#include "platform/PrintDevice.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QMarginsF>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <algorithm>
#include <cerrno>

namespace {
QMutex gRouteLock;
PrintDevice::Route gRoute;

QFont arial(const printpage::Font& font) {
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(qMax(1, font.heightPx));
    arial.setWeight(QFont::Weight(qBound(1, font.weight, 1000)));
    arial.setStyleStrategy(QFont::PreferAntialias);
    return arial;
}
} // namespace

PrintDevice::PrintDevice(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer)) {
    // Positions count from the printable area's corner, as on a printer's device context.
    m_printer->setFullPage(false);
}

PrintDevice::~PrintDevice() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

std::unique_ptr<PrintDevice> PrintDevice::defaultPrinter() {
    Route route;
    {
        QMutexLocker lock(&gRouteLock);
        route = gRoute;
    }
    if (route)
        return route();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Qt keeps A4 for any printer that can take it; the printer's own default paper (a receipt
    // roll, say) and its printable area are what a job without a dialog must use.
    const QPageSize paper = info.defaultPageSize();
    if (paper.isValid()) {
        printer->setPageSize(paper);
        printer->setPageMargins(printer->pageLayout().minimumMargins(), printer->pageLayout().units());
    }
    return std::unique_ptr<PrintDevice>(new PrintDevice(std::move(printer)));
}

std::unique_ptr<PrintDevice> PrintDevice::pdfFile(const QString& path, const QSizeF& paperMm, int dpi) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(dpi);
    printer->setPageSize(QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return std::unique_ptr<PrintDevice>(new PrintDevice(std::move(printer)));
}

void PrintDevice::routeDefaultPrinter(Route route) {
    QMutexLocker lock(&gRouteLock);
    gRoute = std::move(route);
}

QString PrintDevice::name() const {
    return m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName()
                                                            : m_printer->printerName();
}

bool PrintDevice::isValid() const { return m_printer->isValid(); }

printpage::Paper PrintDevice::paper() const {
    const QRectF pixels = m_printer->pageRect(QPrinter::DevicePixel);
    const QRectF mm = m_printer->pageRect(QPrinter::Millimeter);
    printpage::Paper paper;
    paper.dpiX = m_printer->logicalDpiX();
    paper.dpiY = m_printer->logicalDpiY();
    paper.widthPx = int(pixels.width());
    paper.widthMm = qRound(mm.width());
    paper.heightPx = int(pixels.height());
    return paper;
}

void PrintDevice::turnLandscape() {
    const QRectF page = m_printer->pageLayout().fullRectPoints();
    if (page.width() < page.height())
        m_printer->setPageOrientation(QPageLayout::Landscape);
}

bool PrintDevice::begin(const QString& documentName) {
    m_printer->setDocName(documentName);
    m_painter = std::make_unique<QPainter>();
    errno = 0;
    if (!m_painter->begin(m_printer.get())) {
        m_error = errno;
        m_painter.reset();
        return false;
    }
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                              QPainter::SmoothPixmapTransform);
    m_fontSet = false;
    return true;
}

bool PrintDevice::newPage() { return m_painter && m_printer->newPage(); }

bool PrintDevice::end() {
    if (!m_painter)
        return false;
    const bool ended = m_painter->end();
    m_painter.reset();
    if (!ended)
        m_printer->abort();
    return ended;
}

void PrintDevice::useFont(const printpage::Font& font) {
    // A report draws tens of thousands of texts in a few fonts: a font is made only when it changes.
    if (m_fontSet && font.heightPx == m_font.heightPx && font.weight == m_font.weight)
        return;
    m_painter->setFont(arial(font));
    m_font = font;
    m_fontSet = true;
}

int PrintDevice::textWidth(const QString& text, const printpage::Font& font) {
    if (!m_painter)
        return QFontMetrics(arial(font), m_printer.get()).horizontalAdvance(text);
    return shaped(text, font).width;
}

void PrintDevice::draw(const printpage::Item& item, const QImage& image) {
    if (!m_painter)
        return;
    if (item.kind == printpage::Item::Kind::Box) {
        drawBoxes({item});
        return;
    }
    if (item.kind != printpage::Item::Kind::Text) {
        if (!image.isNull())
            m_painter->drawImage(QRectF(item.box), image);
        return;
    }
    drawTexts({item});
}

PrintDevice::Shaped PrintDevice::layOut(const QString& text, const QRawFont& raw) const {
    // Text of Latin letters, figures and punctuation that the face holds whole is set glyph by glyph
    // from the face's own advances and kerning: no shaping engine, and what is measured is what is
    // drawn. Other text (another script, combining marks, a character the face lacks) goes through
    // the text layout, which shapes it and finds a font for every character.
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0x300) || (u >= 0x2000 && u < 0x2300);
    };
    if (raw.isValid() && std::all_of(text.begin(), text.end(), plain)) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        if (glyphs.size() == text.size() && !glyphs.contains(0u)) {
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
            QList<QPointF> positions;
            positions.reserve(glyphs.size());
            QPointF at(0.0, raw.ascent());
            for (const QPointF& advance : advances) {
                positions.append(at);
                at.rx() += advance.x();
            }
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            return {{run}, qRound(at.x())};
        }
    }
    QTextLayout layout(text, m_painter->font(), m_printer.get());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return {layout.glyphRuns(), m_painter->fontMetrics().horizontalAdvance(text)};
}

const PrintDevice::Shaped& PrintDevice::shaped(const QString& text, const printpage::Font& font) {
    useFont(font);
    // A report repeats the same dates and figures thousands of times, and a page measures a text
    // before it draws it: each is laid out once per font. The runs start at the top of the text, as
    // the item's corner does.
    FontTexts& fontTexts = m_fonts[(qint64(font.heightPx) << 16) | font.weight];
    if (!fontTexts.raw.isValid()) {
        // The face the text layout picks for this printer, not one loaded anew.
        const QList<QGlyphRun> sample = layOut(QStringLiteral("0"), QRawFont()).runs;
        if (!sample.isEmpty())
            fontTexts.raw = sample.first().rawFont();
    }
    auto found = fontTexts.texts.constFind(text);
    if (found == fontTexts.texts.cend())
        found = fontTexts.texts.insert(text, layOut(text, fontTexts.raw));
    return *found;
}

void PrintDevice::drawTexts(const printpage::Items& items) {
    if (!m_painter)
        return;
    for (const printpage::Item& item : items)
        if (item.kind == printpage::Item::Kind::Text)
            for (const QGlyphRun& run : shaped(item.text, item.font).runs)
                m_painter->drawGlyphRun(item.box.topLeft(), run);
}

void PrintDevice::drawBoxes(const printpage::Items& items) {
    QList<QRect> boxes;
    for (const printpage::Item& item : items)
        if (item.kind == printpage::Item::Kind::Box)
            boxes.append(item.box);
    if (!m_painter || boxes.isEmpty())
        return;
    // A line of a tenth of a millimetre or more, as a pen draws it on paper; one pen for the page.
    m_painter->save();
    m_painter->setPen(QPen(Qt::black, qMax(1, paper().pixelsPerMm() / 4)));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRects(boxes.constData(), int(boxes.size()));
    m_painter->restore();
}

void PrintDevice::drawScaled(const QRect& box, const QSize& size,
                             const std::function<void(QPainter&)>& paint) {
    if (!m_painter || size.isEmpty())
        return;
    m_painter->save();
    m_painter->translate(box.topLeft());
    m_painter->scale(double(box.width()) / size.width(), double(box.height()) / size.height());
    m_painter->setClipRect(QRect(QPoint(0, 0), size));
    paint(*m_painter);
    m_painter->restore();
}
