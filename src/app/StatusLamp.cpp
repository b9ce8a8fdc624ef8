/*
 * Paints the lamp as a shaded disc of m_colour, centred in the widget.
 */
#include "app/StatusLamp.h"

#include <QPainter>
#include <QRadialGradient>

void StatusLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A two-pixel margin keeps the two-pixel outline inside the widget: a 30 by 50 widget gets a
    // 26-pixel disc.
    const int side = qMin(width(), height()) - 4;
    const QRectF disc((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QRadialGradient glow(disc.center() - QPointF(side * 0.2, side * 0.2), side * 0.7);
    glow.setColorAt(0, m_colour.lighter(160));
    glow.setColorAt(1, m_colour.darker(120));
    painter.setBrush(glow);
    painter.setPen(QPen(m_colour.darker(160), 2));
    painter.drawEllipse(disc);
}
