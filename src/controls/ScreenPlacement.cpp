#include "controls/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace screenplacement {

namespace {
QRect freeArea(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}
} // namespace

QSize available(const QWidget* window) { return freeArea(window).size() - kFrameReserve; }

void place(QWidget* window, const QSize& wanted) {
    const QRect area = freeArea(window);
    const QSize room = available(window);
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->resize(wanted.boundedTo(room).expandedTo(window->minimumSize()));
    window->move(area.left() + qMax(0, (area.width() - window->width() - kFrameReserve.width()) / 2),
                 area.top() + qMax(0, (area.height() - window->height() - kFrameReserve.height()) / 2));
}

} // namespace screenplacement
