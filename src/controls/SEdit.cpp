/*
 * A line edit that keeps its own background and text colour: the constructors and both setters
 * store the colour, then applyColours writes both into the widget's palette.
 */
#include "controls/SEdit.h"

#include <QPalette>

// Without explicit colours, the background follows the parent's base colour, or the application's
// base colour when there is no parent.
SEdit::SEdit(QWidget* parent)
    : SEdit(parent ? parent->palette().color(QPalette::Base) : QPalette().color(QPalette::Base),
            QPalette().color(QPalette::Text), parent) {}

SEdit::SEdit(const QColor& background, const QColor& text, QWidget* parent)
    : QLineEdit(parent), m_background(background), m_text(text) {
    applyColours();
}

void SEdit::setBackgroundColour(const QColor& colour) {
    m_background = colour;
    applyColours();
}

void SEdit::setTextColour(const QColor& colour) {
    m_text = colour;
    applyColours();
}

void SEdit::applyColours() {
    QPalette pal = palette();
    // Setting all three groups keeps the colours when the field loses focus or is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, m_background);
        // Window is set too because auto-fill, switched on below, paints the background with that
        // role.
        pal.setColor(group, QPalette::Window, m_background);
        pal.setColor(group, QPalette::Text, m_text);
    }
    setPalette(pal);
    setAutoFillBackground(true);
}

ColorEdit::ColorEdit(QWidget* parent) : SEdit(Qt::white, Qt::black, parent) {}
