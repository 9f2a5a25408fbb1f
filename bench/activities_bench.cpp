// Activity timings: from the button's click to the activity process started (ten sounds of
// 100 KB each, the real port starting a real program), and an activity program's window up
// from its study-set file. Given the program folder (activities_bench <program folder>), also
// the whole launch of the shipped Flash cards program: from the press on an activity button
// (click sounds included) to the program's window painted, against the same program started
// directly with the same study set. Run by hand from a Release build; figures go to
// docs/performance.md.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "activities/activity_launch.h"
#include "activities/activity_panel.h"
#include "activities/study_set.h"
#include "activity_programs/flashcards_window.h"
#include "activity_programs/quiz_window.h"
#include "app/frm_main.h"
#include "app/shared_state.h"
#include "bench_course.h"
#include "bench_report.h"
#include "catalogue/subject_tree.h"
#include "lrv-content/content_builder.h"
#include "platform/services.h"
#include "platform/system_port.h"

extern char** environ;

using namespace lrv;

namespace {

struct Figures {
    double median;
    double worst;
};

Figures measure(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    const int count = lrv::bench::runs(runs);
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

}  // namespace

// The child run: an activity program's start as its own main runs it, up to the window shown.
int windowChild(int argc, char** argv, const char* studySet, bool quiz) {
    QApplication app(argc, argv);
    auto window = activity::openActivity(
        QString::fromLocal8Bit(studySet),
        [quiz](activity::StudySetFile set) -> std::unique_ptr<activity::ActivityWindow> {
            if (quiz) {
                return std::make_unique<activity::QuizWindow>(std::move(set));
            }
            return std::make_unique<activity::FlashcardsWindow>(std::move(set));
        });
    QCoreApplication::processEvents();
    std::printf("up\n");
    std::fflush(stdout);
    return window ? 0 : 1;
}

// From the start of the process to the window shown, in a process of its own; the child's
// end is not counted.
Figures processWindow(const QString& studySet, bool quiz) {
    std::vector<double> times;
    for (int i = 0; i < lrv::bench::runs(15); ++i) {
        QProcess child;
        QElapsedTimer timer;
        timer.start();
        child.start(
            QCoreApplication::applicationFilePath(),
            {quiz ? QStringLiteral("--quiz-window") : QStringLiteral("--cards-window"), studySet});
        while (!child.canReadLine() && child.waitForReadyRead(10000)) {
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        child.waitForFinished(10000);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// Waits for the activity program's line on the pipe (LRV_ACTIVITY_SHOWN); false after 20 s.
bool waitShown(int pipe) {
    pollfd in{pipe, POLLIN, 0};
    if (::poll(&in, 1, 20000) <= 0) {
        return false;
    }
    char line[64];
    return ::read(pipe, line, sizeof line) > 0;
}

// Exec of the program to its window painted, started directly (posix_spawn, as a desktop's
// launcher would) with the study set's name.
double directStart(const QString& program, const QString& folder, int pipe) {
    const QByteArray path = QFile::encodeName(program);
    const QByteArray name = modMain::studySetFileName().toLocal8Bit();
    char* argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(name.constData()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray dir = QFile::encodeName(folder);
    posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    const bool shown = failed == 0 && waitShown(pipe);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (failed == 0) {
        ::waitpid(pid, nullptr, 0);
    }
    return shown ? ms : -1;
}

// Waits (at most 10 s) until this process has no child left: the launched program ends on its
// own and is reaped by the launcher's thread. The next start then does not share the machine
// with the end of the last one.
void waitForNoChildren() {
    for (int tries = 0; tries < 2000; ++tries) {
        bool any = false;
        for (const QFileInfo& task : QDir(QStringLiteral("/proc/self/task"))
                                         .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(task.filePath() + QStringLiteral("/children"));
            if (children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty()) {
                any = true;
                break;
            }
        }
        if (!any) {
            return;
        }
        ::usleep(5000);
    }
}

// The press and release on activity button `k` to the program's window painted.
double launchFromButton(FrmMain& window, int k, int pipe) {
    QElapsedTimer timer;
    timer.start();
    window.activities().buttonMouseDown(k);
    window.activities().buttonMouseUp(k, true);
    const bool shown = waitShown(pipe);
    return shown ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Launch and direct start of the shipped Flash cards, in turns.
void launchAgainstDirect(FrmMain& window, const QString& programFolder, const QString& work) {
    const QString activities = programFolder + "/Activities/";
    const QString program = activities + "Flashcards.exe";
    if (!QFile::exists(program)) {
        std::printf("no %s: the launch is not measured\n", qPrintable(program));
        return;
    }
    const QByteArray fifo = QFile::encodeName(work + "/shown.fifo");
    ::mkfifo(fifo.constData(), 0600);
    // Read and write ends held here, so that opening it never blocks the program.
    const int pipe = ::open(fifo.constData(), O_RDWR | O_CLOEXEC);
    qputenv("LRV_ACTIVITY_SHOWN", fifo);
    window.ActivitiesDir = activities;
    window.FileAct.setPath(activities);
    window.FileAct.Refresh();
    int k = 0;
    while (k < window.FileAct.ListCount() && window.FileAct.List(k) != "Flashcards.exe") {
        ++k;
    }
    // As after a login: the click is made ready once the main window is drawn.
    modMain::Prepare_Wave_Resource(QStringLiteral("click"), 0);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // One start not counted, so that the first launch does not pay for reading the program
    // from the disk.
    directStart(program, activities, pipe);
    std::vector<double> launched;
    std::vector<double> direct;
    double first = 0;
    // One start of the program differs from the next by up to half its time on this kind of
    // machine: enough turns that the two medians hold still to a fraction of the difference
    // measured. Every start begins once the last one has ended, and the order changes each turn
    // (launch first, then the direct start first), so that neither gains from a drift.
    for (int turn = 0; turn < lrv::bench::runs(101); ++turn) {
        const bool launchFirst = turn % 2 == 0;
        if (!launchFirst) {
            direct.push_back(directStart(program, activities, pipe));
        }
        const double up = launchFromButton(window, k, pipe);
        if (turn == 0) {
            first = up;
        }
        launched.push_back(up);
        waitForNoChildren();
        if (launchFirst) {
            direct.push_back(directStart(program, activities, pipe));
        }
    }
    qunsetenv("LRV_ACTIVITY_SHOWN");
    ::close(pipe);
    if (*std::min_element(launched.begin(), launched.end()) < 0 ||
        *std::min_element(direct.begin(), direct.end()) < 0) {
        std::printf("an activity program did not report its window\n");
        return;
    }
    std::printf(
        "Flash cards, press on the button to the window painted: median %.1f ms (first %.1f ms); "
        "started directly: median %.1f ms\n",
        median(launched), first, median(direct));
    lrv::bench::report("activities.launch_painted", median(launched), "ms");
    lrv::bench::report("activities.launch_painted_first", first, "ms");
    lrv::bench::report("activities.direct_painted", median(direct), "ms");
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && (std::strcmp(argv[1], "--cards-window") == 0 ||
                      std::strcmp(argv[1], "--quiz-window") == 0)) {
        return windowChild(argc, argv, argv[2], std::strcmp(argv[1], "--quiz-window") == 0);
    }
    QTemporaryDir dir;
    qputenv("TMPDIR", (dir.path() + "/tmp").toUtf8());
    QDir().mkpath(dir.path() + "/tmp");
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    const QString installed = dir.path() + "/installed/";
    const QString activities = dir.path() + "/Activities/";
    QDir().mkpath(installed);
    QDir().mkpath(activities);
    QDir().mkpath(dir.path() + "/virtual");

    lrv::bench::setUpCourse(169);
    TargetLanguage = "German";
    CurrentUser = "Ana Diaz";
    AppDataDir = dir.path() + "/";

    // Ten phrases of 100 KB of sound each (a 16-bit mono WAVE of 51,200 samples).
    const std::vector<content::PhraseRow> rows = lrv::bench::smallPhrases(10, 51200);
    content::makeInstalledSubject((installed + "bench.ger").toStdString(), "lrvger", rows);
    {
        QFile program(activities + "Bench.exe");
        program.open(QIODevice::WriteOnly);
        program.write("#!/bin/sh\nexit 0\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }

    auto* window = lrv::bench::makeMainWindow(installed, dir.path() + "/virtual/");
    window->ActivitiesDir = activities;
    window->FileAct.setPath(activities);
    window->FileAct.Refresh();
    window->LastActIndex = 0;
    window->subjects().Create_Folders();
    window->subjects().Get_Subjects();
    TreeView& tree = *window->TreeFolders;
    const int subject = tree.children(1).front();
    tree.select(subject);

    const Figures launch = measure(30, [&] { window->activities().btnAct_Click(0); });
    std::printf(
        "click to activity started (10 sounds of %zu bytes): median %.2f ms, worst %.2f ms\n",
        rows[0].sound.size(), launch.median, launch.worst);
    lrv::bench::report("activities.launch", launch.median, "ms");
    lrv::bench::report("activities.launch.max", launch.worst, "ms");

    // Where the time goes.
    ActivityLauncher& launcher = window->activities().launcher();
    const Figures collect = measure(30, [&] { launcher.Get_Phraes_to_Study(subject); });
    const Figures write = measure(30, [&] { modMain::Write_Study_File(); });
    const Figures start = measure(30, [&] {
        sys().startProgram(activities + "Bench.exe", {modMain::studySetFileName()}, activities);
    });
    std::printf(
        "  of which: collect and write the sounds %.2f ms, study-set file %.2f ms, "
        "start the process %.2f ms (medians)\n",
        collect.median, write.median, start.median);
    lrv::bench::report("activities.collect", collect.median, "ms");
    lrv::bench::report("activities.study_set", write.median, "ms");
    lrv::bench::report("activities.start_process", start.median, "ms");

    const QString studySet = modMain::studySetFilePath();
    const Figures flash = measure(30, [&] {
        activity::FlashcardsWindow w(activity::readStudySetFile(studySet));
        w.show();
        QCoreApplication::processEvents();
    });
    std::printf("Flash cards window up from the study set: median %.2f ms, worst %.2f ms\n",
                flash.median, flash.worst);
    lrv::bench::report("activities.cards_in_process", flash.median, "ms");
    const Figures quiz = measure(30, [&] {
        activity::QuizWindow w(activity::readStudySetFile(studySet));
        w.show();
        QCoreApplication::processEvents();
    });
    std::printf("Listening quiz window up from the study set: median %.2f ms, worst %.2f ms\n",
                quiz.median, quiz.worst);
    lrv::bench::report("activities.quiz_in_process", quiz.median, "ms");
    for (bool isQuiz : {false, true}) {
        const Figures up = processWindow(studySet, isQuiz);
        std::printf("%s: from exec to the window shown: median %.2f ms, worst %.2f ms\n",
                    isQuiz ? "Listening quiz" : "Flash cards", up.median, up.worst);
        const std::string id = isQuiz ? "activities.quiz_exec" : "activities.cards_exec";
        lrv::bench::report(id, up.median, "ms");
        lrv::bench::report(id + ".max", up.worst, "ms");
    }
    if (argc >= 2) {
        launchAgainstDirect(*window, QString::fromLocal8Bit(argv[1]), dir.path());
    }
    modMain::Delete_Study_Files();
    delete window;
    return 0;
}
