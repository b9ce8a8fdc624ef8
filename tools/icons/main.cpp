// Renders an SVG icon into the PNG sizes a desktop's icon theme looks for:
// mehlora-icons <icon.svg> <output folder> <name> <size>...  writes <folder>/<size>x<size>/<name>.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    // Offscreen is chosen before the application exists, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "Aufruf: mehlora-icons <icon.svg> <Ordner> <Name> <Größe>...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid())
        return 1;
    // Each size argument is read with toInt and renders the whole SVG scaled to a transparent
    // size-by-size square, saved as "<folder>/48x48/<name>.png" for 48; the first failed folder or
    // save ends with 1, leaving earlier sizes written.
    for (int i = 4; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!QDir().mkpath(folder) ||
            !image.save(folder + u'/' + QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png")))
            return 1;
    }
    return 0;
}
