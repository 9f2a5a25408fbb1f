#pragma once
// The median time of a piece of work, in milliseconds, for the benchmarks.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "bench_report.h"

namespace lrv::bench {

// Runs `prepare` (not timed) and then `work`; the time of `work` in milliseconds.
inline double timedMs(const std::function<void()>& prepare, const std::function<void()>& work) {
    prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs `prepare` (not timed) and then `work` (timed) `runs` times (fewer in a quick run).
inline double medianMs(int runs, const std::function<void()>& prepare,
                       const std::function<void()>& work) {
    std::vector<double> times;
    const int count = lrv::bench::runs(runs);
    for (int i = 0; i < count; ++i) {
        times.push_back(timedMs(prepare, work));
    }
    return median(std::move(times));
}

// Two pieces of work measured in turns (a, b, a, b, ...), so that a busy moment of the machine
// falls on both and not on one only; their medians.
inline std::pair<double, double> medianMsInTurns(int runs, const std::function<void()>& prepareA,
                                                 const std::function<void()>& workA,
                                                 const std::function<void()>& prepareB,
                                                 const std::function<void()>& workB) {
    std::vector<double> a;
    std::vector<double> b;
    const int count = lrv::bench::runs(runs);
    for (int i = 0; i < count; ++i) {
        a.push_back(timedMs(prepareA, workA));
        b.push_back(timedMs(prepareB, workB));
    }
    return {median(std::move(a)), median(std::move(b))};
}

}  // namespace lrv::bench
