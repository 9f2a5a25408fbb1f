// Speed of converting files of the earlier format: run by hand on a Release build, figures go to
// docs/performance.md.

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
#include "legacy/child_reader.h"
#include "legacy/converter.h"
#include "legacy/jet_reader.h"

using namespace lrv;
namespace fs = std::filesystem;

namespace {

// Same median timing as in the data benchmark: lrv::bench::runs(runs) runs, sorted, and the
// element at index size/2 returned in milliseconds.
double medianMs(int runs, const std::function<void()>& action) {
    std::vector<double> times;
    const int count = lrv::bench::runs(runs);
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        action();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// LRV_LEGACY_TEST_DATA is a build-time macro naming the folder of the sample files.
std::string dataFile(const char* name) {
    return std::string(LRV_LEGACY_TEST_DATA) + "/" + name;
}

// Wraps a string as a non-null value, with the text held in the value's bytes.
legacy::JetValue text(const std::string& s) {
    legacy::JetValue v;
    v.isNull = false;
    v.bytes = s;
    return v;
}

// A subject of the earlier edition as the reader hands it over: 25 phrases, 100 KB sounds.
std::vector<legacy::JetTable> subject(int phrases, size_t soundSize) {
    using legacy::ValueKind;
    // The properties table carries one row with the program code "lrvger".
    legacy::JetTable properties;
    properties.name = "tblProperties";
    properties.columns = {{"tProgramCode", ValueKind::Text, 10, 0}};
    properties.rows.push_back({{text("lrvger")}, 1, 0});
    legacy::JetTable table;
    table.name = "tblPhrases";
    table.columns = {{"pkPhraseNo", ValueKind::Integer, 4, 1},
                     {"tPhrase", ValueKind::Text, 10, 0},
                     {"tTranslation", ValueKind::Text, 10, 0},
                     {"tTranslation2", ValueKind::Text, 10, 0},
                     {"bsound", ValueKind::Bytes, 11, 0}};
    // Keys run from 1 to phrases. Each row's number is also passed as the row's second field.
    for (int n = 1; n <= phrases; ++n) {
        legacy::JetValue key;
        key.isNull = false;
        key.integer = n;
        legacy::JetValue sound;
        sound.isNull = false;
        // Every byte of phrase n's sound is n cut to a char, so the sounds differ from phrase to
        // phrase.
        sound.bytes.assign(soundSize, static_cast<char>(n));
        table.rows.push_back({{key, text("Satz " + std::to_string(n)),
                               text("phrase " + std::to_string(n)), text("sentence"), sound},
                              static_cast<std::uint32_t>(n),
                              0});
    }
    return {properties, table};
}

}  // namespace

int main() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/lrv-jet-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = buffer.data();
    constexpr int kRuns = 21;
    // This counter is shared by the timed lambdas, so every run works on a new file name. That
    // matters because copy_file with default options fails if the destination already exists.
    int n = 0;

    // Whole conversions of the public files: child, reader, new file, renames.
    const struct {
        const char* name;
        const char* id;
    } files[] = {{"jackcess_test2V2000.mdb", "legacy.convert_test2"},
                 {"jackcess_testUnicodeCompV2003.mdb", "legacy.convert_unicode"},
                 {"mdbreader_V2000_with-password.mdb", "legacy.convert_password"}};
    // Each sample file is copied fresh and then converted in place, so the copy is part of every
    // timed run.
    for (const auto& [name, id] : files) {
        const double ms = medianMs(kRuns, [&] {
            const std::string path = folder + "/f" + std::to_string(++n) + ".ger";
            fs::copy_file(dataFile(name), path);
            legacy::convertJet4File(path, data::DatabaseKind::InstalledSubject);
        });
        std::printf("convert %-36s %8.1f ms (median of %d, copy included)\n", name, ms,
                    lrv::bench::runs(kRuns));
        lrv::bench::report(id, ms, "ms");
    }

    // The reading half alone, in its child: a 22,970-byte binary over six pages.
    const double read =
        medianMs(kRuns, [&] { legacy::readJetFileIsolated(dataFile("jackcess_test2V2000.mdb")); });
    std::printf("read in the child, test2V2000            %8.1f ms\n", read);
    lrv::bench::report("legacy.read_child", read, "ms");
    const double inProcess =
        medianMs(kRuns, [&] { legacy::readJetFile(dataFile("jackcess_test2V2000.mdb")); });
    std::printf("read in this process, test2V2000         %8.1f ms\n", inProcess);
    lrv::bench::report("legacy.read_in_process", inProcess, "ms");

    // The writing half at the size of a subject: 25 phrases with 100 KB sounds, through the
    // pipe's encoding as well.
    const auto tables = subject(25, 100 * 1024);
    // Encodes the tables and decodes them back. A wrong table count aborts the benchmark rather
    // than reporting a time.
    const double pipe = medianMs(kRuns, [&] {
        const auto back = legacy::decodeTables(legacy::encodeTables(tables));
        if (back.size() != tables.size()) {
            std::abort();
        }
    });
    std::printf("encode + decode 25 x 100 KB               %8.1f ms\n", pipe);
    lrv::bench::report("legacy.pipe", pipe, "ms");
    const double write = medianMs(kRuns, [&] {
        const std::string path = folder + "/s" + std::to_string(++n) + ".ger";
        // An empty file is created at the path first, and installConverted then writes the
        // converted tables to that existing path.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fclose(f);
        legacy::installConverted(path, data::DatabaseKind::InstalledSubject, tables);
    });
    std::printf("write 25 x 100 KB subject, gate, renames  %8.1f ms\n", write);
    lrv::bench::report("legacy.write_subject", write, "ms");

    // The error code collects any failure while removing the folder, so cleanup never throws at
    // exit.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
