// The compiled-in pictures and the click sound: every path that the windows ask for must exist,
// decode (an SVG without the image plugin gives a null pixmap) and actually paint something.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/toolkit/drawn_picture.h"

namespace {

struct PictureGroup {
    const char* pattern;  // %1 is replaced by the number
    int first;
    int last;
    QSize designSize;
};

const PictureGroup kGroups[] = {
    {":/tree/%1.svg", 1, 11, QSize(16, 16)},
    {":/logos/%1.svg", 1, 8, QSize(250, 80)},
    {":/icons/%1.svg", 101, 143, QSize(32, 32)},
};

const char* const kPictures[] = {":/pictures/tile.svg", ":/pictures/button.svg",
                                 ":/pictures/button_down.svg"};

QStringList allPictures() {
    QStringList paths;
    for (const PictureGroup& group : kGroups) {
        for (int n = group.first; n <= group.last; ++n) {
            paths << QString::fromLatin1(group.pattern).arg(n);
        }
    }
    for (const char* path : kPictures) {
        paths << QString::fromLatin1(path);
    }
    return paths;
}

QImage render32(const QString& path) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

int paintedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++count;
            }
        }
    }
    return count;
}

TEST(Resources, EveryPictureDecodesAndPaints) {
    for (const QString& path : allPictures()) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFile::exists(path));
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid());
        // Goes through the image plugin, as the windows do.
        EXPECT_FALSE(QPixmap(path).scaled(32, 32).isNull());
        // A tenth of the icon at least: catches a picture that renders as a stray speck.
        EXPECT_GT(paintedPixels(render32(path)), 32 * 32 / 10);
    }
}

TEST(Resources, PicturesHaveTheirDesignSizes) {
    for (const PictureGroup& group : kGroups) {
        for (int n = group.first; n <= group.last; ++n) {
            const QString path = QString::fromLatin1(group.pattern).arg(n);
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(QSvgRenderer(path).defaultSize(), group.designSize);
        }
    }
}

// Two identical pictures in a numbered list are a copying slip that nobody sees until a user
// picks the "other" face; the tree images must differ too, or a state change would not show.
TEST(Resources, NumberedPicturesAreAllDifferent) {
    for (const PictureGroup& group : kGroups) {
        QSet<QByteArray> seen;
        for (int n = group.first; n <= group.last; ++n) {
            const QString path = QString::fromLatin1(group.pattern).arg(n);
            const QImage image = render32(path);
            const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()),
                                    image.sizeInBytes());
            EXPECT_FALSE(seen.contains(pixels)) << path.toStdString() << " repeats an earlier one";
            seen.insert(pixels);
        }
    }
}

TEST(Resources, LogosCarryTheEditionTitles) {
    const char* const titles[] = {"Lorvanta Spanish", "Lorvanta French",  "Lorvanta German",
                                  "Lorvanta Italian", "Lorvanta Inglés",  "Lorvanta Francés",
                                  "Lorvanta Alemán",  "Lorvanta Italiano"};
    for (int n = 1; n <= 8; ++n) {
        const QString path = QStringLiteral(":/logos/%1.svg").arg(n);
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QString title = QString::fromUtf8(titles[n - 1]);
        EXPECT_TRUE(text.contains(QLatin1Char('>') + title + QLatin1Char('<')));
    }
}

std::uint32_t le32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

std::uint16_t le16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

TEST(Resources, ClickIsAShortMonoPcmWave) {
    QFile file(QStringLiteral(":/sounds/click.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    ASSERT_EQ(wav.size(), 582);

    EXPECT_EQ(wav.mid(0, 4), QByteArray("RIFF"));
    EXPECT_EQ(le32(wav, 4), 574u);
    EXPECT_EQ(wav.mid(8, 4), QByteArray("WAVE"));
    EXPECT_EQ(wav.mid(12, 4), QByteArray("fmt "));
    EXPECT_EQ(le32(wav, 16), 16u);
    EXPECT_EQ(le16(wav, 20), 1u);  // PCM
    EXPECT_EQ(le16(wav, 22), 1u);  // mono
    EXPECT_EQ(le32(wav, 24), 44100u);
    EXPECT_EQ(le32(wav, 28), 88200u);  // bytes a second
    EXPECT_EQ(le16(wav, 32), 2u);      // bytes a frame
    EXPECT_EQ(le16(wav, 34), 16u);
    EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(le32(wav, 40), 538u);
}

// Pictures that every start shows are drawn at build time: each must be the picture the program
// drew from its SVG before (an image list draws at twice its size, the tile at its own), pixel
// for pixel, so that nothing on the screen changes.
TEST(Resources, DrawnPicturesAreTheirSvgDrawnAtTheirSize) {
    struct Drawn {
        QString drawn;
        QString svg;
        QSize size;
    };
    std::vector<Drawn> pictures;
    for (int n = 1; n <= 8; ++n) {
        pictures.push_back({QStringLiteral(":/drawn/logos/%1.argb").arg(n),
                            QStringLiteral(":/logos/%1.svg").arg(n), QSize(500, 160)});
    }
    pictures.push_back(
        {QStringLiteral(":/drawn/pictures/tile.argb"), QStringLiteral(":/pictures/tile.svg"), {}});
    for (const Drawn& picture : pictures) {
        SCOPED_TRACE(picture.drawn.toStdString());
        const QImage drawn = lrv::drawnPicture(picture.drawn).toImage();
        ASSERT_FALSE(drawn.isNull());
        const QImage before = picture.size.isValid()
                                  ? QIcon(picture.svg).pixmap(picture.size).toImage()
                                  : QPixmap(picture.svg).toImage();
        EXPECT_EQ(drawn.size(), before.size());
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  before.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

TEST(Resources, DrawnPictureBytesReadBackOrNotAtAll) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    image.setPixel(2, 1, qRgba(255, 0, 0, 255));
    const QByteArray bytes = lrv::drawnPictureBytes(image);
    EXPECT_EQ(lrv::drawnPictureImage(bytes),
              image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QByteArray otherMagic = bytes;
    otherMagic[0] = 'X';
    QByteArray noWidth = lrv::drawnPictureBytes(QImage(3, 2, QImage::Format_ARGB32));
    noWidth[4] = noWidth[5] = noWidth[6] = noWidth[7] = 0;
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"nothing", QByteArray()},        {"a header cut short", bytes.left(10)},
        {"another magic", otherMagic},    {"a row cut short", bytes.chopped(1)},
        {"a byte too many", bytes + 'x'}, {"no width", noWidth},
    };
    for (const auto& c : damaged) {
        EXPECT_TRUE(lrv::drawnPictureImage(c.bytes).isNull()) << c.what;
    }
    EXPECT_TRUE(lrv::drawnPicture(QStringLiteral(":/drawn/no such picture.argb")).isNull());
}

// A click that starts or stops away from zero pops in the speaker; one that never rises is silent.
TEST(Resources, ClickFadesInAndOut) {
    QFile file(QStringLiteral(":/sounds/click.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    ASSERT_EQ(wav.size(), 582);
    const int samples = (wav.size() - 44) / 2;
    auto sample = [&wav](int n) { return static_cast<std::int16_t>(le16(wav, 44 + 2 * n)); };
    int peak = 0;
    for (int n = 0; n < samples; ++n) {
        peak = std::max(peak, std::abs(static_cast<int>(sample(n))));
    }
    EXPECT_GT(peak, 4000);
    EXPECT_LT(std::abs(static_cast<int>(sample(0))), 256);
    EXPECT_LT(std::abs(static_cast<int>(sample(samples - 1))), 256);
}

}  // namespace
