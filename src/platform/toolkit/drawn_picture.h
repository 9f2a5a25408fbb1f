#pragma once
// Pictures drawn from their SVG at build time (tools/lrv-pictures), compiled in under
// ":/drawn/". A drawn picture is its pixels: the magic "LRVP", the width and the height (32 bits
// each, in the byte order of the machine that built the program, as the pixels are), then the
// rows of premultiplied ARGB32 pixels. Reading one is a copy, with no decoding or conversion.

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace lrv {

// The bytes of a drawn picture of `image`.
QByteArray drawnPictureBytes(const QImage& image);
// The image of drawn-picture bytes; null when they are not one.
QImage drawnPictureImage(const QByteArray& bytes);
// The drawn picture at the resource path `path`; null when it is missing or damaged.
QPixmap drawnPicture(const QString& path);

}  // namespace lrv
