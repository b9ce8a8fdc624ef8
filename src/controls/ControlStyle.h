#pragma once
#include <QColor>

// The program-wide background colour behind the painted controls (lamp, buttons).
// An invalid colour (the default) means the system's button face colour.
namespace controlstyle {

void setBackground(const QColor& colour);
QColor background();
QColor buttonFace();
QColor buttonText();

} // namespace controlstyle
