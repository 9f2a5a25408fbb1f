// Score viewer timings for a large school: 200 students, 20 activities, 50 subjects and 100,000
// score rows. Choosing each view (reading the database and building the tree, drawn once) and
// clicking second-level nodes (reading and listing their scores). Run by hand from a Release
// build; figures go to docs/performance.md.

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/shared_state.h"
#include "bench_report.h"
#include "lrv-content/content_builder.h"
#include "tracking/frm_admin.h"
#include "tracking/score_store.h"
#include "tracking/score_viewer.h"

using namespace lrv;

namespace {

// Wall-clock median and maximum and processor-time median, all in milliseconds; each comes from
// its own sorted list, so cpuMedian may belong to a different run than median.
struct Timing {
    double median = 0;
    double max = 0;
    double cpuMedian =
        0;  // the process's own processor time: what the work costs on a busy machine
};

// Processor time used so far by the whole process, in milliseconds: 2 s and 500,000,000 ns give
// 2000 + 500 = 2500 ms.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Calls `work` with run indexes 0 to runs - 1 and records each run's wall and processor
// milliseconds. Each list is sorted and its middle element at size / 2 is taken: with 7 runs that
// is the fourth smallest, and with 60 runs the upper of the two middle ones. `runs` must be at
// least one, because the vectors are indexed without a check.
Timing measure(int runs, const std::function<void(int)>& work) {
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpuStart = cpuMs();
        timer.start();
        work(i);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    return {times[times.size() / 2], times.back(), cpu[cpu.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    // When neither a platform nor an X display is set, Qt draws offscreen so the bench runs
    // without a screen. A platform or display that is already set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Everything the viewer reads and writes goes into a temporary directory, which is removed
    // when `dir` is destroyed at the end of main. The trailing slash is needed because file names
    // are appended by plain concatenation.
    AppDataDir = dir.path() + QLatin1Char('/');
    // Entries 1 to 184 of a 185-slot caption table get the text "Caption n", so that code which
    // reads a caption by number in that range finds text.
    Captions.redim(185);
    for (int n = 1; n <= 184; ++n) {
        Captions.set(n, QStringLiteral("Caption %1").arg(n));
    }

    constexpr int kStudents = 200;
    constexpr int kActivities = 20;
    constexpr int kSubjects = 50;
    constexpr int kScores = 100000;
    std::printf("building the user database...\n");
    QElapsedTimer build;
    build.start();
    std::vector<content::UserRow> users;
    for (int i = 0; i < kStudents; ++i) {
        // The fourth field cycles through 1 to 40 by student index: student 45 gets 1 + 45 % 40 =
        // 6.
        users.push_back({"First" + std::to_string(i), "Last" + std::to_string(i), "", 1 + i % 40});
    }
    // A fixed seed gives the same database and the same shuffled node sample on every run, so that
    // figures from different builds can be compared.
    std::mt19937 random(12);
    std::vector<content::ScoreRow> scores;
    scores.reserve(kScores);
    for (int i = 0; i < kScores; ++i) {
        // Each row draws its student, activity, subject and number score, in that order. The name
        // is built exactly as in `users`, so every score row belongs to an existing student.
        const int s = int(random() % kStudents);
        content::ScoreRow row;
        row.name = "First" + std::to_string(s) + " Last" + std::to_string(s);
        row.activity = "Activity " + std::to_string(random() % kActivities);
        row.subject = "Subject " + std::to_string(random() % kSubjects);
        // Only every third row (i % 3 == 0) also carries a text score.
        if (i % 3 == 0) {
            row.textScore = "Good";
        }
        row.numberScore = double(random() % 101);
        // Dates and times come from i alone: i = 27 gives month 1 + 27 % 9 = 1, day "1" + 7, so
        // "2026-01-17", and time "17:37:00".
        row.date = "2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10);
        row.time = "1" + std::to_string(i % 10) + ":3" + std::to_string(i % 10) + ":00";
        scores.push_back(row);
    }
    content::makeUserDatabase((AppDataDir + "Users.dat").toStdString(), users, scores);
    std::printf("  %d rows in %.1f s\n", kScores, double(build.elapsed()) / 1000);

    // The form is shown, and its events are processed once, before any timing starts, so its first
    // layout is not counted in the first view.
    FrmAdmin& admin = FrmAdmin::get();
    admin.show();
    QApplication::processEvents();
    tracking::ScoreViewer& viewer = admin.viewer();
    TreeView& tree = *admin.TreeView1;

    const char* names[] = {"students", "activities", "subjects"};
    for (int view = 0; view < 3; ++view) {
        // Each run sets the view box and calls its click handler directly. It then processes
        // events so that drawing the tree is part of the measured time.
        const Timing choose = measure(lrv::bench::runs(7), [&](int) {
            admin.cboView->setCurrentIndex(view);
            viewer.cboView_Click();
            QApplication::processEvents();
        });
        std::printf("view by %s: %d nodes, median %.1f ms (processor %.1f ms), max %.1f ms\n",
                    names[view], tree.count(), choose.median, choose.cpuMedian, choose.max);
        const std::string id = std::string("tracking.") + names[view];
        lrv::bench::report(id + ".view", choose.median, "ms");
        lrv::bench::report(id + ".view.cpu", choose.cpuMedian, "ms");

        // Second-level nodes spread over the tree, each clicked once.
        std::vector<int> second;
        // Nodes are numbered from 1 to count; any node with a parent (parentOf not 0) is a
        // candidate.
        for (int n = 1; n <= tree.count(); ++n) {
            if (tree.parentOf(n) != 0) {
                second.push_back(n);
            }
        }
        // The seeded shuffle spreads the sample over the whole tree and keeps it the same from run
        // to run. It is then cut to at most runs(60) nodes.
        std::shuffle(second.begin(), second.end(), random);
        second.resize(std::min<size_t>(second.size(), size_t(lrv::bench::runs(60))));
        long listed = 0;
        // `listed` adds up the list's line count after each click, to give the average lines per
        // click. The tree must have at least one candidate node, since the average divides by the
        // sample size.
        const Timing click = measure(int(second.size()), [&](int i) {
            tree.clickNode(second[size_t(i)]);
            QApplication::processEvents();
            listed += admin.ListView1->count();
        });
        // The database part alone.
        const QString path = AppDataDir + "Users.dat";
        // The same nodes are read through readScores with the parent's and the node's text,
        // bypassing the tree and the list. The gap between these figures and the click figures is
        // the cost of listing and drawing.
        const Timing read = measure(int(second.size()), [&](int i) {
            const int n = second[size_t(i)];
            tracking::readScores(path, tracking::ScoreView(view), tree.text(tree.parentOf(n)),
                                 tree.text(n));
        });
        std::printf(
            "  reading a node's scores alone: median %.2f ms (processor %.2f ms), max %.2f ms\n",
            read.median, read.cpuMedian, read.max);
        lrv::bench::report(id + ".read", read.median, "ms");
        std::printf(
            "  click a node (%zu nodes, %.1f lines on average): median %.2f ms (processor %.2f "
            "ms), max %.2f ms\n",
            second.size(), double(listed) / double(second.size()), click.median, click.cpuMedian,
            click.max);
        lrv::bench::report(id + ".click", click.median, "ms");
        lrv::bench::report(id + ".click.cpu", click.cpuMedian, "ms");
        lrv::bench::report(id + ".click.lines", double(listed) / double(second.size()), "lines");
    }
    // The form is unloaded, and its events processed, while QApplication still exists.
    admin.Unload();
    QApplication::processEvents();
    return 0;
}
