/*
 * A frameless splash window that draws a pixmap with an optional line of text, and is cut to the
 * picture's outline by a mask from shapeOf when a transparent colour is given. create sets the
 * picture, styles, size and mask and must run before showSplash, which positions the window, shows
 * it, fades it in if asked and starts the display timer. hideSplash either fades out or hides at
 * once. One QPropertyAnimation on windowOpacity is made on the first fade and reused for every
 * later one.
 */
#include "controls/CSplashScreenEx.h"

#include "controls/IconSet.h"

#include <QBitmap>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSvgRenderer>

CSplashScreenEx::CSplashScreenEx(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("SplashScreenExClass"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_font = QFont(QStringLiteral("Verdana"));
    m_font.setPointSize(10);
    m_font.setWeight(QFont::Normal);
    m_displayTimer.setSingleShot(true);
    connect(&m_displayTimer, &QTimer::timeout, this, &CSplashScreenEx::hideSplash);
}

void CSplashScreenEx::create(QWidget* owner, const QPixmap& bitmap, const QColor& transparent, Styles styles,
                             int displayMs) {
    // The shape is worked out only for a valid colour and a non-null picture; otherwise the empty
    // region makes the window rectangular.
    const QRegion shape =
        transparent.isValid() && !bitmap.isNull() ? shapeOf(bitmap.toImage(), transparent) : QRegion();
    create(owner, bitmap, shape, styles, displayMs);
}

void CSplashScreenEx::create(QWidget* owner, const QPixmap& bitmap, const QRegion& shape, Styles styles,
                             int displayMs) {
    // The flags are passed back in, because setParent with only a parent resets the window flags.
    if (owner && owner != parentWidget())
        setParent(owner, windowFlags());
    m_bitmap = bitmap;
    m_styles = styles;
    m_displayMs = displayMs;
    // The window takes the picture's device-independent size: an 800x600 pixmap at pixel ratio 2
    // gives a 400x300 window.
    setFixedSize(bitmap.deviceIndependentSize().toSize());
    // Default text strip: 30 px high, ending 10 px above the bottom. A window 300 px high gets the
    // strip from y 260 to 289.
    m_textRect = QRect(0, height() - 40, width(), 30);
    if (shape.isEmpty())
        clearMask();
    else
        setMask(shape);
}

QRegion CSplashScreenEx::shapeOf(const QImage& picture, const QColor& transparent) {
    // One rectangle per run of shown pixels in a row.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // The alpha byte is forced on both sides, so only the RGB values decide.
    const QRgb hidden = transparent.rgb() | 0xff000000u;
    QList<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        // Each pass skips a run of hidden pixels and then collects a run of shown ones. In a row
        // hidden, hidden, shown, shown, shown, hidden, this gives one rectangle at x 2, 3 px wide.
        while (x < image.width()) {
            while (x < image.width() && (line[x] | 0xff000000u) == hidden)
                ++x;
            const int start = x;
            while (x < image.width() && (line[x] | 0xff000000u) != hidden)
                ++x;
            if (x > start)
                runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion shape;
    shape.setRects(runs.constData(), int(runs.size()));
    return shape;
}

void CSplashScreenEx::setText(const QString& text) {
    m_text = text;
    update();
}

void CSplashScreenEx::setTextColour(const QColor& colour) {
    m_textColour = colour;
    update();
}

void CSplashScreenEx::setTextFont(const QFont& font) {
    m_font = font;
    update();
}

void CSplashScreenEx::setTextRect(const QRect& rect) {
    m_textRect = rect;
    update();
}

bool CSplashScreenEx::canFade() {
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal" && platform != u"vnc";
}

void CSplashScreenEx::showSplash() {
    if (m_styles.testFlag(CenterOnScreen)) {
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect box = rect();
            box.moveCenter(screen->availableGeometry().center());
            move(box.topLeft());
        }
    }
    // Stopping a running fade-out keeps its finished handler from hiding the window that is being
    // shown again.
    if (m_animation)
        m_animation->stop();
    if (m_styles.testFlag(FadeIn) && canFade()) {
        // Opacity goes to 0 before show, so the window does not flash at full strength before the
        // fade starts.
        setWindowOpacity(0.0);
        show();
        fade(0.0, 1.0, kFadeInMs, false);
    } else {
        setWindowOpacity(1.0);
        show();
    }
    raise();
    // A displayMs of 0 or less keeps the window up until hideSplash is called.
    if (m_displayMs > 0)
        m_displayTimer.start(m_displayMs);
}

void CSplashScreenEx::hideSplash() {
    // Stopping the timer keeps a manual hide from being followed by a second call when the timer
    // fires.
    m_displayTimer.stop();
    if (!isVisible())
        return;
    if (m_styles.testFlag(FadeOut) && canFade())
        fade(windowOpacity(), 0.0, kFadeOutMs, true);
    else
        hide();
}

void CSplashScreenEx::fade(double from, double to, int ms, bool hideAtEnd) {
    if (m_animation)
        m_animation->stop();
    else
        m_animation = new QPropertyAnimation(this, "windowOpacity", this);
    // Removes the previous hide-at-end handler, so a fade-in that reuses the animation does not
    // hide the window when it finishes.
    disconnect(m_animation, &QPropertyAnimation::finished, nullptr, nullptr);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->setDuration(ms);
    if (hideAtEnd)
        connect(m_animation, &QPropertyAnimation::finished, this, [this] {
            hide();
            // Opacity is set back to 1 after hiding, so a later show without a fade is visible.
            setWindowOpacity(1.0);
        });
    m_animation->start();
}

void CSplashScreenEx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
    if (!m_text.isEmpty()) {
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(m_font);
        p.setPen(m_textColour);
        p.drawText(m_textRect, Qt::AlignCenter, m_text);
    }
}

QPixmap CSplashScreenEx::programBitmap() { return QPixmap::fromImage(programImage()); }

QImage CSplashScreenEx::programImage() {
    // The resources are registered before the resource path is read; if the file cannot be opened,
    // a null image comes back.
    IconSet::initResources();
    QFile file(QStringLiteral(":/splash/splash.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSvgRenderer renderer(file.readAll());
    QImage art(renderer.defaultSize(), QImage::Format_ARGB32);
    // The canvas starts fully transparent, so pixels the SVG does not cover end up in kTransparent
    // below.
    art.fill(Qt::transparent);
    {
        QPainter p(&art);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&p);
    }
    // A window region is all or nothing per pixel: half-covered edge pixels become part of the
    // shape in their own colour, the rest the transparent colour, so no pink fringe shows.
    QImage out(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < art.width(); ++x)
            line[x] = qAlpha(in[x]) >= 128 ? (in[x] | 0xff000000u) : kTransparent.rgb();
    }
    return out;
}
