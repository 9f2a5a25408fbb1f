/*
 * Places each button of a two-column grid in twips, then takes the area height, the label position
 * and the scroll range from the top of the last row.
 */
#include "activities/activity_layout.h"

namespace lrv {

ActivityLayout activityLayout(int count) {
    using namespace ActivityGrid;
    ActivityLayout layout;
    if (count <= 0) {
        return layout;
    }
    constexpr int columns = 2;
    for (int i = 0; i < count; ++i) {
        layout.buttons.emplace_back(kLeft + (i % columns) * kColumnStep,
                                    kTop + (i / columns) * kRowStep);
    }
    const int lastTop = layout.buttons.back().y();
    layout.areaHeight = kButtonHeight + lastTop + 500;
    layout.moreActsTop = lastTop + 800;
    // The ninth row (17 programs) already ends below the holder's visible height.
    layout.scrollBar = lastTop + kButtonHeight > kHolderHeight;
    // This is negative for short grids: 3 programs give a last top of 685 and a height of 1815, so
    // 1815 − 5000 = −3185, which layOut raises to 0.
    layout.scrollMax = static_cast<short>(layout.areaHeight - 5000);
    return layout;
}

}  // namespace lrv
