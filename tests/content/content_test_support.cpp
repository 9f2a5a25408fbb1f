/*
 * Helpers for the content tests. TempFolder makes a fresh, uniquely named directory for each
 * instance and removes it on destruction. readText returns a file's bytes unchanged. sqliteRows
 * runs the sqlite3 command-line tool read-only, writes its output to a scratch file, and splits
 * each output line into column values.
 */
#include "content_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "lrv-content/process.h"

namespace lrv::content::testing {

namespace fs = std::filesystem;

namespace {

// Passed to sqlite3 as its column separator and used to split the lines it writes.
constexpr char kSeparator = '\x1f';

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    // getline yields nothing for a final empty field, so one is added: "a" followed by the
    // separator gives ["a", ""].
    if (!line.empty() && line.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

}  // namespace

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    // The process id and a shared atomic counter keep names distinct across processes and threads.
    m_path = fs::temp_directory_path() /
             ("lrv-content-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

TempFolder::~TempFolder() {
    // Errors are ignored so that cleanup never throws from the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::vector<std::string>> sqliteRows(const std::string& file, const std::string& sql) {
    const TempFolder scratch;
    const std::string out = scratch.file("rows.txt");
    const int status = runProgram({"sqlite3", "-readonly", "-batch", "-noheader", "-separator",
                                   std::string(1, kSeparator), file, sql},
                                  out);
    // A non-zero exit records a test failure and returns no rows instead of partial output.
    if (status != 0) {
        ADD_FAILURE() << "sqlite3 failed (status " << status << ") on " << file << ": " << sql;
        return {};
    }
    std::vector<std::vector<std::string>> rows;
    std::stringstream in(readText(out));
    std::string line;
    while (std::getline(in, line)) {
        rows.push_back(split(line, kSeparator));
    }
    return rows;
}

}  // namespace lrv::content::testing
