/*
 * Paints the whole button itself, in layers: the dialog background, an optional hover shadow, the
 * face clipped to a rounded shape, then either the check-box picture with its caption or the icon
 * and text placed by the alignment, and finally a focus frame. Every setter stores its value and
 * schedules a repaint. Clicks go through onClicked, which either toggles the ticked state or, when
 * asked, tells the parent by control id. The enter, leave and change events keep m_hovered, which
 * shows only as the shadow.
 */
#include "controls/SButton.h"

#include "controls/ControlStyle.h"
#include "controls/IconSet.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kDisabledFace(200, 200, 200);
const QColor kDisabledText(128, 128, 128);
const QColor kFocusYellow(255, 215, 0);
const QColor kFocusBlue(0, 40, 255);
const QColor kAmber(255, 204, 0);
} // namespace

SButton::SButton(QWidget* parent) : SButton(QString(), parent) {}

SButton::SButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_face(controlstyle::buttonFace()), m_text(controlstyle::buttonText()) {
    // With the hover attribute the widget gets hover events and repaints on enter and leave.
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, &SButton::onClicked);
}

void SButton::setFaceColour(const QColor& colour) {
    m_face = colour;
    update();
}

void SButton::setTextColour(const QColor& colour) {
    m_text = colour;
    update();
}

void SButton::setBands(const QList<QColor>& colours) {
    m_bands = colours;
    update();
}

void SButton::setButtonIcon(const QIcon& icon) {
    m_icon = icon;
    update();
}

void SButton::setImageAlignment(int alignment) {
    m_alignment = alignment;
    update();
}

void SButton::setCornerRadius(int radius) {
    m_radius = radius;
    update();
}

void SButton::setFrameWidth(int width) {
    m_frameWidth = width;
    update();
}

void SButton::setHoverEffect(bool on) {
    m_hoverEffect = on;
    // Turning the effect off also clears a hover that is already shown.
    if (!on)
        m_hovered = false;
    update();
}

void SButton::setShadow(bool on) {
    m_shadow = on;
    update();
}

void SButton::setCheckBoxMode(bool on) {
    m_checkBox = on;
    update();
}

void SButton::setCheckBoxStyle(int style) {
    m_checkStyle = style;
    update();
}

void SButton::setTicked(bool ticked) {
    // Only a real change repaints and emits, so setting the same state twice is silent.
    if (m_ticked == ticked)
        return;
    m_ticked = ticked;
    update();
    Q_EMIT tickedChanged(ticked);
}

QSize SButton::sizeHint() const {
    const QSize base = QPushButton::sizeHint();
    // Twenty pixels wider than the push-button hint and at least 28 pixels tall.
    return {base.width() + 20, qMax(base.height(), 28)};
}

void SButton::onClicked() {
    // In check-box mode a click only toggles, through setTicked so that tickedChanged fires, and
    // parentNotified is never emitted.
    if (m_checkBox)
        setTicked(!m_ticked);
    else if (m_notifyParent)
        Q_EMIT parentNotified(m_controlId, this);
}

void SButton::enterEvent(QEnterEvent* event) {
    if (m_hoverEffect && isEnabled()) {
        m_hovered = !m_hovered;
        update();
    }
    QPushButton::enterEvent(event);
}

void SButton::leaveEvent(QEvent* event) {
    // Cleared whether or not the effect is on.
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void SButton::changeEvent(QEvent* event) {
    // Disabling drops the hover, so a disabled button carries no hover state.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hovered = false;
    QPushButton::changeEvent(event);
}

void SButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const bool enabled = isEnabled();
    // The half-pixel inset puts the antialiased edges on pixel centres inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // 1. Background of the dialog around the rounded face.
    p.fillRect(rect(), controlstyle::background());

    // 2. Hover shadow, 5 px right and down.
    if (m_hovered && enabled && m_shadow) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // Drawn before the face, so only the part that sticks out to the right and below stays
        // visible.
        p.drawRoundedRect(face.translated(5, 5), m_radius, m_radius);
    }

    // 3. The face, or its bands.
    const QColor faceColour = enabled ? m_face : kDisabledFace;
    const QColor textColour = enabled ? m_text : kDisabledText;
    QPainterPath shape;
    shape.addRoundedRect(face, m_radius, m_radius);
    p.save();
    p.setClipPath(shape);
    p.fillRect(face, faceColour);
    if (enabled && !m_bands.isEmpty()) {
        // Each band gets an equal share, e.g. 100 px over 3 bands gives 33.33 px each; the extra
        // half pixel overlaps the next band to hide seams at fractional edges.
        const qreal band = face.width() / m_bands.size();
        for (int i = 0; i < m_bands.size(); ++i)
            p.fillRect(QRectF(face.left() + i * band, face.top(), band + 0.5, face.height()), m_bands[i]);
    }
    // Restoring drops the clip, so icons drawn later can reach past the rounded face.
    p.restore();

    p.setFont(font());
    p.setPen(textColour);

    if (m_checkBox) {
        // Check-box mode skips the icon, the text layout and the focus step below; paintCheckBox
        // draws its own.
        paintCheckBox(p, face, faceColour, textColour);
        return;
    }

    // 4./5. Text and icon by alignment.
    const int w = width();
    const int h = height();
    const QIcon::Mode iconMode = enabled ? QIcon::Normal : QIcon::Disabled;
    QRect textRect = rect();
    if (!m_icon.isNull()) {
        switch (m_alignment) {
        case ImageTop: {
            // With h = 60 the picture is 50 square at y 5 to 54, and the caption starts at y 55.
            const int side = qMax(0, h - 10);
            const QRect box((w - side) / 2, 5, side, side);
            m_icon.paint(&p, box, Qt::AlignCenter, iconMode);
            // The caption starts right below the picture.
            textRect = QRect(0, box.bottom() + 1, w, qMax(h - box.bottom() - 1, fontMetrics().height()));
            p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
            // A null rect tells the shared text step below that the caption is already drawn.
            textRect = QRect();
            break;
        }
        case ImageLeft: {
            const int side = qMax(0, h - 10);
            const QRect box(15, (h - side) / 2, side, side);
            m_icon.paint(&p, box, Qt::AlignCenter, iconMode);
            // Text runs from 5 px after the picture to 5 px before the right edge.
            textRect = QRect(box.right() + 5, 0, w - box.right() - 10, h);
            break;
        }
        case ImageRight: {
            const int side = qMax(0, h - 10);
            const QRect box(w - 15 - side, (h - side) / 2, side, side);
            m_icon.paint(&p, box, Qt::AlignCenter, iconMode);
            textRect = QRect(0, 0, box.left() - 5, h);
            break;
        }
        case ImageLarge: {
            // For h = 40 the picture is 55 square from y -7 to 47, overflowing both edges;
            // textRect stays the whole button, so the text is centred over it.
            const int side = h + 15;
            m_icon.paint(&p, QRect((w - side) / 2, -7, side, side), Qt::AlignCenter, iconMode);
            break;
        }
        case ImageCover: {
            // Cover the face keeping the aspect ratio; the overflow is cut by the rounded shape.
            const QSize natural = m_icon.actualSize(QSize(1024, 1024));
            QSize cover = natural.scaled(size(), Qt::KeepAspectRatioByExpanding);
            p.save();
            p.setClipPath(shape);
            m_icon.paint(&p, QRect(QPoint((w - cover.width()) / 2, (h - cover.height()) / 2), cover),
                         Qt::AlignCenter, iconMode);
            p.restore();
            // A band half the height, centred at 40 % of it: h = 100 gives y 15 to 65.
            const QRect line(0, int(h * 0.4) - h / 4, w, h / 2);
            p.setPen(Qt::white);
            // White copies at every offset within 3 px, 48 in all, form the halo; the shared text
            // step draws the normal caption over them.
            for (int dx = -3; dx <= 3; ++dx)
                for (int dy = -3; dy <= 3; ++dy)
                    if (dx != 0 || dy != 0)
                        p.drawText(line.translated(dx, dy), Qt::AlignCenter | Qt::TextShowMnemonic, text());
            p.setPen(textColour);
            textRect = line;
            break;
        }
        default:
            break;
        }
    }
    // Also reached without an icon or with an unknown alignment, when textRect is the whole
    // button.
    if (!textRect.isNull())
        p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());

    // 6. Focus or pressed: a frame 5 px inside the edge.
    if (hasFocus() || isDown())
        paintFocusFrame(p, m_frameWidth, 5);
}

void SButton::paintFocusFrame(QPainter& p, int penWidth, int inset) const {
    // Blue on yellow or amber faces and yellow on any other face, so the frame stands out from the
    // face.
    const bool yellowFace = m_face == kFocusYellow || m_face == kAmber;
    QPen pen(yellowFace ? kFocusBlue : kFocusYellow, penWidth);
    // Miter joins give the rectangle square corners.
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

void SButton::paintCheckBox(QPainter& p, const QRectF& face, const QColor& faceColour,
                            const QColor& textColour) {
    const IconSet::CheckBoxSlots slots = IconSet::checkBoxSlots(m_checkStyle);
    const int side = qMax(0, height() - 10);
    const QRect box(15, 5, side, side);
    // IconSet caches the rendered picture per slot and size, so repaints do not render the SVG
    // again.
    const QImage picture = IconSet::image(m_ticked ? slots.ticked : slots.unticked, side);
    if (!isEnabled()) {
        // A disabled picture is laid on the face colour and drawn at half opacity; opacity is
        // reset before the caption.
        p.fillRect(box, faceColour);
        p.setOpacity(0.5);
    }
    p.drawImage(box, picture);
    p.setOpacity(1.0);

    p.setPen(textColour);
    // The caption starts 8 px after the picture and ends 2 px inside the face's right edge.
    p.drawText(QRectF(box.right() + 8, face.top(), face.right() - box.right() - 10, face.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text());

    // Ten pixels wide from six pixels inside the edge: the pen runs along the band's middle.
    if (hasFocus())
        paintFocusFrame(p, 10, 11);
}
