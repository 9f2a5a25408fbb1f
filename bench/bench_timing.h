#pragma once
// The median time of a piece of work, in milliseconds, for the benchmarks.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "bench_report.h"

namespace lrv::bench {

// Runs `prepare` (not timed) and then `work` (timed) `runs` times (fewer in a quick run).
inline double medianMs(int runs, const std::function<void()>& prepare,
                       const std::function<void()>& work) {
    std::vector<double> times;
    const int count = lrv::bench::runs(runs);
    for (int i = 0; i < count; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace lrv::bench
