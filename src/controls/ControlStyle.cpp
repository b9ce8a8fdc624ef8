/*
 * Holds one program-wide background colour in a file-local variable; background() falls back to
 * the active palette's button colour until a valid colour is set.
 */
#include "controls/ControlStyle.h"

#include <QApplication>
#include <QPalette>

namespace controlstyle {
namespace {
QColor gBackground;
}

void setBackground(const QColor& colour) { gBackground = colour; }

QColor background() { return gBackground.isValid() ? gBackground : buttonFace(); }

QColor buttonFace() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

QColor buttonText() { return QApplication::palette().color(QPalette::Active, QPalette::ButtonText); }

} // namespace controlstyle
