#pragma once
// Reading an earlier-format (Jet 4.0) database with libmdb, in this process. Damaged files can make
// libmdb loop or crash: callers read untrusted files through readJetFileIsolated (child_reader.h).
// libmdb sits in a module loaded by readJetFile (mdb_module/), so the program links without it.

#include <stdexcept>
#include <string>
#include <vector>

#include "legacy/jet_table.h"

namespace lrv::legacy {

// A file that could not be read or converted; what() is a sentence for the user.
class LegacyError : public std::runtime_error {
public:
    // Why: a file that cannot be read as a whole (Unreadable), or whose content cannot be
    // stored in this format (Content: a reserved table name, two rows with one key, ...), fails
    // the same way at every try. Anything else (a full disk, a reader that ran out of time, no
    // process to read it, another converter at work) may pass, and the file must then stay where
    // and as it is, to be tried again.
    enum class Cause { Passing, NoRoom, Unreadable, Content };

    explicit LegacyError(const std::string& what, Cause cause = Cause::Passing)
        : std::runtime_error(what), m_cause(cause) {}

    Cause cause() const { return m_cause; }
    bool unreadable() const { return m_cause == Cause::Unreadable; }

private:
    Cause m_cause;
};

// True when the file starts with the header of a Jet 4.0 database (never judged by its name).
bool isJet4File(const std::string& path);
// The same for a file open for reading (read at offset 0; the descriptor's offset is kept).
bool hasJet4Header(int fd);
// The same for `name` in the open folder `folder` (a descriptor; AT_FDCWD for the current one):
// asked of every subject at every start, where a path of a few folders would be walked each time.
bool isJet4FileAt(int folder, const char* name);

// Every user table (system tables left out) with its columns and rows, rows in key order.
// Throws LegacyError, also when the reader's module cannot be loaded (saying which and why).
std::vector<JetTable> readJetFile(const std::string& path);

// The module's reader, loaded at the first call (a child loads nothing after its fork). Throws
// LegacyError saying which module could not be loaded, and why.
using ReadJetFileEntry = bool(const char* path, std::string* encoded, std::string* error);
ReadJetFileEntry& mdbReader();

// Where the reader's module is looked for (tried in order); empty: beside the program, then the
// build's copy. For tests.
void setMdbModuleFiles(const std::vector<std::string>& files);

// The tables as bytes for the pipe between the reading child and its parent, and back.
// decodeTables throws LegacyError on a malformed stream.
std::string encodeTables(const std::vector<JetTable>& tables);
std::vector<JetTable> decodeTables(const std::string& stream);

}  // namespace lrv::legacy
