/*
 * Draws a push button from one of two SVG faces, up or pressed, with its text centred in bold,
 * moved by a pixel while pressed, and a style focus frame while it has focus. Return or Enter
 * clicks it. With the click sound on, a short sound plays on both the press and the release of the
 * mouse.
 */
#include "platform/toolkit/picture_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QSvgRenderer>

#include "platform/services.h"

namespace lrv {

namespace {

QSvgRenderer& faceRenderer(bool down) {
    // Function-local statics: each face is read once, on first use, and shared by every button.
    static QSvgRenderer up(QStringLiteral(":/pictures/button.svg"));
    static QSvgRenderer pressed(QStringLiteral(":/pictures/button_down.svg"));
    return down ? pressed : up;
}

void playClick() {
    try {
        modMain::Play_Wave_Resource(QStringLiteral("click"), 1);
    } catch (const std::exception&) {
        // A button must work even when its click cannot sound.
    }
}

}  // namespace

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

QString PictureButton::facePicture() const {
    // Names the face that paintEvent draws for the current state.
    return isDown() ? QStringLiteral(":/pictures/button_down.svg")
                    : QStringLiteral(":/pictures/button.svg");
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    if (m_clickSound) {
        playClick();
    }
    QPushButton::mousePressEvent(event);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    if (m_clickSound) {
        playClick();
    }
    QPushButton::mouseReleaseEvent(event);
}

void PictureButton::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer& face = faceRenderer(isDown());
    if (face.isValid()) {
        face.render(&painter, QRectF(rect()));
    } else {
        // A face that failed to load leaves a plain rectangle in the palette's button colour.
        painter.fillRect(rect(), palette().button());
    }
    // The pressed face moves the text with it, as a pushed button does.
    QRect textArea = rect();
    if (isDown()) {
        textArea.translate(1, 1);
    }
    painter.setPen(isEnabled() ? QColor(0x20, 0x20, 0x30) : QColor(0x90, 0x90, 0x98));
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Inset by 3 pixels so the frame sits inside the button.
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

}  // namespace lrv
