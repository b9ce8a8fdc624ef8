#pragma once
#include "controls/LampMotion.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <optional>

// The round, glass-like status lamp: a coloured disc, optionally an icon inside it, under a
// glass bezel (icon slot 59). The icon can be animated; frames are drawn by a timer on the UI
// thread, so stopping is immediate and leaves no frame pending.
//
// Typical use by the main window:
//   lamp->setLampColour(QColor(0, 76, 153));
//   lamp->setIconSlot(IconSet::kLogo);
//   lamp->startLampAnimation();          // swing for 5 seconds
class SStatusPic : public QWidget {
    Q_OBJECT
public:
    enum Mode { DiscOnly = 0, DiscWithIcon = 1 };

    static constexpr int kFrameIntervalMs = 50;
    static constexpr int kLampAnimationSeconds = 5;

    explicit SStatusPic(QWidget* parent = nullptr);

    // Stops the animation, stores the colour, drops the icon (disc only) and repaints.
    void setLampColour(const QColor& colour);
    QColor lampColour() const { return m_colour; }

    // Stops the animation, shows the picture inside the disc and repaints.
    void setIcon(const QImage& icon);
    // The same with a picture of the icon set; a slot without picture shows an empty disc.
    void setIconSlot(int slot);
    QImage icon() const { return m_icon; }
    Mode mode() const { return m_mode; }

    // The picture drawn over everything; the constructor sets the glass bezel.
    void setOverlayIcon(const QImage& overlay);
    // Size of the icon's circle: its radius is half the lamp minus `percent` of the lamp.
    void setIconInset(double percent);

    // Optional caption drawn over the lamp (Segoe UI 12 pt unless a font is set).
    void setCaption(const QString& caption);

    // Kind 0-8 (see lamp::Kind); other kinds only repaint. Duration 0 = until stopped.
    void setAnimationKind(int kind) { m_kind = kind; }
    int animationKind() const { return m_kind; }
    void setAnimationDuration(int seconds) { m_durationSeconds = seconds; }
    int animationDuration() const { return m_durationSeconds; }

    // Starts the animation with the current kind and duration; needs an icon and no running
    // animation, otherwise does nothing.
    void startAnimation();
    // Stops any animation, then swings the icon (kind 6) for 5 seconds.
    void startLampAnimation();
    // Stops the animation and puts back the icon it started with.
    void stopLampAnimation();
    bool isAnimating() const { return m_running; }

    // Time between frames; tests set 0 so frames follow each other without waiting.
    void setFrameInterval(int ms) { m_timer.setInterval(ms); }

    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void nextFrame();

    QColor m_colour;
    Mode m_mode = DiscOnly;
    QImage m_icon;
    QImage m_overlay;
    bool m_overlayChosen = false; // false: the glass bezel, fetched when first painted
    QImage m_scaledOverlay;
    double m_inset = 20.0;
    QString m_caption;

    int m_kind = lamp::Swing;
    int m_durationSeconds = 0;
    bool m_running = false;
    QImage m_original; // the icon the running animation started with
    std::optional<lamp::Motion> m_motion;
    QDateTime m_started;
    QTimer m_timer;
};
