/*
 * Paints a QLabel from a cached pixmap. looks() captures the state that decides the picture.
 * paintEvent compares that state with the one last pictured, and only on a difference or with no
 * picture yet renders an unshown QLabel twin into a pixmap sized in device pixels. Each exposed
 * rectangle is then copied from that pixmap.
 */
#include "platform/toolkit/cached_label.h"

#include <QPaintEvent>
#include <QPainter>

namespace lrv {

// A difference in any one of the seven fields makes the next paint draw again.
bool CachedLabel::Looks::operator==(const Looks& other) const {
    return text == other.text && size == other.size && font == other.font &&
           palette == other.palette && alignment == other.alignment && enabled == other.enabled &&
           pixelRatio == other.pixelRatio;
}

CachedLabel::Looks CachedLabel::looks() const {
    return {text(), size(), font(), palette(), alignment(), isEnabled(), devicePixelRatioF()};
}

void CachedLabel::paintEvent(QPaintEvent* event) {
    const Looks now = looks();
    if (m_picture.isNull() || !(now == m_pictured)) {
        // Drawn by a twin that is never shown: a widget cannot draw itself during its own paint.
        QLabel twin;
        twin.setTextFormat(textFormat());
        twin.setWordWrap(wordWrap());
        twin.setAlignment(now.alignment);
        twin.setMargin(margin());
        twin.setIndent(indent());
        twin.setFrameStyle(frameStyle());
        twin.setLayoutDirection(layoutDirection());
        twin.setForegroundRole(foregroundRole());
        twin.setFont(now.font);
        twin.setPalette(now.palette);
        twin.setEnabled(now.enabled);
        twin.setText(now.text);
        twin.resize(now.size);
        // In device pixels: 200×40 at ratio 1.5 gives 300×60, and the ratio set on the pixmap
        // keeps later drawing in logical units.
        m_picture = QPixmap(now.size * now.pixelRatio);
        m_picture.setDevicePixelRatio(now.pixelRatio);
        // Render is given DrawChildren without the window background, so the transparent fill lets
        // the real label's background show through.
        m_picture.fill(Qt::transparent);
        twin.render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
        m_pictured = now;
    }
    QPainter painter(this);
    // Each part is read from the pixmap scaled by the ratio: (10,4) 20×8 at ratio 2 reads (20,8)
    // 40×16.
    for (const QRect& part : event->region()) {
        painter.drawPixmap(
            part, m_picture,
            QRectF(QPointF(part.topLeft()) * now.pixelRatio, QSizeF(part.size()) * now.pixelRatio));
    }
}

}  // namespace lrv
