#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// The bytes of a JPEG picture of one colour.
inline QByteArray jpeg(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}
