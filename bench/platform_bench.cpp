// Platform benchmark: time of a download from a server on the loopback address (libcurl, 1 KB
// and 1 MB), and the start of a click (loading the resource, opening the sound device, queuing
// the samples) on SDL's dummy driver and on the machine's own sound driver. Run by hand on a
// Release build:
//   platform_bench
// It writes only into a private temporary folder.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_report.h"
#include "loopback_server.h"
#include "platform/download.h"
#include "platform/services.h"
#include "platform/sound.h"

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void benchDownload(const QTemporaryDir& dir, int bytes, int fullRuns, const char* id) {
    const int runs = lrv::bench::runs(fullRuns);
    lrv::test::LoopbackServer server;
    if (!server.ok()) {
        std::printf("download: no loopback server\n");
        return;
    }
    const QString url = server.url(QStringLiteral("/ok/%1").arg(bytes));
    const QString target = dir.path() + QStringLiteral("/file.txt");
    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!lrv::downloadToFile(url, target)) {
            ++failed;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf(
        "download %7d bytes from loopback: median %.2f ms, max %.2f ms (%d runs, %d failed)\n",
        bytes, median(ms), *std::max_element(ms.begin(), ms.end()), runs, failed);
    lrv::bench::report(id, median(ms), "ms");
    lrv::bench::report(std::string(id) + ".max", *std::max_element(ms.begin(), ms.end()), "ms");
    lrv::bench::report(std::string(id) + ".failed", failed, "runs");
}

void benchClick(const char* driver, int fullRuns) {
    const int runs = lrv::bench::runs(fullRuns);
    lrv::sound::stopAll();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        lrv::modMain::Play_Wave_Resource(QStringLiteral("click"), 1);
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    const lrv::sound::PlayerState state = lrv::sound::state();
    std::printf("click start (%s driver): median %.3f ms, max %.3f ms (%d runs, device %s)\n",
                driver, median(ms), *std::max_element(ms.begin(), ms.end()), runs,
                state.deviceOpen ? "opened" : "not available: nothing played");
    const std::string id = std::string("platform.click_") + driver;
    lrv::bench::report(id, median(ms), "ms");
    lrv::bench::report(id + ".max", *std::max_element(ms.begin(), ms.end()), "ms");
    lrv::bench::report(id + ".device_open", state.deviceOpen ? 1 : 0, "yes/no");
    lrv::sound::stopAll();
}

}  // namespace

int main(int argc, char* argv[]) {
    Q_INIT_RESOURCE(resources);
    const bool dummy = argc > 1 && QByteArray(argv[1]) == "dummy";
    if (dummy) {
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    benchDownload(dir, 1024, 50, "platform.download_1k");
    benchDownload(dir, 1024 * 1024, 20, "platform.download_1m");
    benchClick(dummy ? "dummy" : "default", 50);
    return 0;
}
