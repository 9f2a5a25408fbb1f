// What the update check costs at start-up when the site misbehaves: the time from the call of
// Check_For_Update to its return, against the benchmark's own HTTP server on 127.0.0.1. Run by
// hand from a Release build; figures go to docs/performance.md.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "app/build_info.h"
#include "app/shared_state.h"
#include "bench_report.h"
#include "platform/download.h"
#include "support/http_server.h"
#include "update/update_check.h"

using namespace lrv;
using namespace lrv::test;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // TMPDIR points at the temporary directory, so that temporary files created through it land
    // where the loop below counts them.
    qputenv("TMPDIR", dir.path().toUtf8());
    HttpServer server;
    // Without the loopback server there is nothing to measure, and the bench exits with status 1.
    if (!server.ok()) {
        std::printf("no loopback server\n");
        return 1;
    }
    Captions.redim(185);
    for (int n = 1; n <= 184; ++n) {
        Captions.set(n, QStringLiteral("Caption %1").arg(n));
    }
    // Caption 94 is the site address that both the check and versionFileAddress use. The version
    // path the server answers on is built from the build's numbers: version 3.1.0 gives
    // "/updates/Ver_3_1_0.txt".
    Captions.set(94, server.url(QStringLiteral("/")));
    const std::string version = QStringLiteral("/updates/Ver_%1_%2_%3.txt")
                                    .arg(build::kVersionMajor)
                                    .arg(build::kVersionMinor)
                                    .arg(build::kVersionRevision)
                                    .toStdString();
    // The download limits in force are printed so that each case's time can be read against them.
    const DownloadTimeouts limits = downloadTimeouts();
    std::printf("time-outs: connect %ld s, total %ld s, below 1 byte/s for %ld s; cap %lld bytes\n",
                limits.connectSeconds, limits.totalSeconds, limits.lowSpeedSeconds,
                limits.maxBytes);

    // The large body is 10 × 1024 × 1024 = 10,485,760 bytes of 'x', plus the four bytes "YES,",
    // for 10,485,764 in all.
    QByteArray tenMegabytes(10 * 1024 * 1024, 'x');
    tenMegabytes.prepend("YES,");
    // Each case pairs a printed name and a report id with the server's answer on the version path.
    // The cases run in array order.
    const struct {
        const char* name;
        const char* id;
        Answer answer;
    } cases[] = {
        {"no version file (404)", "update.not_found", withBody("not found", 404)},
        {"an empty version file", "update.empty", withBody("")},
        {"accepts and never answers", "update.silent", silence()},
        {"10 MB with its length", "update.large_announced", withBody(tenMegabytes)},
        {"10 MB without a length", "update.large_unannounced", withoutLength(tenMegabytes)},
        // Last: the server goes on dripping until its next byte finds the connection closed.
        {"answers 2 bytes a second", "update.trickle",
         trickle("NO,a slow message that takes its time", 500)},
    };
    for (const auto& c : cases) {
        // The same path is given a new answer before each case. The timing covers only
        // Check_For_Update itself, and its result is printed as true or false.
        server.answer(version, c.answer);
        QElapsedTimer clock;
        clock.start();
        const bool closes = Check_For_Update();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        // Files, hidden ones included, are counted in the temporary directory after each case.
        // Nothing is removed between cases, so the count is cumulative.
        const int left = int(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size());
        std::printf("%-28s %8.1f ms  %s, files left: %d\n", c.name, ms, closes ? "true" : "false",
                    left);
        lrv::bench::report(c.id, ms, "ms");
        lrv::bench::report(std::string(c.id) + ".files_left", left, "files");
    }
    // A good answer: the download alone (the question box would wait for the user).
    QThread::msleep(600);
    server.answer(version, withBody("NO,Nothing new"));
    QElapsedTimer clock;
    clock.start();
    // The version file is downloaded directly to v.txt, from the same address the check builds.
    // This times the transfer without Check_For_Update, whose question box would wait for the
    // user.
    const bool ok =
        downloadToFile(update::versionFileAddress(Captions(94), build::kVersionMajor,
                                                  build::kVersionMinor, build::kVersionRevision),
                       dir.path() + QStringLiteral("/v.txt"));
    const double good = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%-28s %8.1f ms  %s\n", "a good version file", good, ok ? "downloaded" : "failed");
    lrv::bench::report("update.good", good, "ms");
    // Success is reported as 1 and failure as 0.
    lrv::bench::report("update.good.downloaded", ok ? 1 : 0, "yes/no");
    return 0;
}
