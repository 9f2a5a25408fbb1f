// Idle cost of the login window and of the main window: the share of one core the process uses
// while nobody touches it, measured over a stretch of the event loop (30 s each by default).
// Run by hand on a Release build:
//   mainwindow_bench <program folder> [seconds]          (offscreen)
//   xvfb-run -a mainwindow_bench <program folder> [seconds]   (on an X display,
//   QT_QPA_PLATFORM=xcb)
// The program folder is copied to a temporary folder with one profile in its user database, and
// settings and data folders are private, so no user file is touched. Phases:
//   1. the login window after start-up;
//   2. the main window after a login: the ticker rolls and pauses as it does for a user;
//   3. the same, with the side menu slid in and out every two seconds;
//   4. the login window again after a change of user, the main window hidden.

#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/frm_main.h"
#include "bench_report.h"
#include "lrv-content/content_builder.h"
#include "mainwindow/side_menu.h"
#include "mainwindow/ticker.h"
#include "platform/services.h"
#include "profiles/frm_login.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Counts {
    int rollTicks = 0;
    int slideTicks = 0;
};
Counts counts;

// Runs the event loop for `seconds` and prints the share of one core used meanwhile.
void measure(const char* phase, const char* id, int seconds, double goalPercent) {
    counts = {};
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    loop.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double percent = 100.0 * cpu / elapsed;
    std::printf(
        "%-44s %6.2f %% of a core over %4.1f s (goal < %.0f %%)  roll ticks %d, slide ticks "
        "%d  %s\n",
        phase, percent, elapsed, goalPercent, counts.rollTicks, counts.slideTicks,
        percent < goalPercent ? "ok" : "OVER");
    lrv::bench::report(id, percent, "%");
    lrv::bench::report(std::string(id) + ".roll_ticks", counts.rollTicks, "ticks");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mainwindow_bench <program folder> [seconds]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());

    namespace fs = std::filesystem;
    const fs::path program = fs::path(home.path().toStdString()) / "program";
    fs::copy(fs::path(argv[1]), program, fs::copy_options::recursive);
    fs::remove(program / "Users.dat");
    lrv::content::makeUserDatabase((program / "Users.dat").string(), {{"Ann", "Lee", "", 1}});

    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    lrv::modMain::overrideProgramDir(QString::fromStdString(program.string() + "/"));

    lrv::FrmMain& main = lrv::FrmMain::get();
    QObject::connect(main.Timer1, &QTimer::timeout, [] { ++counts.rollTicks; });
    for (QTimer* slide : {main.TimShowMenu, main.TimHideMenu}) {
        QObject::connect(slide, &QTimer::timeout, [] { ++counts.slideTicks; });
    }
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    lrv::FrmLogin* login = lrv::FrmLogin::peek();
    if (login == nullptr) {
        std::fprintf(stderr, "mainwindow_bench: no login window after start-up\n");
        return 1;
    }
    measure("1. login window, idle", "idle.login", seconds, 1);

    login->ListView1->clickEntry(1);
    login->btnLogin[0]->click();
    if (!main.isVisible()) {
        std::fprintf(stderr, "mainwindow_bench: the login did not show the main window\n");
        return 1;
    }
    measure("2. main window after a login, ticker rolling", "idle.main", seconds, 1);

    QTimer slider;
    bool in = false;
    QObject::connect(&slider, &QTimer::timeout, [&] {
        in = !in;
        if (in) {
            main.sideMenu().Show_Side_Menu();
        } else {
            main.sideMenu().Hide_Side_Menu();
        }
    });
    slider.start(2000);
    measure("3. main window, ticker rolling, menu sliding", "idle.main_sliding", seconds, 2);
    slider.stop();

    main.btnChangeUser->click();
    measure("4. login again, main window hidden", "idle.login_again", seconds, 1);
    std::fflush(stdout);
    std::_Exit(0);
}
