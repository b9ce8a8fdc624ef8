#pragma once
#include <QPoint>
#include <optional>

class QWidget;

namespace users {
// Keeps a dialog inside the available area of its screen each time it is shown: never larger than
// that area, at least `widthShare` of its width when the dialog wants less, and moved inside it.
// With `topLeft` the dialog stays at that position and is bounded by the room right and below it.
void keepOnScreen(QWidget* dialog, double widthShare = 0, std::optional<QPoint> topLeft = std::nullopt);
} // namespace users
