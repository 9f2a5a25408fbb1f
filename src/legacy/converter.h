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
// subject, "<name>.v<code>" a virtual subject file, "Users.dat" the user database. The extension
// is compared without regard to case.
std::optional<data::DatabaseKind> kindForFileName(const std::string& path,
                                                  const std::string& languageCode);

// Where the original is kept: the full name with ".jet4" added ("Family.ger.jet4"), then
// ".jet4-2", ".jet4-3" ... when taken. Such names are never listed as subjects again.
std::string keptOriginalName(const std::string& path);

struct ConvertOptions {
    std::chrono::milliseconds readLimit = kDefaultReadLimit;
};

// Converts the Jet 4.0 file at `path` into a new database of `kind` (its tables, gate and
// password), adds every table, column and row of the original (rows in key order, texts as
// UTF-8, dates as ISO texts, binaries byte for byte), then renames the original to
// keptOriginalName(path) and puts the new file in its place. Returns the kept original's path.
// Throws LegacyError (or data::DbError) and then leaves the original where and as it was.
std::string convertJet4File(const std::string& path, data::DatabaseKind kind,
                            const ConvertOptions& options = {});

// The part of convertJet4File after reading: a new file of `kind` with the tables, put in the
// place of `path` with the original kept beside it. Returns the kept original's path.
std::string installConverted(const std::string& path, data::DatabaseKind kind,
                             const std::vector<JetTable>& tables);

// Writes the tables into an open database of this program's format, in one transaction.
void writeTables(data::Connection& connection, const std::vector<JetTable>& tables);

}  // namespace lrv::legacy
