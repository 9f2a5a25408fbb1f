// Virtual subject editor timings: opening the editor over many subjects and folders, and the
// copy that a dropped subject makes. Run by hand from a Release build; figures go to
// docs/performance.md.

#include <QApplication>
#include <QDir>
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
#include "editor/frm_custom_subject.h"
#include "editor/phrase_copy.h"
#include "lrv-content/content_builder.h"
#include "platform/services.h"

using namespace lrv;

namespace {

using lrv::bench::makeMainWindow;
using lrv::bench::medianMs;
using lrv::bench::setUpCourse;
using lrv::bench::smallPhrases;

int findChild(const TreeView& tree, int parent, const QString& text) {
    for (int child : parent == 0 ? std::vector<int>{} : tree.children(parent)) {
        if (tree.text(child) == text) {
            return child;
        }
    }
    for (int i = 1; parent == 0 && i <= tree.count(); ++i) {
        if (tree.parentOf(i) == 0 && tree.text(i) == text) {
            return i;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString program = dir.path() + "/program/";
    const QString installed = dir.path() + "/installed/";
    const QString virtualDir = dir.path() + "/virtual/";
    for (const QString& folder : {program, installed, virtualDir}) {
        QDir().mkpath(folder);
    }
    setUpCourse(184);
    modMain::overrideProgramDir(program);

    std::printf("building fixtures...\n");
    content::makeVirtualSubjectFile((program + "custom.tpl").toStdString(), {});
    const auto small = smallPhrases(20);
    for (int i = 0; i < 500; ++i) {
        const QString name =
            QStringLiteral("Subject_number_%1.ger").arg(i, 3, 10, QLatin1Char('0'));
        content::makeInstalledSubject((installed + name).toStdString(), "lrvger", small);
    }
    content::makeInstalledSubject((installed + "zz_market.ger").toStdString(), "lrvger",
                                  smallPhrases(25));
    for (int f = 0; f < 50; ++f) {
        std::vector<content::VirtualSubjectRow> subjects;
        for (int s = 0; s < 20; ++s) {
            std::vector<content::VirtualPhraseRow> refs;
            for (int p = 1; p <= 10; ++p) {
                refs.push_back({"Subject_number_000.ger", p, "Satz", "phrase", "other"});
            }
            subjects.push_back({"Virtual " + std::to_string(s), refs});
        }
        content::makeVirtualSubjectFile(
            (virtualDir + QStringLiteral("Folder_%1.vger").arg(f, 2, 10, QLatin1Char('0')))
                .toStdString(),
            subjects);
    }

    auto* main = makeMainWindow(installed, virtualDir);

    FrmCustomSubject* editor = nullptr;
    const double open = medianMs(
        7,
        [&] {
            delete editor;
            editor = nullptr;
            QApplication::processEvents();
        },
        [&] {
            editor = &FrmCustomSubject::load(*main);
            editor->Show();
        });
    std::printf(
        "opening the editor, 501 installed + 50 folders x 20 subjects: %.1f ms "
        "(nodes %d + %d)\n",
        open, editor->TreeSubjects->count(), editor->TreeVirtual->count());
    lrv::bench::report("editor.open", open, "ms");

    TreeView& left = *editor->TreeSubjects;
    TreeView& right = *editor->TreeVirtual;
    const int market = findChild(left, 1, "Zz Market");
    const int folder = findChild(right, 0, "Folder_00");
    const double copy = medianMs(
        15,
        [&] {
            left.select(market);
            right.setDropHighlight(folder);
        },
        [&] { editor->copier().Copy_Subject(); });
    std::printf(
        "copying a subject of 25 phrases onto a folder of 20 subjects: %.1f ms "
        "(subjects now %d)\n",
        copy, right.childCount(folder));
    lrv::bench::report("editor.copy", copy, "ms");
    delete editor;
    delete main;
    return 0;
}
