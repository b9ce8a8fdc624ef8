/*
 * Makes the fixed-size JPEG preview from the picture, converted to 32-bit RGB and stretched, or
 * from a black frame when QImage cannot load the picture.
 */
#include "sharing/SharedPreview.h"

#include <QImage>

namespace sharing {

void writePreview(const QString& picture, const QString& target) {
    const QImage source(picture);
    QImage preview;
    if (source.isNull()) {
        preview = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
        preview.fill(Qt::black);
    } else {
        preview = source.convertToFormat(QImage::Format_RGB32)
                      .scaled(kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    preview.save(target, "JPG");
}

} // namespace sharing
