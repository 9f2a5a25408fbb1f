#pragma once
// Window designs are in twips: 1440 an inch, 15 a pixel at 96 dots per inch.

#include <QRect>
#include <QWidget>
#include <cmath>

namespace lrv {

inline constexpr int kTwipsPerPixel = 15;

inline int px(int twips) {
    return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}
inline int twips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// Places a control at left, top, width × height given in twips (relative to its parent).
inline void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), px(width), px(height));
}

}  // namespace lrv
