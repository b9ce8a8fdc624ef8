/*
 * A painted status lamp: a filled disc, an optional icon clipped to a circle inside it, an overlay
 * picture and a caption, all sized from the widget's smaller side. A timer on the UI thread
 * animates the icon. startAnimation keeps the untouched icon in m_original and builds a
 * lamp::Motion; nextFrame draws each frame from that original; stopLampAnimation puts it back.
 * Setting a colour or a new icon stops any animation first.
 */
#include "controls/SStatusPic.h"

#include "controls/ControlStyle.h"
#include "controls/IconSet.h"
#include "platform/Clock.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// One animation frame: the original picture moved as the frame says, same size.
QImage drawFrame(const QImage& source, const lamp::Frame& frame) {
    // Each frame is drawn from the original image, so movements never add up across frames; areas
    // the moved picture leaves stay transparent.
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const qreal w = source.width();
    const qreal h = source.height();
    // Rotation turns about the picture's centre, not its top-left corner.
    if (frame.angle != 0) {
        p.translate(w / 2, h / 2);
        p.rotate(frame.angle);
        p.translate(-w / 2, -h / 2);
    }
    p.drawImage(QPointF(frame.dx, frame.dy), source);
    // With dx = 10 on a 64 px wide picture, the copy drawn at -54 fills the first 10 columns the
    // shifted picture left empty.
    if (frame.wrap) {
        // What leaves one edge comes in at the other.
        if (frame.dx != 0)
            p.drawImage(QPointF(frame.dx - w, 0), source);
        if (frame.dy != 0)
            p.drawImage(QPointF(0, frame.dy - h), source);
    }
    return out;
}
} // namespace

SStatusPic::SStatusPic(QWidget* parent) : QWidget(parent), m_colour(controlstyle::buttonFace()) {
    // The glass bezel is fetched at the first paint: at start it is still being drawn on a worker.
    m_timer.setInterval(kFrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SStatusPic::nextFrame);
}

void SStatusPic::setLampColour(const QColor& colour) {
    stopLampAnimation();
    m_colour = colour;
    m_mode = DiscOnly;
    // Without an icon, startAnimation does nothing until a new icon is set.
    m_icon = QImage();
    update();
}

void SStatusPic::setIcon(const QImage& icon) {
    // A frame drawn after this would overwrite the new icon with the old one moved.
    stopLampAnimation();
    m_icon = icon;
    m_mode = DiscWithIcon;
    update();
}

void SStatusPic::setIconSlot(int slot) { setIcon(IconSet::image(slot)); }

void SStatusPic::setOverlayIcon(const QImage& overlay) {
    // Marking the overlay as chosen keeps paintEvent from replacing it with the bezel; a null
    // image draws no overlay. Clearing the scaled copy forces a rescale at the next paint, even at
    // an unchanged size.
    m_overlayChosen = true;
    m_overlay = overlay;
    m_scaledOverlay = QImage();
    update();
}

void SStatusPic::setIconInset(double percent) {
    m_inset = percent;
    update();
}

void SStatusPic::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void SStatusPic::startAnimation() {
    if (m_icon.isNull() || m_running)
        return;
    m_running = true;
    m_original = m_icon;
    // The motion gets the icon's size, so its frames are computed for that picture.
    m_motion.emplace(m_kind, m_icon.width(), m_icon.height());
    m_started = Clock::current().now();
    m_timer.start();
}

void SStatusPic::startLampAnimation() {
    // Stopping first clears m_running, which startAnimation would otherwise refuse; the kind and
    // duration set here stay for later startAnimation calls.
    stopLampAnimation();
    m_kind = lamp::Swing;
    m_durationSeconds = kLampAnimationSeconds;
    startAnimation();
}

void SStatusPic::stopLampAnimation() {
    m_timer.stop();
    if (!m_running)
        return;
    m_running = false;
    m_icon = m_original;
    m_original = QImage();
    m_motion.reset();
    update();
}

void SStatusPic::nextFrame() {
    if (!m_running || !m_motion)
        return;
    // secsTo counts whole seconds, so the animation ends at the first frame once 5 full seconds
    // have passed; a duration of 0 skips the check and runs until stopped.
    if (m_durationSeconds > 0 && m_started.secsTo(Clock::current().now()) >= m_durationSeconds) {
        stopLampAnimation();
        return;
    }
    const lamp::Frame frame = m_motion->next();
    // A frame that says not to draw keeps the previous picture but still repaints.
    if (frame.draw)
        m_icon = drawFrame(m_original, frame);
    update();
}

void SStatusPic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), controlstyle::background());

    // For a 64 × 64 widget s is 64: the disc is 51.2 px across, and with the default inset of 20
    // the icon circle is 64 − 25.6 = 38.4 px.
    const qreal s = qMin(width(), height());
    const QPointF centre = QRectF(rect()).center();
    auto square = [&](qreal side) {
        return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
    };

    // Disc of 0.8 times the lamp.
    p.setPen(QPen(m_colour, 1));
    p.setBrush(m_colour);
    p.drawEllipse(square(s - 0.2 * s));

    if (m_mode == DiscWithIcon && !m_icon.isNull()) {
        const QRectF circle = square(s - 2 * m_inset / 100.0 * s);
        // An inset of 50 or more leaves no circle, and the icon is not drawn.
        if (circle.width() > 0) {
            p.save();
            QPainterPath clip;
            clip.addEllipse(circle);
            p.setClipPath(clip);
            const QSize target = circle.size().toSize();
            p.drawImage(circle, IconSet::scaled(m_icon, target));
            p.restore();
        }
    }

    if (!m_overlayChosen) {
        m_overlay = IconSet::image(IconSet::kGlassBezel);
        m_overlayChosen = true;
    }
    if (!m_overlay.isNull()) {
        // Rounded down to even, then 4 px added: s = 63 gives 66 and s = 64 gives 68, so the
        // overlay reaches slightly past the lamp.
        const int side = (int(s) & ~1) + 4;
        const QRectF box = square(side);
        // The bezel never changes while the lamp animates: scaled once per size.
        if (m_scaledOverlay.size() != box.size().toSize())
            m_scaledOverlay = IconSet::scaled(m_overlay, box.size().toSize());
        p.drawImage(box, m_scaledOverlay);
    }

    if (!m_caption.isEmpty()) {
        QFont f = font();
        // A font set on the widget wins; otherwise a fixed 12 pt font replaces the inherited one.
        if (!testAttribute(Qt::WA_SetFont)) {
            f = QFont(QStringLiteral("Segoe UI"));
            f.setPointSize(12);
        }
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, m_caption);
    }
}
