#pragma once
// The pointer and key events of one control, handed to plain functions, for controls whose
// classes belong to the window design (plain labels and frames).

#include <QObject>
#include <QPoint>
#include <QWidget>
#include <functional>

namespace lrv {

struct ControlHandlers {
    // The pointer moved over the control (position in its own coordinates).
    std::function<void()> move;
    // Left button pressed and released on the control.
    std::function<void()> down;
    std::function<void()> up;
    // A left press and release on the control, or Enter or Space while it has the focus.
    std::function<void()> click;
    // The control has the keyboard focus now, or lost it.
    std::function<void(bool)> focus;
    // Only moves over the control's own surface count, not moves passed up from a child
    // under the pointer: a child without a handler of its own gives no feedback.
    bool ownSurfaceOnly = false;
    // Let the control see its events too (a tree must still get its moves).
    bool passOn = false;
};

// Handlers of pointer moves only.
inline ControlHandlers movesTo(std::function<void()> move, bool ownSurfaceOnly = false,
                               bool passOn = false) {
    ControlHandlers handlers;
    handlers.move = std::move(move);
    handlers.ownSurfaceOnly = ownSurfaceOnly;
    handlers.passOn = passOn;
    return handlers;
}

class ControlEvents : public QObject {
public:
    // Installs the handlers on `control`; they live as long as the control. Turns on the
    // control's mouse tracking when there is a move handler.
    static ControlEvents* attach(QWidget* control, ControlHandlers handlers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ControlEvents(QWidget* control, ControlHandlers handlers);
    QWidget* m_control;
    ControlHandlers m_handlers;
    bool m_pressed = false;
};

}  // namespace lrv
