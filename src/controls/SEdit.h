#pragma once
#include <QColor>
#include <QLineEdit>

// Edit field with its own background and text colour.
class SEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SEdit(QWidget* parent = nullptr);

    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return m_background; }
    void setTextColour(const QColor& colour);
    QColor textColour() const { return m_text; }

protected:
    SEdit(const QColor& background, const QColor& text, QWidget* parent);

private:
    void applyColours();

    QColor m_background;
    QColor m_text;
};

// The same with white background and black text unless set otherwise.
class ColorEdit : public SEdit {
    Q_OBJECT
public:
    explicit ColorEdit(QWidget* parent = nullptr);
};
