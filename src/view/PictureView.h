#pragma once
#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

// A recipe picture: loaded and scaled in a worker thread, painted on the UI thread.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    // An empty path keeps the picture loaded before and only draws it anew.
    void showPicture(const QString& path);
    // Clears to the button-face colour until the next picture arrives; a drawing still under way
    // for an earlier picture is never shown.
    void clearToFace();
    // The same, and the picture is forgotten: an empty path then draws nothing.
    void clear();
    const QImage& currentImage() const { return m_image; }
    // Whether a picture is on the control rather than the bare face.
    bool showsPicture() const { return !m_face && !m_scaled.isNull(); }
    bool loading() const { return m_watcher.isRunning(); }

Q_SIGNALS:
    void pictureDrawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Loaded {
        QImage original;
        QImage scaled;
        bool fromFile = false;
        int generation = 0;
    };
    void startDrawing(const QString& path);
    void finished();
    QRect target() const;

    QFutureWatcher<Loaded> m_watcher;
    QString m_pendingPath;
    bool m_pending = false;
    QImage m_image;  // the current picture, full size
    QImage m_scaled; // scaled to the control
    bool m_face = true;
    int m_generation = 0; // a drawing of an older generation is dropped when it arrives
};

// Scales a picture to the largest size that keeps its aspect ratio inside `bounds`, centred.
QRect fitCentred(const QSize& picture, const QRect& bounds);
