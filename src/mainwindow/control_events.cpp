/*
 * Turns one widget's mouse, key and focus events into calls of the plain functions held in a
 * ControlHandlers, through an event filter installed on that widget. attach makes the filter a
 * child of the control, so Qt deletes it with the control, and turns on mouse tracking only when
 * there is a move handler. eventFilter sorts each event by type. A left press sets m_pressed, so
 * that up and click only follow a press the filter took.
 */
#include "mainwindow/control_events.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lrv {

ControlEvents::ControlEvents(QWidget* control, ControlHandlers handlers)
    : QObject(control), m_control(control), m_handlers(std::move(handlers)) {}

ControlEvents* ControlEvents::attach(QWidget* control, ControlHandlers handlers) {
    // Read before the move below, which empties `handlers`.
    const bool tracks = static_cast<bool>(handlers.move);
    auto* events = new ControlEvents(control, std::move(handlers));
    if (tracks) {
        control->setMouseTracking(true);
    }
    control->installEventFilter(events);
    return events;
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_control) {
        return false;
    }
    // Pointer events it handles are eaten unless passOn is set. Enter, Return and Space are always
    // eaten, and focus events never are.
    const bool consume = !m_handlers.passOn;
    switch (event->type()) {
        case QEvent::MouseMove: {
            if (!m_handlers.move) {
                return false;
            }
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_handlers.ownSurfaceOnly &&
                m_control->childAt(mouse->position().toPoint()) != nullptr) {
                // The pointer is over a child, so the move was passed up from it and does not
                // count.
                return false;
            }
            m_handlers.move();
            return consume;
        }
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A press is only taken when something can use it. Without down or click, the release
            // that follows finds m_pressed false and is ignored too.
            if (mouse->button() != Qt::LeftButton || (!m_handlers.down && !m_handlers.click)) {
                return false;
            }
            m_pressed = true;
            if (m_handlers.down) {
                m_handlers.down();
            }
            return consume;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !m_pressed) {
                return false;
            }
            m_pressed = false;
            if (m_handlers.up) {
                m_handlers.up();
            }
            // Releasing outside the control ends the press but is no click: up still runs and
            // click does not.
            if (m_handlers.click && m_control->rect().contains(mouse->position().toPoint())) {
                m_handlers.click();
            }
            return consume;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool activates = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                   key->key() == Qt::Key_Space;
            // A key held down fires click once, not once per repeat.
            if (!activates || !m_handlers.click || key->isAutoRepeat()) {
                return false;
            }
            m_handlers.click();
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (m_handlers.focus) {
                m_handlers.focus(event->type() == QEvent::FocusIn);
            }
            return false;
        default:
            return false;
    }
}

}  // namespace lrv
