#pragma once
// Where the program meets files of the earlier format: the subject folders at start-up and the
// user database at login. Each hook converts in place and reports a failure with the common box.

#include <QString>

#include "data/schema.h"

namespace lrv {

class FileList;

// What became of a file that may be of the earlier format.
enum class LegacyOutcome {
    Usable,      // not of the earlier format, or converted now
    Unreadable,  // its reader cannot read it as a whole: the unreadable file it is
    Content,     // what it holds cannot be stored in this format (a reserved table name, two
                 // rows with one key, ...) and never will: kept as it is; a user database is
                 // set aside, so that a new one takes its name
    Later,       // a failure that may pass (full disk, time-out, ...): left as it is, for the
                 // next start
};

// Converts each entry of `files` (bare names in `folder`) that is a Jet 4.0 database, with a
// "Converting ..." line on the splash. A file that fails is reported under `procedure` and left
// as it was, to be treated as the unreadable file it is; it is not tried (nor reported) again
// while it stays unchanged, so a refresh of the tree does not repeat the wait and the message.
void convertLegacyFiles(const FileList& files, const QString& folder, data::DatabaseKind kind,
                        const QString& procedure);

// Starts asking each entry of `files` (bare names in `folder`) whether it is of the earlier format,
// on a thread of its own: start-up does it while the splash pauses, and the next
// convertLegacyFiles for the same folder and the same entries takes the answers from there
// instead of opening every file then. The files themselves are converted by that call, as ever.
void checkLegacyFilesAhead(const FileList& files, const QString& folder);
// Returns once the answers asked ahead, if any, are there.
void waitForLegacyFilesAhead();

// The same for one file, tried every time. A user database whose content cannot be converted
// is set aside as "Users.unreadable-<when>.dat" (said in the report); should that fail, the
// outcome is Later.
LegacyOutcome convertLegacyFile(const QString& path, data::DatabaseKind kind,
                                const QString& procedure);

// The command line "--convert <file>...": converts each file by the kind its name stands for and
// prints one line per file, the name as given. Returns 0 when every file was converted, 1
// otherwise. The names are those of the command line (cli::argumentText), whose bytes name the
// file even where they are not UTF-8.
int runConvertCommand(const QStringList& files);

}  // namespace lrv
