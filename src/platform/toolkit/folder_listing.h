#pragma once
// One pass over a folder that gives both what a file list shows and the names it cannot show.

#include <QString>
#include <QStringList>

namespace lrv {

struct FolderListing {
    // The regular files (links to one included) whose names match, hidden files ("." first)
    // left out, sorted by name with letter case ignored: the order a folder listing of the
    // toolkit gives for the same folder and patterns.
    QStringList names;
    // The files that would be listed but whose names are not valid UTF-8: no text can name
    // them. Each comes in a readable form, the bytes that are not UTF-8 read as Latin-1 (where
    // such names mostly come from), sorted with letter case ignored.
    QStringList unreadable;
};

// Lists `folder` once. `pattern` holds one or more wildcards separated by ";" ("*.ger"), letter
// case ignored. A folder that cannot be read lists nothing.
FolderListing listFolder(const QString& folder, const QString& pattern);

}  // namespace lrv
