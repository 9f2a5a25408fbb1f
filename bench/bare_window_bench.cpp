// The baseline of the start-up figures: a bare Qt window (an empty QWidget, Qt Widgets alone
// linked), timed as startup_bench times the program: from exec to the window painted. It is
// what any Qt program pays before its own work; startup_bench runs it after each of its starts,
// so that both stand in the same run and the same moment of the machine.

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bench_report.h"

namespace {

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* execAt = std::getenv("LRV_BENCH_BARE_EXEC_NS");
    if (execAt == nullptr) {
        const std::string now = std::to_string(monotonicNs());
        setenv("LRV_BENCH_BARE_EXEC_NS", now.c_str(), 1);
        execv("/proc/self/exe", argv);
        std::perror("bare_window_bench: exec");
        return 2;
    }
    const long long execNs = std::atoll(execAt);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    struct Painted : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                seen = true;
            }
            return false;
        }
    } painted;
    QWidget window;
    window.resize(480, 360);  // about the login window's size
    window.installEventFilter(&painted);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!painted.seen && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    const double shown = (monotonicNs() - execNs) / 1e6;
    std::printf("bare Qt window painted   %8.1f ms%s\n", shown, painted.seen ? "" : " NOT SEEN");
    if (painted.seen) {
        lrv::bench::report("startup.bare_window", shown, "ms");
    }
    std::fflush(stdout);
    std::_Exit(0);
}
