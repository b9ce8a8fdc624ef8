#pragma once
#include <QPoint>
#include <QSize>
#include <optional>

class QFont;
class QWidget;

// Windows open inside the free area of their screen (panels left out), whatever size they were
// designed for.
namespace screenplacement {

// Room kept around a window for the window manager's frame and title bar.
inline constexpr QSize kFrameReserve(16, 48);

// The largest client size a window can have on its screen.
QSize available(const QWidget* window);

// A size given in dialog units: a quarter of the font's average character width across, an eighth
// of its height down.
QSize fromDialogUnits(const QFont& font, const QSize& units);
// Places the window at its size in dialog units of its own font.
void placeInDialogUnits(QWidget* window, const QSize& units);

// Resizes the window to `wanted`, or to what its screen has room for, and centres it there. The
// minimum size is bounded by the screen too.
void place(QWidget* window, const QSize& wanted);

// Keeps a dialog inside the free area of its screen each time it is shown: never larger than that
// area, at least `widthShare` of its width when the dialog wants less, and moved inside it. With
// `topLeft` the dialog stays at that position and is bounded by the room right and below it.
void keepOnScreen(QWidget* dialog, double widthShare = 0, std::optional<QPoint> topLeft = std::nullopt);

} // namespace screenplacement
