#include "mainwindow/ticker_panel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cstdlib>

namespace lrv {

TickerPanel::TickerPanel(QWidget* parent) : QFrame(parent) {}

void TickerPanel::setShownHeight(int pixels) {
    const int before = shownHeight();
    m_shown = std::max(0, pixels);
    const int after = shownHeight();
    if (after != before) {
        // The children in the strip are painted again with it.
        update(QRect(0, std::min(before, after), width(), std::abs(after - before)));
    }
}

void TickerPanel::paintEvent(QPaintEvent* event) {
    // White (the window colour of its palette) down to the rolled height; below, nothing of its
    // own, so the frame behind it shows.
    const QRect white = event->rect() & QRect(0, 0, width(), shownHeight());
    if (!white.isEmpty()) {
        QPainter painter(this);
        painter.fillRect(white, palette().color(QPalette::Window));
    }
}

void TickerPanel::coverRolledUpPart(QWidget* text, std::function<void()> moved) {
    m_rolledUpMove = std::move(moved);
    setMouseTracking(true);  // moves without a button reach only controls that track them
    installEventFilter(this);
    text->installEventFilter(this);
}

bool TickerPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint onPanel = widget->mapTo(this, mouse->position().toPoint());
    const bool rolledUp = onPanel.y() >= shownHeight();
    switch (type) {
        case QEvent::MouseMove:
            if (!rolledUp) {
                return false;
            }
            if (widget != this && widget->cursor().shape() != Qt::ArrowCursor) {
                widget->setCursor(Qt::ArrowCursor);  // the frame's pointer
            }
            if (m_rolledUpMove) {
                m_rolledUpMove();
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_pressedRolledUp = rolledUp;
            return rolledUp;
        default:
            // A release belongs to where its press was, as the toolkit's own grab has it.
            if (m_pressedRolledUp) {
                m_pressedRolledUp = false;
                return true;
            }
            return false;
    }
}

void TickerText::paintEvent(QPaintEvent* event) {
    const auto* panel = dynamic_cast<const TickerPanel*>(parentWidget());
    if (panel == nullptr) {
        CachedLabel::paintEvent(event);
        return;
    }
    const QRegion shown = event->region() & QRect(0, 0, width(), panel->shownHeight() - y());
    if (shown.isEmpty()) {
        return;
    }
    QPaintEvent clipped(shown);
    CachedLabel::paintEvent(&clipped);
}

}  // namespace lrv
