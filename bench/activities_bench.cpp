// Activity timings: from the button's click to the activity process started (ten sounds of
// 100 KB each, the real port starting a real program), and an activity program's window up
// from its study-set file. Run by hand from a Release build; figures go to docs/performance.md.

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
#include "platform/system_port.h"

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
    modMain::Delete_Study_Files();
    delete window;
    return 0;
}
