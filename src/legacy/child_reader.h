#pragma once
// Reading an earlier-format file in a child process under time limits, so that a damaged file
// that makes libmdb loop or crash is a failed conversion, never a hung or crashed program.

#include <chrono>
#include <string>
#include <vector>

#include "legacy/jet_table.h"

namespace lrv::legacy {

struct ReadLimits {
    // Processor time the reader may use (RLIMIT_CPU). A reader that spins this long is caught in
    // a damaged file: the file is unreadable.
    std::chrono::seconds cpu{20};
    // Time the parent waits. A reader still at work then without having used its processor time
    // waited for the machine or the disk: a passing failure.
    std::chrono::milliseconds wall{60000};
};

// What the child runs on the file: readJetFile, or in tests a reader that hangs or spins.
using ChildRead = std::vector<JetTable> (*)(const std::string& path);

// `read` (readJetFile unless given) in a forked child; the tables come back through a pipe. The
// child dies with its parent. Throws LegacyError: Cause::Unreadable when the reader could not
// read the file as a whole (it said so, crashed, used up its processor time or answered with
// far more bytes than the file could hold); Cause::Passing when the file is missing or cannot be
// opened, no pipe or process could be had, the wall-clock limit passed (the child is then
// killed) or the child was killed from outside.
std::vector<JetTable> readJetFileIsolated(const std::string& path, const ReadLimits& limits = {},
                                          ChildRead read = nullptr);

}  // namespace lrv::legacy
