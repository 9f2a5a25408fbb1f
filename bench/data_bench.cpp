// Speed of the data layer: run by hand on a Release build, figures go to docs/performance.md.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "data/schema.h"

using namespace lrv::data;

namespace {

// Runs the action lrv::bench::runs(runs) times and returns the middle time in milliseconds after
// sorting. For example, with five runs taking 3, 1, 4, 1 and 5 ms, the sorted list is 1, 1, 3, 4,
// 5, so index 5/2 = 2 gives 3 ms. For an even count the upper of the two middle values is taken.
double medianMs(int runs, const std::function<void()>& action) {
    std::vector<double> times;
    const int count = lrv::bench::runs(runs);
    for (int i = 0; i < count; ++i) {
        auto start = std::chrono::steady_clock::now();
        action();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Returns the connection's running count of page-cache misses, that is, pages read from the file.
// The reset flag is 0, so the counter keeps growing, and the difference between two calls gives
// the pages read in between.
int pagesRead(const Connection& connection) {
    int current = 0;
    int highest = 0;
    sqlite3_db_status(connection.nativeHandle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
    return current;
}

}  // namespace

int main() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base ? base : "/tmp") + "/lrv-bench-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the pattern rather than the string's own buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = buffer.data();
    const std::string users = folder + "/Users.dat";
    const std::string subject = folder + "/Big.ger";
    const int kPhrases = 1000;
    const std::size_t kSoundSize = 100 * 1024;

    try {
        // The inner scope closes this connection before the subject file is created.
        createDatabase(users, DatabaseKind::User);
        {
            Connection connection(makeConnectionString(users, kTemplatePassword));
            connection.execute(
                "INSERT INTO tblUsers (tFirstname, tLastname, nIcon) VALUES ('Ann', 'Lee', 3)");
        }
        createDatabase(subject, DatabaseKind::InstalledSubject);
        {
            Connection connection(Subject_Connection_String(subject));
            // All 1000 inserts run inside one transaction and are committed together below,
            // instead of committing once per row.
            Transaction transaction(connection);
            Bytes sound(kSoundSize);
            for (int i = 0; i < kPhrases; ++i) {
                // Only every 97th byte is rewritten, which is enough to make each phrase's sound
                // differ without filling the whole 100 KB buffer each time. The value i + k is cut
                // to its low byte.
                for (std::size_t k = 0; k < sound.size(); k += 97) {
                    sound[k] = static_cast<unsigned char>(i + k);
                }
                connection.execute(
                    "INSERT INTO tblPhrases (tPhrase, tTranslation, tTranslation2, bsound) "
                    "VALUES (?, ?, ?, ?)",
                    {"Guten Morgen Nummer " + std::to_string(i),
                     "Good morning " + std::to_string(i), "Morning greeting", sound});
            }
            transaction.commit();
        }

        // The fixture's 100 MB written out first, so that its writing back to disk does not run
        // beside the timed work.
        ::sync();
        const std::string usersString = makeConnectionString(users, kTemplatePassword);
        // Each run opens the connection, runs the query and closes it, so the median covers the
        // whole round trip.
        double openQuery = medianMs(2000, [&] {
            Connection connection(usersString);
            Recordset rows(connection, "Select * from tblUsers where pkStudentID = 1");
            // An empty first name means the row was not found, and the benchmark stops instead of
            // timing a wrong result.
            if (rows.field("tFirstname").text().empty()) {
                std::abort();
            }
            rows.close();
            connection.close();
        });

        // This connection stays open and is shared by the first listing and by the single-sound
        // lookups further down.
        Connection connection(Subject_Connection_String(subject));
        int before = pagesRead(connection);
        std::size_t textBytes = 0;
        // Reads only the text columns of every row. The byte total is kept so the reads have a
        // visible result, which is checked at the end.
        auto listing = [&] {
            Recordset phrases(connection, "SELECT * FROM tblPhrases");
            while (!phrases.eof()) {
                for (const char* name :
                     {"pkPhraseNo", "tPhrase", "tTranslation", "tTranslation2"}) {
                    textBytes += phrases.field(name).text().size();
                }
                phrases.moveNext();
            }
        };
        // Only this run's cache misses are counted, because on a later run over the same
        // connection the pages could already be in its cache.
        listing();  // the first listing reads from the file; count its pages
        int listingPages = pagesRead(connection) - before;
        double listAll = medianMs(30, [&] {
            // A fresh connection each time, so its page cache starts empty as in the program.
            Connection fresh(Subject_Connection_String(subject));
            Recordset phrases(fresh, "SELECT * FROM tblPhrases");
            while (!phrases.eof()) {
                for (const char* name :
                     {"pkPhraseNo", "tPhrase", "tTranslation", "tTranslation2"}) {
                    textBytes += phrases.field(name).text().size();
                }
                phrases.moveNext();
            }
        });
        double openOnly =
            medianMs(30, [&] { Connection fresh(Subject_Connection_String(subject)); });

        int number = 0;
        std::size_t soundBytes = 0;
        // The phrase number cycles from 1 up to kPhrases and back again: 0 gives 1, 999 gives
        // 1000, and 1000 gives 1.
        double oneSound = medianMs(200, [&] {
            number = number % kPhrases + 1;
            Recordset phrase(
                connection, "SELECT * FROM tblPhrases where pkPhraseNo =" + std::to_string(number));
            // Each run adds one sound's size, which is the total checked after the reports.
            soundBytes += phrase.field("bsound").bytes().size();
        });

        // Counts the file's pages as 4096 bytes each, for comparison with the pages the listing
        // read.
        long long filePages = static_cast<long long>(std::filesystem::file_size(subject) / 4096);
        std::printf(
            "open + one-row query + close (Users.dat), median of %d: %.3f ms (goal < 0.2)\n",
            lrv::bench::runs(2000), openQuery);
        std::printf(
            "SELECT * FROM tblPhrases, %d phrases with %zu KB sounds, every text column,\n"
            "  fresh connection each run, median of %d: %.3f ms (goal < 20; opening alone "
            "%.3f ms)\n",
            kPhrases, kSoundSize / 1024, lrv::bench::runs(30), listAll, openOnly);
        std::printf("  pages read by one listing: %d of the file's %lld (sounds: about %lld)\n",
                    listingPages, filePages, static_cast<long long>(kPhrases) * 26);
        std::printf(
            "one 100 KB sound (recordset by number + bytes), median of %d: %.3f ms (goal < "
            "1)\n",
            lrv::bench::runs(200), oneSound);
        lrv::bench::report("data.users_query", openQuery, "ms");
        lrv::bench::report("data.listing_1000", listAll, "ms");
        lrv::bench::report("data.open", openOnly, "ms");
        lrv::bench::report("data.listing_pages", listingPages, "pages");
        lrv::bench::report("data.sound", oneSound, "ms");
        // Every sound run should add exactly kSoundSize bytes, so the total must equal the run
        // count times 100 KB. Any text read at all makes textBytes non-zero.
        if (soundBytes != std::size_t(lrv::bench::runs(200)) * kSoundSize || textBytes == 0) {
            std::printf("unexpected byte counts\n");
        }
    } catch (const DbError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
