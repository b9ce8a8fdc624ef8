#pragma once
#include <QColor>
#include <QIcon>
#include <QList>
#include <QPushButton>

// Painted button with a rounded coloured face, optional colour bands, an icon in one of five
// places, a hover shadow, and a check-box mode that takes its pictures from the icon set.
class SButton : public QPushButton {
    Q_OBJECT
public:
    enum ImageAlign {
        ImageTop = 0,   // centred at the top, text below
        ImageLeft = 1,  // 15 px from the left edge, text after it
        ImageRight = 2, // 15 px from the right edge
        ImageLarge = 3, // centred, button height + 15, 7 px above the top edge
        ImageCover = 4, // covers the button, text at 40 % of the height over a white halo
    };

    explicit SButton(QWidget* parent = nullptr);
    explicit SButton(const QString& text, QWidget* parent = nullptr);

    // The number the parent knows the button by (the dialog's control id).
    void setControlId(int id) { m_controlId = id; }
    int controlId() const { return m_controlId; }

    void setFaceColour(const QColor& colour);
    QColor faceColour() const { return m_face; }
    void setTextColour(const QColor& colour);
    QColor textColour() const { return m_text; }
    // Equal vertical bands across the face; empty for a plain face.
    void setBands(const QList<QColor>& colours);
    void setButtonIcon(const QIcon& icon);
    void setImageAlignment(int alignment);
    int imageAlignment() const { return m_alignment; }
    void setCornerRadius(int radius);
    void setFrameWidth(int width);
    void setHoverEffect(bool on);
    bool hoverEffect() const { return m_hoverEffect; }
    bool isHovered() const { return m_hovered; }
    void setShadow(bool on);

    // Check-box mode: a click toggles the ticked state; style 0-4 picks the pictures.
    void setCheckBoxMode(bool on);
    bool checkBoxMode() const { return m_checkBox; }
    void setCheckBoxStyle(int style);
    int checkBoxStyle() const { return m_checkStyle; }
    void setTicked(bool ticked);
    bool isTicked() const { return m_ticked; }

    // With this set, a click (outside check-box mode) emits parentNotified.
    void setNotifyParent(bool on) { m_notifyParent = on; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void parentNotified(int controlId, SButton* button);
    void tickedChanged(bool ticked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onClicked();
    // A frame of that pen width, `inset` pixels inside the edge, in the focus colour for the face.
    void paintFocusFrame(QPainter& p, int penWidth, int inset) const;
    void paintCheckBox(QPainter& p, const QRectF& face, const QColor& faceColour, const QColor& textColour);

    int m_controlId = 0;
    QColor m_face;
    QColor m_text;
    QList<QColor> m_bands;
    QIcon m_icon;
    int m_alignment = ImageTop;
    int m_radius = 15;
    int m_frameWidth = 2;
    bool m_hoverEffect = false;
    bool m_hovered = false;
    bool m_shadow = true;
    bool m_checkBox = false;
    int m_checkStyle = 2;
    bool m_ticked = false;
    bool m_notifyParent = false;
};
