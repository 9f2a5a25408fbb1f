#pragma once
// Timing a program from its exec: it notes the clock in an environment variable and executes
// itself once more, so that loading the libraries and the static initialisers are timed too.

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace lrv::bench {

inline long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The moment of the exec (monotonic ns) noted in `variable`; the first call of a program notes
// it and executes the program again, never returning (2 when the exec failed).
inline long long execMomentNs(const char* variable, char* argv[]) {
    if (const char* at = std::getenv(variable)) {
        return std::atoll(at);
    }
    const std::string now = std::to_string(monotonicNs());
    setenv(variable, now.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("exec");
    std::exit(2);
}

}  // namespace lrv::bench
