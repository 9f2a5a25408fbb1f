#pragma once
// A long listing that shows its progress and lets window events run, but only a few times a
// second: a repaint per listed item costs more than listing the item.

namespace lrv {

class ProgressPump {
public:
    static constexpr double kIntervalSeconds = 0.25;

    // True at the first call and then once the interval has passed since the last true, on the
    // system port's clock (so tests see one update while their clock stands still).
    bool due();

private:
    double m_last = -1.0;
};

}  // namespace lrv
