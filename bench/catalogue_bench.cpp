// Subject tree timings: filling the tree at start-up, listing a large subject, drawing ten
// random phrases. Run by hand from a Release build; figures go to docs/performance.md.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "bench_course.h"
#include "bench_timing.h"
#include "catalogue/subject_browser.h"
#include "catalogue/subject_tree.h"
#include "lrv-content/content_builder.h"

using namespace lrv;

using lrv::bench::makeMainWindow;
using lrv::bench::medianMs;
using lrv::bench::setUpCourse;
using lrv::bench::smallPhrases;

// Builds the fixtures in a temporary folder, then times three catalogue operations with medianMs
// (7 runs, fewer in a quick run). Before each run, an untimed prepare step puts the tree back into
// the state that the timed work expects.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString installed = dir.path() + "/installed/";
    const QString virtualDir = dir.path() + "/virtual/";
    QDir().mkpath(installed);
    QDir().mkpath(virtualDir);

    setUpCourse(149);

    std::printf("building fixtures...\n");
    const auto small = smallPhrases(20);
    // 500 installed subjects of 20 phrases each. The names are zero-padded to three digits
    // (Subject_number_007.ger), so they sort as their numbers do. With zz_large below, that makes
    // the 501 subjects the printouts name.
    for (int i = 0; i < 500; ++i) {
        const QString name =
            QStringLiteral("Subject_number_%1.ger").arg(i, 3, 10, QLatin1Char('0'));
        content::makeInstalledSubject((installed + name).toStdString(), "lrvger", small);
    }
    // The listing below takes the last child of node 1 as this 1000-phrase subject.
    content::makeInstalledSubject((installed + "zz_large.ger").toStdString(), "lrvger",
                                  smallPhrases(1000));
    // 50 virtual folder files, each with 20 subjects holding no rows: the "50 x 20 virtual" of the
    // tree-fill figure.
    for (int f = 0; f < 50; ++f) {
        std::vector<content::VirtualSubjectRow> subjects;
        for (int s = 0; s < 20; ++s) {
            subjects.push_back({"Virtual " + std::to_string(s), {}});
        }
        content::makeVirtualSubjectFile(
            (virtualDir + QStringLiteral("Folder_%1.vger").arg(f)).toStdString(), subjects);
    }

    auto* window = makeMainWindow(installed, virtualDir);
    TreeView& tree = *window->TreeFolders;
    SubjectTree& subjects = window->subjects();
    SubjectBrowser& browser = window->browser();

    // The nodes are cleared before each run, so every fill builds the whole tree from nothing
    // instead of adding to the last run's nodes.
    const double fill = medianMs(
        7, [&] { tree.clearNodes(); },
        [&] {
            subjects.Create_Folders();
            subjects.Get_Subjects();
            subjects.Get_vSubjects();
        });
    std::printf("tree fill, 501 installed + 50 x 20 virtual: %.1f ms (nodes %d)\n", fill,
                tree.count());
    lrv::bench::report("catalogue.tree_fill", fill, "ms");

    const int large = tree.children(1).back();
    const double list = medianMs(
        7,
        [&] {
            // Removing the subject's child nodes and selecting it makes each run list all 1000
            // phrases again. The count printed afterwards is what the last timed run added.
            while (tree.childCount(large) > 0) {
                tree.remove(tree.firstChild(large));
            }
            tree.select(large);
        },
        [&] { browser.List_Subject_Phrases(subjects.tagItem(1, large)); });
    std::printf("listing a subject of 1000 phrases: %.1f ms (phrases %d)\n", list,
                tree.childCount(large));
    lrv::bench::report("catalogue.listing_1000", list, "ms");

    const double random = medianMs(
        7,
        [&] {
            // An untimed click precedes the timed one only once node 3 already has children, as it
            // does after a run.
            if (tree.childCount(3) > 0) {
                tree.clickNode(3);
            }
        },
        [&] { tree.clickNode(3); });
    std::printf("ten random phrases across 501 subjects: %.1f ms (phrases %d)\n", random,
                tree.childCount(tree.firstChild(3)));
    lrv::bench::report("catalogue.random_501", random, "ms");
    delete window;
    return 0;
}
