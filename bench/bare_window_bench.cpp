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
#include "exec_clock.h"

using lrv::bench::monotonicNs;

int main(int argc, char* argv[]) {
    const long long execNs = lrv::bench::execMomentNs("LRV_BENCH_BARE_EXEC_NS", argv);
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
