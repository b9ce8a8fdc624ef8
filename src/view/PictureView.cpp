/*
 * Shows a recipe picture in a widget. showPicture starts a QtConcurrent worker that reads and
 * scales the picture, the watcher's finished signal hands the result back on the UI thread, and
 * paintEvent draws the scaled copy centred. A generation counter, raised by every clear, lets
 * finished drop results that were started before the clear. A single pending path keeps only the
 * newest request while a worker is running.
 */
#include "view/PictureView.h"

#include "platform/NativePaths.h"

#include <QFile>

#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

QRect fitCentred(const QSize& picture, const QRect& bounds) {
    // An empty picture or empty bounds gives an empty rectangle.
    if (picture.isEmpty() || bounds.isEmpty())
        return {};
    const QSize size = picture.scaled(bounds.size(), Qt::KeepAspectRatio);
    // A 400×200 picture in 100×100 bounds becomes 100×50, moved down by (100 − 50) / 2 = 25.
    return QRect(bounds.x() + (bounds.width() - size.width()) / 2,
                 bounds.y() + (bounds.height() - size.height()) / 2, size.width(), size.height());
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    connect(&m_watcher, &QFutureWatcher<Loaded>::finished, this, &PictureView::finished);
}

// Waits for a running load before the watcher is destroyed with the widget.
PictureView::~PictureView() { m_watcher.waitForFinished(); }

// Leaves a 2-pixel border on every side.
QRect PictureView::target() const { return rect().adjusted(2, 2, -2, -2); }

void PictureView::clearToFace() {
    ++m_generation;
    m_face = true;
    update();
}

void PictureView::clear() {
    clearToFace();
    m_image = QImage();
    m_scaled = QImage();
}

void PictureView::showPicture(const QString& path) {
    if (m_watcher.isRunning()) {
        // One drawing at a time; the newest request wins.
        m_pendingPath = path;
        m_pending = true;
        return;
    }
    startDrawing(path);
}

void PictureView::startDrawing(const QString& path) {
    // The current picture is captured here so that an empty path only rescales it in the worker.
    const QImage current = m_image;
    const QSize size = target().size();
    // The generation is captured at the start, so a clear after this point makes the result stale.
    m_watcher.setFuture(QtConcurrent::run([path, current, size, generation = m_generation]() {
        Loaded result;
        result.generation = generation;
        result.original = current;
        if (!path.isEmpty()) {
            // Opened by its bytes: a picture name from a Windows stick need not be UTF-8.
            QFile file;
            QImageReader reader;
            // If the file does not open, the reader has no device and reads a null image, which
            // leaves the face showing.
            if (nativepaths::openForReading(file, path))
                reader.setDevice(&file);
            // Applies the orientation stored in the image, so turned photos appear upright.
            reader.setAutoTransform(true);
            result.original = reader.read();
            result.fromFile = true;
        }
        if (!result.original.isNull() && !size.isEmpty())
            result.scaled =
                result.original.scaled(fitCentred(result.original.size(), QRect(QPoint(), size)).size(),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return result;
    }));
}

void PictureView::finished() {
    const Loaded loaded = m_watcher.result();
    // A stale result is dropped, but a request queued meanwhile still starts below.
    if (loaded.generation == m_generation) {
        m_image = loaded.original;
        m_scaled = loaded.scaled;
        m_face = false;
        update();
        Q_EMIT pictureDrawn();
    }
    if (m_pending) {
        m_pending = false;
        startDrawing(m_pendingPath);
    }
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A redraw is started only when the scaled size no longer fits the control, and it reuses the
    // loaded picture through an empty path.
    if (!m_image.isNull() && !m_scaled.isNull() &&
        m_scaled.size() != fitCentred(m_image.size(), target()).size())
        showPicture(QString());
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(target(), palette().button());
    // The face is painted first, so a cleared or missing picture leaves just the button colour.
    if (m_face || m_scaled.isNull())
        return;
    painter.drawImage(fitCentred(m_scaled.size(), target()).topLeft(), m_scaled);
}
