/*
 * Draws one menu-button picture into a transparent 322 × 84 image and returns it PNG-encoded.
 * buttonPicture paints a rounded face, blue or gold when highlighted, then one of three icons at
 * the left in an ink colour that follows the highlight state. It then writes the activity's name
 * in the learner's language to the right. The icon helpers keep within roughly the left 84 pixels,
 * so they stay clear of the text box that starts at x 88.
 */
#include "activity_programs/button_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "activity_programs/activity_texts.h"

namespace lrv::activity {

namespace {

// Two overlapping cards: a white one behind and a yellow one shifted up and right, with three
// lines of writing on the yellow one.
void drawCards(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 3));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRoundedRect(QRectF(14, 20, 44, 52), 6, 6);
    p.setBrush(QColor(0xFF, 0xE0, 0x80));
    p.drawRoundedRect(QRectF(28, 12, 44, 52), 6, 6);
    p.setPen(QPen(ink, 2));
    p.drawLine(QPointF(36, 30), QPointF(64, 30));
    p.drawLine(QPointF(36, 40), QPointF(58, 40));
    p.drawLine(QPointF(36, 50), QPointF(62, 50));
}

void drawSpeaker(QPainter& p, const QColor& ink) {
    QPainterPath speaker;
    speaker.moveTo(14, 34);
    speaker.lineTo(26, 34);
    speaker.lineTo(42, 20);
    speaker.lineTo(42, 64);
    speaker.lineTo(26, 50);
    speaker.lineTo(14, 50);
    speaker.closeSubpath();
    p.setPen(QPen(ink, 3));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    for (int r : {10, 18, 26}) {
        // Angles are in sixteenths of a degree: each arc starts at -45° and spans 90°, facing
        // right. All share the centre (48, 42); for r 10 the rect is (38, 32, 20, 20). The three
        // radii give three sound waves.
        p.drawArc(QRectF(42 - r, 42 - r, 2 * r, 2 * r).translated(6, 0), -45 * 16, 90 * 16);
    }
}

// A sheet with a line of writing and a pencil across it.
void drawPencil(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 3));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRoundedRect(QRectF(12, 14, 48, 58), 5, 5);
    p.setPen(QPen(ink, 2));
    p.drawLine(QPointF(20, 30), QPointF(50, 30));
    p.drawLine(QPointF(20, 42), QPointF(44, 42));
    QPainterPath pencil;
    pencil.moveTo(44, 66);
    pencil.lineTo(48, 54);
    pencil.lineTo(74, 20);
    pencil.lineTo(82, 26);
    pencil.lineTo(56, 60);
    pencil.closeSubpath();
    p.setPen(QPen(ink, 2.5));
    p.setBrush(QColor(0xFF, 0xC8, 0x30));
    p.drawPath(pencil);
    p.setBrush(ink);
    // The filled triangle is the pencil's dark tip at the lower end of its body.
    p.drawPolygon(QPolygonF({QPointF(44, 66), QPointF(46, 59), QPointF(50, 62)}));
}

}  // namespace

QByteArray buttonPicture(ButtonArt art, const QString& learnerLanguage, bool highlighted) {
    // ARGB with a transparent fill keeps the corners outside the rounded face see-through.
    QImage image(322, 84, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 84);
    if (highlighted) {
        face.setColorAt(0, QColor(0xFF, 0xF2, 0x9E));
        face.setColorAt(1, QColor(0xF5, 0xB8, 0x20));
    } else {
        face.setColorAt(0, QColor(0x6F, 0x9C, 0xF2));
        face.setColorAt(1, QColor(0x1F, 0x4F, 0xB8));
    }
    const QColor ink = highlighted ? QColor(0x30, 0x20, 0x00) : QColor(0x10, 0x18, 0x40);
    p.setPen(QPen(highlighted ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x0A, 0x24, 0x70), 3));
    p.setBrush(face);
    // Inset by 2 pixels so the 3-pixel pen is not clipped at the image edges.
    p.drawRoundedRect(QRectF(2, 2, 318, 80), 16, 16);
    if (art == ButtonArt::Flashcards) {
        drawCards(p, ink);
    } else if (art == ButtonArt::Quiz) {
        drawSpeaker(p, ink);
    } else {
        drawPencil(p, ink);
    }
    QFont font(QStringLiteral("Liberation Sans"));
    // A pixel size, not points, keeps the lettering the same in every image regardless of screen
    // resolution.
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(highlighted ? ink : QColor(Qt::white));
    const Text name = art == ButtonArt::Flashcards ? Text::FlashcardsName
                      : art == ButtonArt::Quiz     ? Text::QuizName
                                                   : Text::WriteItName;
    // The text box runs from x 88 to 314, inside the face's border; word wrap lets a long name
    // take two lines.
    p.drawText(QRectF(88, 0, 226, 84), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
               text(name, learnerLanguage));
    // Painting must end before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace lrv::activity
