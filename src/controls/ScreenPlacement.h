#pragma once
#include <QSize>

class QWidget;

// Windows open inside the free area of their screen (panels left out), whatever size they were
// designed for.
namespace screenplacement {

// Room kept around a window for the window manager's frame and title bar.
inline constexpr QSize kFrameReserve(16, 48);

// The largest client size a window can have on its screen.
QSize available(const QWidget* window);

// Resizes the window to `wanted`, or to what its screen has room for, and centres it there. The
// minimum size is bounded by the screen too.
void place(QWidget* window, const QSize& wanted);

} // namespace screenplacement
