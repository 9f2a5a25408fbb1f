// Virtual subject editor timings: opening the editor over many subjects and folders, the whole
// opening from the main window's button to the editor painted (its notice included, its
// designed one-second pause left out) with a course of the shipped size and with 5,000
// subjects, and the copy that a dropped subject makes. Run by hand from a Release build; figures
// go to docs/performance.md.

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
#include "editor/open_editor.h"
#include "editor/phrase_copy.h"
#include "forwarding_port.h"
#include "lrv-content/content_builder.h"
#include "platform/frm_msgbox.h"
#include "platform/services.h"
#include "platform/system_port.h"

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

// The real port, except that the editor's designed pause ends at once: once the notice shows,
// the clock leaps one second at its second reading (the pause's first look), and stays ahead.
class NoPausePort : public lrv::bench::ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;
    bool leapPending = false;

    double monotonicSeconds() override {
        if (leapPending && ++m_readings == 2) {
            leapPending = false;
            m_readings = 0;
            m_ahead += 1.0;
        }
        return m_real.monotonicSeconds() + m_ahead;
    }

private:
    int m_readings = 0;
    double m_ahead = 0;
};

// Arms the port's leap when the notice is shown, and sees the editor painted.
struct Watch : QObject {
    NoPausePort* port = nullptr;
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget->isWindow() &&
            qobject_cast<FrmMsgBox*>(widget) != nullptr) {
            port->leapPending = true;
        } else if (event->type() == QEvent::Paint &&
                   qobject_cast<FrmCustomSubject*>(widget->window()) != nullptr) {
            painted = true;
        }
        return false;
    }
};

// From the button of a main window over `installed` to the editor painted, without the pause.
double openToPainted(const QString& installed, const QString& virtualDir, NoPausePort& port) {
    auto* main = makeMainWindow(installed, virtualDir);
    // As after start-up, which listed the subject folders; the editor lists them again only
    // when they changed since.
    main->File1.Refresh();
    main->File2.Refresh();
    main->show();
    QApplication::processEvents();
    Watch watch;
    watch.port = &port;
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    openEditor(*main);
    while (!watch.painted && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    delete FrmCustomSubject::peek();
    delete main;
    QApplication::processEvents();
    return ms;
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

    // The whole opening: a course of the shipped size (10 subjects, one folder file of 5
    // virtual subjects) against 5,000 subjects (the same file under other names) and the
    // same folder file.
    const QString shipped = dir.path() + "/shipped/";
    const QString many = dir.path() + "/many/";
    const QString shippedVirtual = dir.path() + "/shipped-virtual/";
    for (const QString& made : {shipped, many, shippedVirtual}) {
        QDir().mkpath(made);
    }
    {
        std::vector<content::VirtualSubjectRow> subjects;
        for (int s = 0; s < 5; ++s) {
            subjects.push_back({"Virtual " + std::to_string(s),
                                {{"Subject_number_000.ger", 1, "Satz", "phrase", "other"}}});
        }
        content::makeVirtualSubjectFile((shippedVirtual + "Family.vger").toStdString(), subjects);
    }
    const QString source = installed + "Subject_number_000.ger";
    for (int i = 0; i < 5000; ++i) {
        const QString name = QStringLiteral("Subject_%1.ger").arg(i, 4, 10, QLatin1Char('0'));
        for (const QString& to : i < 10 ? QStringList{shipped, many} : QStringList{many}) {
            if (::link(QFile::encodeName(source).constData(),
                       QFile::encodeName(to + name).constData()) != 0) {
                QFile::copy(source, to + name);
            }
        }
    }
    NoPausePort port(sys());
    installSystemPort(&port);
    std::vector<double> shippedRuns;
    std::vector<double> manyRuns;
    // In turns, so that a busy moment of the machine does not fall on one size only.
    for (int turn = 0; turn < lrv::bench::runs(7); ++turn) {
        shippedRuns.push_back(openToPainted(shipped, shippedVirtual, port));
        manyRuns.push_back(openToPainted(many, shippedVirtual, port));
    }
    installSystemPort(nullptr);
    using lrv::bench::median;
    std::printf(
        "button to the editor painted, pause left out: shipped-size course %.1f ms, "
        "5,000 subjects %.1f ms\n",
        median(shippedRuns), median(manyRuns));
    lrv::bench::report("editor.painted_shipped", median(shippedRuns), "ms");
    lrv::bench::report("editor.painted_5000", median(manyRuns), "ms");
    return 0;
}
