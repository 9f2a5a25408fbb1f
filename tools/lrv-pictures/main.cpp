// Draws SVG pictures at build time, so that the program reads them rather than drawing them at
// every start. The logos carry their titles as text, and drawing text loads and shapes a font:
// the costliest picture of a start.
//
//   lrv-pictures <width> <height> <picture.svg> <picture.argb> [<svg> <argb> ...]
//
// Each picture is drawn at the size given (the size the program would draw it at), on a
// transparent ground, as the program's own drawing of an SVG picture does, and written as its
// pixels (see drawn_picture.h): reading them back costs a copy, where a PNG costs a decoding
// and a conversion.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

#include "platform/toolkit/drawn_picture.h"

int main(int argc, char* argv[]) {
    if (argc < 5 || (argc - 3) % 2 != 0) {
        std::fprintf(stderr,
                     "usage: lrv-pictures <width> <height> <svg> <argb> [<svg> <argb> ...]\n");
        return 2;
    }
    // Text needs the font database, which needs an application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSize size(std::atoi(argv[1]), std::atoi(argv[2]));
    if (size.isEmpty()) {
        std::fprintf(stderr, "lrv-pictures: %s x %s is no size\n", argv[1], argv[2]);
        return 2;
    }
    for (int i = 3; i + 1 < argc; i += 2) {
        QSvgRenderer renderer{QString::fromLocal8Bit(argv[i])};
        if (!renderer.isValid()) {
            std::fprintf(stderr, "lrv-pictures: %s is no SVG picture\n", argv[i]);
            return 1;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            renderer.render(&painter);
        }
        QFile file(QString::fromLocal8Bit(argv[i + 1]));
        if (!file.open(QIODevice::WriteOnly) || !file.write(lrv::drawnPictureBytes(image)) ||
            !file.flush()) {
            std::fprintf(stderr, "lrv-pictures: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
