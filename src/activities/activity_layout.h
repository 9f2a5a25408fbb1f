#pragma once
// Where the activity buttons stand: a two-column grid inside picActs, in twips.

#include <QPoint>
#include <vector>

namespace lrv {

struct ActivityLayout {
    std::vector<QPoint> buttons;  // top-left of btnAct(i)
    int areaHeight = 0;           // height of picActs
    int moreActsTop = 0;          // top of lblMoreActs
    bool scrollBar = false;       // VScroll shown
    int scrollMax = 0;            // VScroll maximum
};

namespace ActivityGrid {
inline constexpr int kLeft = 0;
inline constexpr int kTop = 45;
inline constexpr int kButtonHeight = 630;
inline constexpr int kColumnStep = 2550;
inline constexpr int kRowStep = 640;
inline constexpr int kHolderHeight = 5175;
}  // namespace ActivityGrid

// The layout for `count` activity programs. No program: no button. One or more: two columns,
// button i at left 0 or 2550 and top 45 + 640 × (i div 2). The scroll bar shows as soon as the
// last row reaches below the holder (17 programs or more).
ActivityLayout activityLayout(int count);

}  // namespace lrv
