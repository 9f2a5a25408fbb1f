// What a converted file goes through on its way to the disk, seen by wrapping fsync and rename
// in this test program: the new file is flushed before it takes the original's name, and the
// folder is flushed after, so that a power cut leaves either the original or the converted file
// under the name, never an empty one.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "legacy/converter.h"
#include "legacy_files.h"

namespace {

std::mutex g_lock;
bool g_recording = false;
std::vector<std::string> g_events;

void record(const std::string& event) {
    const std::lock_guard<std::mutex> hold(g_lock);
    if (g_recording) {
        g_events.push_back(event);
    }
}

std::string pathOf(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    record("fsync " + pathOf(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    record("rename " + std::string(to));
    return result;
}

namespace lrv::legacy {
namespace {

namespace fs = std::filesystem;

TEST(ConverterDurability, TheNewFileIsFlushedThenRenamedThenItsFolderFlushed) {
    QTemporaryDir dir;
    const std::string folder = fs::canonical(dir.path().toStdString()).string();
    const std::string path = folder + "/Users.dat";
    test::writeBytes(path, "the original");
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_events.clear();
        g_recording = true;
    }
    const std::string kept = installConverted(path, data::DatabaseKind::User, {});
    std::vector<std::string> events;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_recording = false;
        events.swap(g_events);
    }
    EXPECT_EQ(test::fileBytes(kept), "the original");

    // Only what touches the name: the temporary file, the name itself, and the folder.
    std::vector<std::string> seen;
    for (const std::string& e : events) {
        if (e.starts_with("fsync " + folder + "/.Users.dat.")) {
            seen.push_back("fsync the new file");
        } else if (e == "rename " + path) {
            seen.push_back("rename over Users.dat");
        } else if (e == "fsync " + folder) {
            seen.push_back("fsync the folder");
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"fsync the new file", "rename over Users.dat",
                                              "fsync the folder"}));
}

}  // namespace
}  // namespace lrv::legacy
