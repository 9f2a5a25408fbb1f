// How browsing costs grow: listing a subject against what SQLite alone needs to read the same
// rows (warm and cold page cache), memory per listed phrase, and ten random phrases over 10, 500
// and 5,000 subjects of mixed sizes and over one subject of 100,000 phrases. Every figure is
// printed beside the floor or baseline measured in the same run (listing and floor in turns), as
// a ratio, since absolute times on a shared machine vary from run to run.
//   scaling_bench <program folder>   (a Release build's staged folder: its sounds are used)

#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "bench_course.h"
#include "bench_timing.h"
#include "catalogue/subject_browser.h"
#include "catalogue/subject_tree.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "lrv-content/content_builder.h"

using namespace lrv;

namespace {

using lrv::bench::medianMs;

// The sounds of the shipped subjects, so that pages hold as many rows as with real recordings.
std::vector<data::Bytes> shippedSounds(const QString& programDir) {
    std::vector<data::Bytes> sounds;
    const QDir subjects(programDir + QStringLiteral("/Subjects"));
    for (const QString& name : subjects.entryList({QStringLiteral("*.ger")}, QDir::Files)) {
        data::Connection db(data::Subject_Connection_String(subjects.filePath(name).toStdString()));
        data::Recordset rs(db, "SELECT * FROM tblPhrases");
        while (!rs.eof()) {
            sounds.push_back(rs.field("bsound").bytes());
            rs.moveNext();
        }
    }
    return sounds;
}

std::vector<content::PhraseRow> phrases(int count, const std::vector<data::Bytes>& sounds) {
    std::vector<content::PhraseRow> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({"Das ist der Satz Nummer " + n, "This is sentence number " + n,
                        "Sentence " + n, sounds[static_cast<size_t>(i) % sounds.size()], 0});
    }
    return rows;
}

// SQLite alone: the same rows and text columns, read and touched.
std::size_t floorRead(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pkPhraseNo, tPhrase, tTranslation, tTranslation2 FROM tblPhrases",
                       -1, &st, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        bytes += static_cast<std::size_t>(sqlite3_column_int64(st, 0));
        for (int c = 1; c <= 3; ++c) {
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, c));
            (void)sqlite3_column_text(st, c);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes;
}

std::size_t floorBytes = 0;  // printed, so that the reads cannot be left out

void dropFromPageCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

struct Window {
    FrmMain* main;
    TreeView& tree;
    SubjectTree& subjects;
    SubjectBrowser& browser;
};

Window makeWindow(const QString& installed) {
    auto* main = lrv::bench::makeMainWindow(installed, installed);
    return {main, *main->TreeFolders, main->subjects(), main->browser()};
}

void listing(const QString& dir, const std::vector<data::Bytes>& sounds, int count) {
    const QString installed = dir + QStringLiteral("/list%1/").arg(count);
    QDir().mkpath(installed);
    const QString file = QStringLiteral("Big.ger");
    const std::string path = (installed + file).toStdString();
    content::makeInstalledSubject(path, "lrvger", phrases(count, sounds));
    Window w = makeWindow(installed);
    w.subjects.Create_Folders();
    w.subjects.Get_Subjects();
    const int subject = w.tree.children(1).front();
    auto clear = [&] {
        while (w.tree.childCount(subject) > 0) {
            w.tree.remove(w.tree.firstChild(subject));
        }
        w.tree.select(subject);
    };
    auto list = [&] { w.browser.List_Subject_Phrases(file); };
    const auto [floorWarm, warm] = lrv::bench::medianMsInTurns(
        7, [] {}, [&] { floorBytes += floorRead(path); }, clear, list);
    const auto [floorCold, cold] = lrv::bench::medianMsInTurns(
        5, [&] { dropFromPageCache(path); }, [&] { floorBytes += floorRead(path); },
        [&] {
            clear();
            dropFromPageCache(path);
        },
        list);
    clear();
    malloc_trim(0);
    const std::size_t before = heapInUse();
    list();
    const double perPhrase = double(heapInUse() - before) / count;
    std::printf(
        "listing %6d phrases  warm %7.1f ms  floor %7.1f ms  ratio %.2f   "
        "cold %7.1f ms  floor %7.1f ms  ratio %.2f   heap %.0f B/phrase\n",
        count, warm, floorWarm, warm / floorWarm, cold, floorCold, cold / floorCold, perPhrase);
    const std::string id = "scaling.listing_" + std::to_string(count);
    lrv::bench::report(id + ".warm", warm, "ms");
    lrv::bench::report(id + ".warm.floor", floorWarm, "ms");
    lrv::bench::report(id + ".cold", cold, "ms");
    lrv::bench::report(id + ".cold.floor", floorCold, "ms");
    lrv::bench::report(id + ".heap", perPhrase, "B");
    delete w.main;
}

double randomDraw(const QString& dir, const std::vector<data::Bytes>& sounds, int subjects,
                  int hugeSubject) {
    const QString installed = dir + QStringLiteral("/draw%1-%2/").arg(subjects).arg(hugeSubject);
    QDir().mkpath(installed);
    // A spread of sizes, as real courses have: most small, a few large.
    const int sizes[] = {5, 12, 14, 17, 17, 25, 40, 120};
    // Small sounds here: a draw reads one phrase's texts, and 5,000 subjects with recorded
    // sounds would fill gigabytes. The listing above uses the recorded sizes.
    (void)sounds;
    const std::vector<data::Bytes> small{content::tinyWav(400)};
    std::vector<std::vector<content::PhraseRow>> fixtures;
    for (int size : sizes) {
        fixtures.push_back(phrases(size, small));
    }
    for (int i = 0; i < subjects; ++i) {
        const QString name = QStringLiteral("Subject %1.ger").arg(i, 5, 10, QLatin1Char('0'));
        content::makeInstalledSubject((installed + name).toStdString(), "lrvger",
                                      fixtures[static_cast<size_t>(i) % fixtures.size()]);
    }
    if (hugeSubject > 0) {
        const std::vector<data::Bytes> tiny{content::tinyWav(400)};
        content::makeInstalledSubject((installed + "Huge.ger").toStdString(), "lrvger",
                                      phrases(hugeSubject, tiny));
    }
    // An installed folder has not just changed: its listing is then kept between clicks.
    QThread::msleep(1200);
    Window w = makeWindow(installed);
    w.subjects.Create_Folders();
    w.subjects.Get_Subjects();
    // Draw from the huge subject every time when there is one: the worst case.
    if (hugeSubject > 0) {
        const int count = w.main->File1.ListCount();
        int index = 0;
        for (int i = 0; i < count; ++i) {
            if (w.main->File1.List(i) == QStringLiteral("Huge.ger")) {
                index = i;
            }
        }
        const double k = (index + 0.5) / count;
        w.browser.setRandomSource([k] { return k; });
    }
    const double ms = medianMs(
        9,
        [&] {
            if (w.tree.childCount(3) > 0) {
                w.tree.clickNode(3);
            }
        },
        [&] { w.tree.clickNode(3); });
    delete w.main;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: scaling_bench <program folder>\n");
        return 2;
    }
    QTemporaryDir dir;
    lrv::bench::setUpCourse(159);
    const std::vector<data::Bytes> sounds = shippedSounds(QString::fromLocal8Bit(argv[1]));
    if (sounds.empty()) {
        std::fprintf(stderr, "scaling_bench: no shipped sounds in %s\n", argv[1]);
        return 2;
    }
    std::size_t total = 0;
    for (const auto& s : sounds) {
        total += s.size();
    }
    std::printf("fixtures: %zu shipped sounds, %.1f KB on average\n", sounds.size(),
                double(total) / double(sounds.size()) / 1024.0);

    for (int count : {1000, 10000}) {
        listing(dir.path(), sounds, count);
    }
    const double base = randomDraw(dir.path(), sounds, 10, 0);
    std::printf("ten random phrases over    10 subjects: %6.1f ms\n", base);
    lrv::bench::report("scaling.random_10", base, "ms");
    for (int subjects : {500, 5000}) {
        const double ms = randomDraw(dir.path(), sounds, subjects, 0);
        std::printf(
            "ten random phrases over %5d subjects: %6.1f ms  (%.1f x the 10-subject "
            "figure)\n",
            subjects, ms, ms / base);
        lrv::bench::report("scaling.random_" + std::to_string(subjects), ms, "ms");
    }
    const double huge = randomDraw(dir.path(), sounds, 10, 100000);
    std::printf(
        "ten random phrases, all from one subject of 100,000 phrases: %6.1f ms  (%.1f x "
        "the 10-subject figure)\n",
        huge, huge / base);
    lrv::bench::report("scaling.random_huge", huge, "ms");
    std::printf("(the engine alone read %zu bytes of text)\n", floorBytes);
    return 0;
}
