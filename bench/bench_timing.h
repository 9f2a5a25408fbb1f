#pragma once
// The median time of a piece of work, in milliseconds, for the benchmarks.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <utility>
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

// Two pieces of work measured in turns (a, b, a, b, ...), so that a busy moment of the machine
// falls on both and not on one only; their medians.
inline std::pair<double, double> medianMsInTurns(int runs, const std::function<void()>& prepareA,
                                                 const std::function<void()>& workA,
                                                 const std::function<void()>& prepareB,
                                                 const std::function<void()>& workB) {
    std::vector<double> a;
    std::vector<double> b;
    const int count = lrv::bench::runs(runs);
    auto timed = [](const std::function<void()>& prepare, const std::function<void()>& work,
                    std::vector<double>& times) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    for (int i = 0; i < count; ++i) {
        timed(prepareA, workA, a);
        timed(prepareB, workB, b);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

}  // namespace lrv::bench
