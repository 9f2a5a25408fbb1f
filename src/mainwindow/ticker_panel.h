#pragma once
// The ticker's white panel and its text. The panel rolls shut and open like a blind without
// changing its size: it shows white down to its rolled height, its frame shows through below,
// and the text is cut off at the same line. A roll step repaints only the strip between the
// old and the new height, with no change of geometry.

#include <QFrame>
#include <algorithm>
#include <functional>

#include "platform/toolkit/cached_label.h"

namespace lrv {

class TickerPanel : public QFrame {
public:
    explicit TickerPanel(QWidget* parent);

    // The rolled height in pixels, from the panel's top; at most the panel's height counts.
    int shownHeight() const { return std::min(m_shown, height()); }
    void setShownHeight(int pixels);

    // Below the rolled height the panel and its children are the frame's surface: pointer moves
    // there call `moved` and nothing else, presses and releases do nothing. Installed on the
    // panel and its text after their own handlers, so that it sees the events first.
    void coverRolledUpPart(QWidget* text, std::function<void()> moved);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_shown = QWIDGETSIZE_MAX;
    std::function<void()> m_rolledUpMove;
    bool m_pressedRolledUp = false;
};

// A label inside a TickerPanel that paints nothing below the panel's rolled height.
class TickerText : public CachedLabel {
public:
    using CachedLabel::CachedLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lrv
