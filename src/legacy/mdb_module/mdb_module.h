#pragma once
// The part of the reader of the earlier format that needs libmdb (and with it GLib), built as a
// module of its own that the program loads only when it meets such a file (jet_reader.cpp).

#include "legacy/jet_reader.h"

namespace lrv::legacy {

// The module's file name, looked for in lib/ beside the running program first.
inline constexpr const char* kMdbModuleFile = "lorvanta-jet-reader.so";
inline constexpr const char* kMdbModuleEntry = "lrvReadJetFile";

}  // namespace lrv::legacy

// The entry (ReadJetFileEntry of jet_reader.h): reads every user table of the file at `path` and
// gives them as encodeTables() bytes; on failure false with a sentence for the user in `error`.
extern "C" lrv::legacy::ReadJetFileEntry lrvReadJetFile;
