#pragma once
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QWidget>

class QPropertyAnimation;

// The start-up splash window: a picture, optionally shaped by a transparent colour, with one
// line of text (e.g. the version). Fades in over 500 ms and out over 200 ms where the window
// system can blend windows; otherwise it appears and disappears at once.
//
//   auto* splash = new CSplashScreenEx;
//   splash->create(mainWindow, CSplashScreenEx::programBitmap(), CSplashScreenEx::kTransparent,
//                  CSplashScreenEx::CenterOnScreen | CSplashScreenEx::FadeIn | CSplashScreenEx::FadeOut, 0);
//   splash->setText(QStringLiteral("Version 1.0.0.0"));
//   splash->showSplash();   ...   splash->hideSplash();
class CSplashScreenEx : public QWidget {
    Q_OBJECT
public:
    enum Style { FadeIn = 0x1, FadeOut = 0x2, CenterOnScreen = 0x4 };
    Q_DECLARE_FLAGS(Styles, Style)

    static constexpr int kFadeInMs = 500;
    static constexpr int kFadeOutMs = 200;
    // The colour around the shape of the program's splash picture.
    static inline const QColor kTransparent{255, 0, 255};

    explicit CSplashScreenEx(QWidget* parent = nullptr);

    // `transparent` invalid: rectangular window. `displayMs` > 0 hides the window after that time.
    void create(QWidget* owner, const QPixmap& bitmap, const QColor& transparent, Styles styles,
                int displayMs);
    // The same with the window's shape worked out already (see shapeOf); empty: rectangular.
    void create(QWidget* owner, const QPixmap& bitmap, const QRegion& shape, Styles styles, int displayMs);
    // The part of the picture that is not in the transparent colour; safe on any thread.
    static QRegion shapeOf(const QImage& picture, const QColor& transparent);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextColour(const QColor& colour);
    void setTextFont(const QFont& font);
    // Where the text goes, in picture coordinates; default: a strip along the bottom.
    void setTextRect(const QRect& rect);

    void showSplash();
    void hideSplash();

    // The program's splash picture, corners in kTransparent.
    static QPixmap programBitmap();
    // The same as an image; safe to draw on any thread, so a window can prepare it early.
    static QImage programImage();
    // Whether the window system can blend windows in and out.
    static bool canFade();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fade(double from, double to, int ms, bool hideAtEnd);

    QPixmap m_bitmap;
    Styles m_styles;
    int m_displayMs = 0;
    QString m_text;
    QColor m_textColour = Qt::black;
    QFont m_font;
    QRect m_textRect;
    QTimer m_displayTimer;
    QPropertyAnimation* m_animation = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CSplashScreenEx::Styles)
