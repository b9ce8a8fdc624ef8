#pragma once
#include <QFrame>
#include <QImage>

// The editor's picture frame: the picture is read and scaled in a worker thread and handed back
// to the UI thread; each drawing runs on its own and the newest one started wins.
class RecipePictureFrame : public QFrame {
    Q_OBJECT
public:
    explicit RecipePictureFrame(QWidget* parent = nullptr);

    // Fills the frame with its background and forgets the picture.
    void clear();
    // Starts drawing the file; nothing is drawn when it is empty or cannot be read.
    void draw(const QString& path);

    const QString& shownPath() const { return m_shownPath; }
    const QImage& shownImage() const { return m_image; }
    static QColor background() { return QColor(240, 240, 240); }

Q_SIGNALS:
    void drawn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint64 m_started = 0;
    quint64 m_shown = 0;
    QString m_shownPath;
    QImage m_image; // scaled for the frame
};
