/*
 * Shows a recipe picture scaled to the frame without blocking the UI thread. Each draw call gets a
 * rising number, then reads and scales the file in a worker thread. The finished handler runs back
 * on the UI thread. It installs the image only when that number is higher than m_shown. clear
 * raises m_shown to the last number started, so drawings still running are dropped when they
 * finish. paintEvent fills the background and draws the stored image at the top left.
 */
#include "editor/RecipePictureFrame.h"

#include "editor/EditorRules.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

RecipePictureFrame::RecipePictureFrame(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::Box); }

void RecipePictureFrame::clear() {
    m_image = QImage();
    m_shownPath.clear();
    m_shown = m_started; // drawings started before this one no longer show
    update();
}

void RecipePictureFrame::draw(const QString& path) {
    if (path.isEmpty())
        return;
    // The number is incremented first, so the first drawing is 1 and beats the initial m_shown of
    // 0.
    const quint64 number = ++m_started;
    // The frame size is taken here on the UI thread, because the worker must not touch the widget.
    const QSize frame = contentsRect().size();
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, number, path] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        // A drawing that finishes after a newer one (or after clear) does not cover it; a picture
        // that cannot be read draws nothing.
        if (image.isNull() || number <= m_shown)
            return;
        m_shown = number;
        m_image = image;
        m_shownPath = path;
        update();
        Q_EMIT drawn();
    });
    watcher->setFuture(QtConcurrent::run([path, frame] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage original = reader.read();
        const QRect target = editorrules::pictureRect(original.size(), frame);
        // A picture that cannot be read, or a frame with no room, gives a null image, which the
        // finished handler ignores.
        if (target.isEmpty())
            return QImage();
        // The image is scaled to exactly the target size, so any kept proportions come from the
        // rect pictureRect returns.
        return original.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }));
}

void RecipePictureFrame::paintEvent(QPaintEvent* event) {
    {
        // The painter lives in its own block so it is gone before QFrame::paintEvent draws the box
        // border over the picture.
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.fillRect(area, background());
        if (!m_image.isNull()) {
            painter.setClipRect(area);
            painter.drawImage(area.topLeft(), m_image);
        }
    }
    QFrame::paintEvent(event);
}
