#pragma once
// Reading an earlier-format file in a child process under a time limit, so that a damaged file
// that makes libmdb loop or crash is a failed conversion, never a hung or crashed program.

#include <chrono>
#include <string>
#include <vector>

#include "legacy/jet_table.h"

namespace lrv::legacy {

inline constexpr std::chrono::milliseconds kDefaultReadLimit{20000};

// readJetFile in a forked child; the tables come back through a pipe. Throws LegacyError when
// the file cannot be read, the child fails or crashes, takes longer than `limit` (it is then
// killed), or answers with far more bytes than the file could hold.
std::vector<JetTable> readJetFileIsolated(const std::string& path,
                                          std::chrono::milliseconds limit = kDefaultReadLimit);

}  // namespace lrv::legacy
