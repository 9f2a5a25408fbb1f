#pragma once
// The figures of a benchmark in one machine-readable line each, for bench/run-all, printed beside
// the human-readable output:
//   @figure<TAB>id<TAB>value<TAB>unit
// The goals and the labels live in bench/report.py, keyed by the id; the benchmarks only measure.
// LRV_BENCH_QUICK=1 (set by `bench/run-all --quick`) asks for fewer runs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace lrv::bench {

inline void report(const std::string& id, double value, const char* unit) {
    std::printf("@figure\t%s\t%.6g\t%s\n", id.c_str(), value, unit);
    std::fflush(stdout);
}

inline bool quick() {
    const char* value = std::getenv("LRV_BENCH_QUICK");
    return value != nullptr && *value != '\0' && *value != '0';
}

// The number of runs for a median: `full`, or a quarter of it (at least 3) in a quick run.
inline int runs(int full) {
    return quick() ? std::max(3, full / 4) : full;
}

}  // namespace lrv::bench
