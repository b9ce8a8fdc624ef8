#pragma once
#include <QColor>
#include <QWidget>

// The coloured status disc of the main window.
class StatusLamp : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setLampColour(const QColor& colour) {
        m_colour = colour;
        update();
    }
    QColor lampColour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_colour{0, 76, 153};
};
