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
    useFont(font);
    return m_painter->fontMetrics().horizontalAdvance(text);
}

void PrintDevice::draw(const printpage::Item& item, const QImage& image) {
    if (!m_painter)
        return;
    if (item.kind == printpage::Item::Kind::Box) {
        // A line of a tenth of a millimetre or more, as a pen draws it on paper.
        const printpage::Paper paper = this->paper();
        m_painter->save();
        m_painter->setPen(QPen(Qt::black, qMax(1, paper.pixelsPerMm() / 4)));
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(item.box);
        m_painter->restore();
        return;
    }
    if (item.kind != printpage::Item::Kind::Text) {
        if (!image.isNull())
            m_painter->drawImage(QRectF(item.box), image);
        return;
    }
    drawTexts({item});
}

const QList<QGlyphRun>& PrintDevice::glyphRuns(const printpage::Item& item) {
    useFont(item.font);
    // A text is laid out once per font: a report repeats the same dates and figures thousands of
    // times. The runs start at the top of the text, as the item's corner does.
    QHash<QString, QList<QGlyphRun>>& runs =
        m_glyphRuns[(qint64(item.font.heightPx) << 16) | item.font.weight];
    auto found = runs.constFind(item.text);
    if (found == runs.cend()) {
        QTextLayout layout(item.text, m_painter->font(), m_printer.get());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        found = runs.insert(item.text, layout.glyphRuns());
    }
    return *found;
}

void PrintDevice::drawTexts(const printpage::Items& items) {
    if (!m_painter)
        return;
    for (const printpage::Item& item : items)
        if (item.kind == printpage::Item::Kind::Text)
            for (const QGlyphRun& run : glyphRuns(item))
                m_painter->drawGlyphRun(item.box.topLeft(), run);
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
