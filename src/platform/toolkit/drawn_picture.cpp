/*
 * Writes and reads the drawn-picture format. drawnPictureBytes converts the image to premultiplied
 * ARGB32 and appends the magic, the size and each row's pixels. drawnPictureImage checks the
 * magic, the sizes and the exact total length before copying the rows into a new image.
 * drawnPicture reads a resource's bytes through it.
 */
#include "platform/toolkit/drawn_picture.h"

#include <QResource>
#include <cstdint>
#include <cstring>

namespace lrv {

namespace {
constexpr char kMagic[4] = {'L', 'R', 'V', 'P'};
// The 4 magic bytes plus two 32-bit sizes.
constexpr qsizetype kHeader = 12;
}  // namespace

QByteArray drawnPictureBytes(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::uint32_t size[2] = {std::uint32_t(pixels.width()), std::uint32_t(pixels.height())};
    QByteArray bytes(kMagic, sizeof kMagic);
    bytes.append(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < pixels.height(); ++y) {
        // Only width × 4 bytes of each row, so the reader can step rows at a fixed stride.
        bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)),
                     qsizetype(pixels.width()) * 4);
    }
    return bytes;
}

QImage drawnPictureImage(const QByteArray& bytes) {
    if (bytes.size() < kHeader || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0) {
        return QImage();
    }
    std::uint32_t size[2];
    std::memcpy(size, bytes.constData() + sizeof kMagic, sizeof size);
    // Kept 64-bit so the length check cannot overflow: 16384 × 4 × 16384 is 1,073,741,824.
    const qint64 rowBytes = qint64(size[0]) * 4;
    // The length must be exact: a 3×2 picture is 12 + 3 × 4 × 2 = 36 bytes, and a 35- or 37-byte
    // array is rejected.
    if (size[0] == 0 || size[1] == 0 || size[0] > 16384 || size[1] > 16384 ||
        bytes.size() != kHeader + rowBytes * size[1]) {
        return QImage();
    }
    QImage image(static_cast<int>(size[0]), static_cast<int>(size[1]),
                 QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), bytes.constData() + kHeader + rowBytes * y, rowBytes);
    }
    return image;
}

QPixmap drawnPicture(const QString& path) {
    // Uncompressed in the program: the bytes are the program's own, not a copy.
    const QImage image = drawnPictureImage(QResource(path).uncompressedData());
    // A null pixmap whenever the bytes were not a drawn picture.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

}  // namespace lrv
