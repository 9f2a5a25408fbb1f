// Hearing a phrase: from the double click on a phrase node to the start of its sound, for a
// phrase with a 100 KB sound. Run by hand from a Release build; figures go to docs/performance.md.
// Argument "dummy" selects SDL's dummy sound driver.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "bench_course.h"
#include "bench_report.h"
#include "catalogue/subject_tree.h"
#include "forwarding_port.h"
#include "lrv-content/content_builder.h"
#include "phrases/phrase_sound.h"
#include "platform/sound.h"
#include "platform/system_port.h"

using namespace lrv;

namespace {

// The real port, except that the clock may jump (the pause then passes at once) and that the
// phrase's sound is started without waiting for its end, with the moments noted.
class BenchPort : public lrv::bench::ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;

    bool fakeClock = false;
    qint64 playCalledNs = 0;
    qint64 playStartedNs = 0;
    QElapsedTimer timer;

    MsgAnswer messageBox(const MessageRequest& request) override {
        std::printf("unexpected message: %s\n", qPrintable(request.text));
        return MsgAnswer::OK;
    }
    bool playSoundFile(const QString& path, int flags) override {
        playCalledNs = timer.nsecsElapsed();
        const bool played = m_real.playSoundFile(path, flags | SoundFlags::Async);
        playStartedNs = timer.nsecsElapsed();
        return played;
    }
    double monotonicSeconds() override {
        if (fakeClock) {
            m_fake += 2.0;
            return m_fake;
        }
        return m_real.monotonicSeconds();
    }

private:
    double m_fake = 0;
};

struct Figures {
    double median;
    double max;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "dummy") == 0) {
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toUtf8());
    const QString installed = dir.path() + "/installed/";
    QDir().mkpath(installed);
    lrv::bench::setUpCourse(184);

    // 51,200 samples of 16 bits: a WAVE file of 102,444 bytes, 6.4 seconds at 8 kHz.
    const content::Bytes sound = content::tinyWav(51200);
    std::vector<content::PhraseRow> rows;
    for (int i = 1; i <= 200; ++i) {
        rows.push_back({"Satz " + std::to_string(i), "phrase " + std::to_string(i), "", sound, 0});
    }
    content::makeInstalledSubject((installed + "Food.ger").toStdString(), "lrvger", rows);

    BenchPort port(sys());
    installSystemPort(&port);
    port.timer.start();
    auto* main = lrv::bench::makeMainWindow(installed, dir.path() + "/virtual/");
    main->subjects().Create_Folders();
    main->subjects().Get_Subjects();
    TreeView& tree = *main->TreeFolders;
    tree.clickNode(4);
    const std::vector<int> phrases = tree.children(4);
    std::printf("sound: %zu bytes, phrases listed: %zu\n", sound.size(), phrases.size());

    auto run = [&](int fullRuns, bool fake, const char* id) {
        const int runs = lrv::bench::runs(fullRuns);
        port.fakeClock = fake;
        std::vector<double> toCall;
        std::vector<double> toStart;
        for (int i = 0; i < runs; ++i) {
            tree.select(phrases[static_cast<size_t>(i) % phrases.size()]);
            const qint64 clicked = port.timer.nsecsElapsed();
            tree.onDblClick();
            const double pauseMs = fake ? 0.0 : 1000.0;
            toCall.push_back(double(port.playCalledNs - clicked) / 1e6 - pauseMs);
            toStart.push_back(double(port.playStartedNs - clicked) / 1e6 - pauseMs);
        }
        const Figures call = figures(toCall);
        const Figures start = figures(toStart);
        std::printf(
            "%s, %d runs: to Play_Sound median %.3f ms max %.3f ms; "
            "to sound started median %.3f ms max %.3f ms\n",
            fake ? "pause skipped" : "beyond the 1 s pause", runs, call.median, call.max,
            start.median, start.max);
        lrv::bench::report(id, start.median, "ms");
        lrv::bench::report(std::string(id) + ".max", start.max, "ms");
    };
    run(200, true, "phrases.sound_started_no_pause");
    run(10, false, "phrases.sound_started");

    // The part of it that reads the sound and replaces the file.
    std::vector<double> writes;
    for (int i = 0; i < lrv::bench::runs(200); ++i) {
        QElapsedTimer timer;
        timer.start();
        phrases::writeSelectedPhraseSound(QStringLiteral("Food.ger"), 1 + i % 200);
        writes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const Figures write = figures(writes);
    std::printf("sound read and file replaced, %zu runs: median %.3f ms max %.3f ms\n",
                writes.size(), write.median, write.max);
    lrv::bench::report("phrases.sound_file", write.median, "ms");
    lrv::bench::report("phrases.sound_file.max", write.max, "ms");

    sound::stopAll();
    delete main;
    installSystemPort(nullptr);
    return 0;
}
