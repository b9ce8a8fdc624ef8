/*
 * Fits windows into the free area of their screen. place clamps a wanted size, and the minimum
 * size, to that area minus a frame reserve, then centres the window. The dialog-unit helpers only
 * convert sizes before calling it. keepOnScreen attaches a filter object that refits a dialog on
 * every show, using its real frame size instead of the reserve.
 */
#include "controls/ScreenPlacement.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace screenplacement {

namespace {
QRect freeArea(const QWidget* window) {
    // A window not yet on a screen is measured against the primary screen.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}
} // namespace

// A free area of 1920 × 1040 leaves 1904 × 992.
QSize available(const QWidget* window) { return freeArea(window).size() - kFrameReserve; }

QSize fromDialogUnits(const QFont& font, const QSize& units) {
    const QFontMetrics metrics(font);
    // Integer arithmetic: with an average width of 7, 50 units give 350 / 4 = 87 px, the fraction
    // dropped.
    return {units.width() * metrics.averageCharWidth() / 4, units.height() * metrics.height() / 8};
}

void placeInDialogUnits(QWidget* window, const QSize& units) {
    place(window, fromDialogUnits(window->font(), units));
}

void place(QWidget* window, const QSize& wanted) {
    const QRect area = freeArea(window);
    const QSize room = available(window);
    // The minimum is shrunk first; otherwise expandedTo below could push the window past the room.
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->resize(wanted.boundedTo(room).expandedTo(window->minimumSize()));
    // Centred with the reserve counted: an 800 px window in a 1920 px area starting at 0 goes to
    // (1920 − 800 − 16) / 2 = 552; qMax keeps it from moving left of or above the area.
    window->move(area.left() + qMax(0, (area.width() - window->width() - kFrameReserve.width()) / 2),
                 area.top() + qMax(0, (area.height() - window->height() - kFrameReserve.height()) / 2));
}

namespace {
class KeepOnScreen final : public QObject {
public:
    // Parented to the dialog, so it is deleted with it.
    KeepOnScreen(QWidget* dialog, double widthShare, std::optional<QPoint> topLeft)
        : QObject(dialog), m_dialog(dialog), m_widthShare(widthShare), m_topLeft(topLeft) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog && event->type() == QEvent::Show)
            fit();
        // Never consumes the event; the dialog shows as usual after the fit.
        return false;
    }

private:
    void fit() {
        const QScreen* screen = m_dialog->screen();
        if (!screen)
            return;
        QRect area = screen->availableGeometry();
        // A requested position is moved inside the area and limits the area to the room right of
        // and below that point.
        if (m_topLeft)
            area.setTopLeft(
                QPoint(std::max(area.left(), m_topLeft->x()), std::max(area.top(), m_topLeft->y())));
        // The frame the window system adds around the client area, taken from the dialog's current
        // geometry.
        const QSize frame = m_dialog->frameGeometry().size() - m_dialog->size();
        // At least 1 × 1, so the maximum size never becomes empty or negative.
        const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
        m_dialog->setMaximumSize(room);
        QSize wanted = m_dialog->sizeHint().expandedTo(m_dialog->size());
        // With widthShare 0.5 on a 1600 px area, the dialog becomes at least 800 px wide before
        // being capped at the room.
        wanted.setWidth(std::max(wanted.width(), static_cast<int>(area.width() * m_widthShare)));
        m_dialog->resize(wanted.boundedTo(room));
        const QSize outer = m_dialog->size() + frame;
        QPoint at = m_topLeft ? area.topLeft() : m_dialog->frameGeometry().topLeft();
        // The upper bound is kept at least as large as the lower one, as std::clamp requires; a
        // dialog wider than the area then sits at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
        m_dialog->move(at);
    }

    QWidget* m_dialog;
    double m_widthShare;
    std::optional<QPoint> m_topLeft;
};
} // namespace

void keepOnScreen(QWidget* dialog, double widthShare, std::optional<QPoint> topLeft) {
    dialog->installEventFilter(new KeepOnScreen(dialog, widthShare, topLeft));
}

} // namespace screenplacement
