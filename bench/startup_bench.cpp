// Start-up benchmark: time from exec to the splash being shown and to the end of the main
// window's load handler, without the one-second pause of the sequence, and the peak memory.
// Run by hand on a Release build:
//   startup_bench <program folder> [--baseline]     (e.g. build-rel/program)
//   xvfb-run -a startup_bench <program folder>   (on an X display: QT_QPA_PLATFORM=xcb)
// The last figure is the login window painted, which is what a user waits for.
// It runs offscreen unless a platform is given, with private settings and data folders, so it
// touches no user files. It executes itself once more, so that loading the libraries and the
// static initialisers before main() are timed too. LRV_BENCH_STEPS=1 prints the time of each step.
// The login window's time is broken down into linking (exec to main(), mostly the dynamic
// linker), pictures drawn from files, database opens and the rest. After each start it runs
// bare_window_bench (a bare Qt window, timed the same way) as the baseline of the same moment,
// when its second argument is --baseline.

#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/frm_main.h"
#include "bench_report.h"
#include "data/connection.h"
#include "exec_clock.h"
#include "platform/services.h"
#include "platform/toolkit/image_list.h"

using lrv::bench::monotonicNs;

int main(int argc, char* argv[]) {
    const long long mainNs = monotonicNs();
    const double beforeMain = (mainNs - lrv::bench::execMomentNs("LRV_BENCH_EXEC_NS", argv)) / 1e6;
    QElapsedTimer clock;
    clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench <program folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());

    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    lrv::modMain::overrideProgramDir(QString::fromLocal8Bit(argv[1]));
    const double appReady = beforeMain + clock.nsecsElapsed() / 1e6;

    const bool showSteps = qEnvironmentVariableIsSet("LRV_BENCH_STEPS");
    double splashShown = 0;
    double pauseStart = 0;
    double pause = 0;
    lrv::FrmMain::stepObserver = [&](const char* step) {
        const double now = beforeMain + clock.nsecsElapsed() / 1e6;
        const std::string name(step);
        if (showSteps) {
            std::printf("  %8.1f ms  %s\n", now, step);
        }
        if (name == "Get_Settings") {
            splashShown = now;  // the splash was shown by the step before
        } else if (name == "Pause_Seconds") {
            pauseStart = now;
        } else if (name == "Create_Folders") {
            pause = now - pauseStart;
        }
    };
    lrv::FrmMain::get();
    const double loaded = beforeMain + clock.nsecsElapsed() / 1e6;

    // What the user waits for: the login window on the screen.
    struct LoginPainted : QObject {
        bool seen = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window()->objectName() ==
                    QLatin1String("frmLogin")) {
                seen = true;
            }
            return false;
        }
    } painted;
    app.installEventFilter(&painted);
    QElapsedTimer waited;
    waited.start();
    while (!painted.seen && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    const double loginPainted = beforeMain + clock.nsecsElapsed() / 1e6;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("platform                %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("main() reached after    %8.1f ms\n", beforeMain);
    std::printf("application ready after %8.1f ms\n", appReady);
    std::printf("splash shown after      %8.1f ms\n", splashShown);
    std::printf("load handler ended after %8.1f ms (pause %.1f ms)\n", loaded, pause);
    std::printf("work other than pause   %8.1f ms\n", loaded - pause);
    std::printf("login window painted    %8.1f ms (without the pause %.1f ms)%s\n", loginPainted,
                loginPainted - pause, painted.seen ? "" : " NOT SEEN");
    std::printf("peak memory             %8.1f MB\n", usage.ru_maxrss / 1024.0);
    const double pictures = lrv::ImageList::drawingSeconds() * 1000.0;
    const lrv::data::OpenStatistics opens = lrv::data::openStatistics();
    const double databases = opens.seconds * 1000.0;
    const double rest = loginPainted - pause - beforeMain - pictures - databases;
    std::printf("  of which linking      %8.1f ms (exec to main())\n", beforeMain);
    std::printf("  of which pictures     %8.1f ms (drawn from files)\n", pictures);
    std::printf("  of which databases    %8.1f ms (%lld opens)\n", databases, opens.opens);
    std::printf("  the rest              %8.1f ms\n", rest);
    lrv::bench::report("startup.main", beforeMain, "ms");
    lrv::bench::report("startup.app", appReady, "ms");
    lrv::bench::report("startup.splash", splashShown, "ms");
    lrv::bench::report("startup.loaded", loaded - pause, "ms");
    lrv::bench::report("startup.pause", pause, "ms");
    if (painted.seen) {
        lrv::bench::report("startup.login_painted", loginPainted - pause, "ms");
    }
    lrv::bench::report("startup.peak_memory", usage.ru_maxrss / 1024.0, "MB");
    if (painted.seen) {
        lrv::bench::report("startup.part.pictures", pictures, "ms");
        lrv::bench::report("startup.part.databases", databases, "ms");
        lrv::bench::report("startup.part.rest", rest, "ms");
    }
    std::fflush(stdout);

    if (argc < 3 || std::string(argv[2]) != "--baseline") {
        std::_Exit(0);
    }
    // The baseline, at the same moment of the machine.
    QProcess bare;
    bare.setProcessChannelMode(QProcess::ForwardedChannels);
    bare.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bare_window_bench"), {});
    bare.waitForFinished(30000);
    std::_Exit(0);
}
