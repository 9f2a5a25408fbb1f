#pragma once
// Where the program meets files of the earlier format: the subject folders at start-up and the
// user database at login. Each hook converts in place and reports a failure with the common box.

#include <QString>

#include "data/schema.h"

namespace lrv {

class FileList;

// Converts each entry of `files` (bare names in `folder`) that is a Jet 4.0 database, with a
// "Converting ..." line on the splash. A file that fails is reported under `procedure` and left
// as it was, to be treated as the unreadable file it is.
void convertLegacyFiles(const FileList& files, const QString& folder, data::DatabaseKind kind,
                        const QString& procedure);

// The same for one file. True when the file is not (or no longer) in the earlier format.
bool convertLegacyFile(const QString& path, data::DatabaseKind kind, const QString& procedure);

// The command line "--convert <file>...": converts each file by the kind its name stands for and
// prints one line per file. Returns 0 when every file was converted, 1 otherwise.
int runConvertCommand(const QStringList& files);

}  // namespace lrv
