// Start-up benchmark: time from the start of main() to the splash being shown and to the end of
// the main window's load handler, without the one-second pause of the sequence, and the peak
// memory. Run by hand on a Release build:
//   startup_bench <program folder>      (e.g. build-rel/program)
// It runs offscreen with private settings and data folders, so it touches no user files.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <sys/resource.h>

#include "app/frm_main.h"
#include "platform/services.h"

int main(int argc, char* argv[]) {
    QElapsedTimer clock;
    clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench <program folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());

    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    lrv::modMain::overrideProgramDir(QString::fromLocal8Bit(argv[1]));

    double splashShown = 0;
    double pauseStart = 0;
    double pause = 0;
    lrv::FrmMain::stepObserver = [&](const char* step) {
        const double now = clock.nsecsElapsed() / 1e6;
        const std::string name(step);
        if (name == "Get_Settings") {
            splashShown = now;  // the splash was shown by the step before
        } else if (name == "Pause_Seconds") {
            pauseStart = now;
        } else if (name == "Create_Folders") {
            pause = now - pauseStart;
        }
    };
    lrv::FrmMain::get();
    const double loaded = clock.nsecsElapsed() / 1e6;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("splash shown after      %8.1f ms\n", splashShown);
    std::printf("load handler ended after %8.1f ms (pause %.1f ms)\n", loaded, pause);
    std::printf("work other than pause   %8.1f ms\n", loaded - pause);
    std::printf("peak memory             %8.1f MB\n", usage.ru_maxrss / 1024.0);
    std::fflush(stdout);
    std::_Exit(0);
}
