/*
 * Turns the SVG pictures compiled in as resources into icons, images and pixmaps. Every accessor
 * goes through svgData, which checks the slot range, registers the resources once and reads the
 * slot's file. An empty result means no picture and gives a null icon or image. Icons wrap the
 * bytes in SlotIconEngine, which renders the SVG again at each size asked for, while image keeps a
 * process-wide cache of rendered images keyed by slot and size.
 */
#include "controls/IconSet.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace, as the resource initialiser requires: the pictures live in a static
// library, so nothing else would pull them into the executable.
static void initIconResources() { Q_INIT_RESOURCE(icons); }

namespace IconSet {
namespace {

// The slot number is zero-padded to two digits, so slot 7 reads :/icons/slot_07.svg.
QString resourcePath(int slot) { return QString::asprintf(":/icons/slot_%02d.svg", slot); }

void render(const QByteArray& svg, QPainter& painter, const QRectF& target) {
    QSvgRenderer renderer(svg);
    // A target that is not square does not stretch the picture.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter, target);
}

QImage renderImage(const QByteArray& svg, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent so whatever the SVG leaves unpainted stays see-through.
    img.fill(Qt::transparent);
    QPainter painter(&img);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    render(svg, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

// Renders the slot's SVG at the size the icon is drawn at; disabled icons are greyed out.
class SlotIconEngine final : public QIconEngine {
public:
    explicit SlotIconEngine(QByteArray svg) : m_svg(std::move(svg)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Renders in device pixels and tags the pixmap with the ratio, so a 16x16 rect on a
        // ratio-2 screen gets a sharp 32x32 render; a painter without a device counts as ratio 1.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        if (size.isEmpty())
            return {};
        QImage img = renderImage(m_svg, size);
        if (mode == QIcon::Disabled) {
            // Converting to grey drops the alpha, so the original alpha is put back before the
            // result is faded to half opacity on a transparent image.
            QImage grey = img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(img.format());
            grey.setAlphaChannel(img.convertToFormat(QImage::Format_Alpha8));
            QImage faded(size, QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::transparent);
            QPainter p(&faded);
            p.setOpacity(0.5);
            p.drawImage(0, 0, grey);
            p.end();
            img = faded;
        }
        return QPixmap::fromImage(img);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SlotIconEngine(m_svg); }
    QString key() const override { return QStringLiteral("MehloraSlot"); }

private:
    QByteArray m_svg;
};

} // namespace

void initResources() {
    // A function-local static runs the registration once, however many accessors call this.
    static const bool loaded = (initIconResources(), true);
    Q_UNUSED(loaded);
}

CheckBoxSlots checkBoxSlots(int style) {
    // Style 2 and any unknown style share the default pair.
    switch (style) {
    case 0:
        return {13, 15};
    case 1:
        return {16, 17};
    case 3:
        return {37, 36};
    case 4:
        return {43, 42};
    default:
        return {18, 19};
    }
}

QByteArray svgData(int slot) {
    // Out-of-range slots return before the resources are touched.
    if (slot < 0 || slot >= kSlotCount)
        return {};
    initResources();
    QFile file(resourcePath(slot));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool hasPicture(int slot) { return !svgData(slot).isEmpty(); }

QIcon icon(int slot) {
    QByteArray svg = svgData(slot);
    return svg.isEmpty() ? QIcon() : QIcon(new SlotIconEngine(std::move(svg)));
}

QImage image(int slot, QSize size) {
    // The lamp asks for the same few pictures again at every initialisation and every reading.
    static QMutex mutex;
    static QHash<QPair<int, QPair<int, int>>, QImage> cache;
    const auto key = qMakePair(slot, qMakePair(size.width(), size.height()));
    {
        QMutexLocker lock(&mutex);
        // Only the lookup and the insert hold the mutex and rendering happens outside it, so two
        // threads missing the same key both render and the later insert replaces the entry.
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return *found;
    }
    const QByteArray svg = svgData(slot);
    // Missing pictures and empty sizes return null without being cached, so each such call reads
    // the file again.
    if (svg.isEmpty() || size.isEmpty())
        return {};
    const QImage rendered = renderImage(svg, size);
    QMutexLocker lock(&mutex);
    cache.insert(key, rendered);
    return rendered;
}

QImage image(int slot, int size) { return image(slot, QSize(size, size)); }

QPixmap pixmap(int slot, int size) { return QPixmap::fromImage(image(slot, size)); }

QImage scaled(const QImage& source, QSize size) {
    if (source.isNull() || size.isEmpty())
        return {};
    // Area-averaging filter: stays smooth also when shrinking by a large factor.
    return source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QIcon programIcon() { return icon(kLogo); }

bool writeProgramIcon(const QString& path) {
    const QByteArray svg = svgData(kLogo);
    // Short-circuits, so no file is written when the logo has no picture.
    return !svg.isEmpty() && atomicfile::write(path, svg);
}

} // namespace IconSet
