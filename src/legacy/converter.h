#pragma once
// Converting a database of the earlier format (Jet 4.0) into this program's format, in place:
// the converted file takes the original's name, and the original is kept beside it unchanged.

#include <chrono>
#include <optional>
#include <string>

#include "data/schema.h"
#include "legacy/child_reader.h"
#include "legacy/jet_table.h"

namespace lrv::legacy {

// The kind of database a file name stands for in this edition: "<name>.<code>" an installed
// subject, "<name>.v<code>" a virtual subject file, "Users.dat" the user database, and so is a
// user database that was set aside as unreadable ("Users.unreadable-<when>.dat"). Names are
// compared without regard to case.
std::optional<data::DatabaseKind> kindForFileName(const std::string& path,
                                                  const std::string& languageCode);

// How the converter locks the original: flock(2), or in tests a call that fails as a network
// file system's would.
using LockCall = int (*)(int fd, int operation);

struct ConvertOptions {
    ReadLimits limits;
    ChildRead read = nullptr;  // what the reading child runs; readJetFile unless a test says
    LockCall lock = nullptr;   // flock unless a test says
};

// Converts the Jet 4.0 file at `path` into a new database of `kind` (its tables, gate and
// password), adds every table, column and row of the original (rows in key order, texts as
// UTF-8, dates as ISO texts, binaries byte for byte), then keeps the original under the name
// "<path>.jet4" (".jet4-2", ".jet4-3" ... when taken; never overwritten) and puts the new file
// in its place. Holds a lock on the original throughout, so that a second converter of the same
// file fails instead of interleaving; when the other converter finishes while this one waits,
// its result is taken (and its kept original returned). Returns the kept original's path.
// Throws LegacyError and then leaves the original where and as it was; its cause() tells a file
// that cannot be read as a whole, or whose content cannot be stored in this format, from a
// failure that may pass.
std::string convertJet4File(const std::string& path, data::DatabaseKind kind,
                            const ConvertOptions& options = {});

// The part of convertJet4File after reading: a new file of `kind` with the tables, put in the
// place of `path` with the original kept beside it (a hard link made first, then the new file
// renamed over the original, then the folder synced: the original's name is never missing).
// Returns the kept original's path. Throws LegacyError (never Cause::Unreadable; Cause::Content
// when the tables cannot be stored in this format).
std::string installConverted(const std::string& path, data::DatabaseKind kind,
                             const std::vector<JetTable>& tables);

// Removes what conversions killed before their end left in `folder`: the hidden temporary files
// ".<name>.converting-<pid>-<n>" whose process is gone and whose original no converter holds.
// Returns how many were removed.
int clearStaleConversions(const std::string& folder);

// Writes the tables into an open database of this program's format, in one transaction.
void writeTables(data::Connection& connection, const std::vector<JetTable>& tables);

}  // namespace lrv::legacy
