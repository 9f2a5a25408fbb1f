#pragma once
// What a folder of virtual subjects may be called: its name is the name of its file, so it must
// be a file name on this system.

#include <QString>
#include <QStringList>
#include <functional>

namespace lrv::editor {

enum class FolderNameProblem {
    None,
    Blank,     // empty or only blanks
    Unusable,  // "/", NUL or other control characters, a leading ".", broken text
    TooLong,   // the file name would be longer than the file system takes
};

// Checks `name` as the folder name whose file is `folder` + name + `extension`. `maxBytes` is the
// longest file name (in bytes of UTF-8) the folder's file system takes.
FolderNameProblem checkFolderName(const QString& name, const QString& extension, long maxBytes);

// The longest file name the file system of `folder` takes, in bytes (255 when it does not say).
long maxFileNameBytes(const QString& folder);

// The name of a new folder: `base` when no node text begins with it; otherwise `base`, a blank and
// the smallest number n > k (k: the node texts that begin with `base`) that no node text equals
// and for which `taken` (the file exists) is false.
QString newFolderName(const QString& base, const QStringList& nodeTexts,
                      const std::function<bool(const QString&)>& taken);

}  // namespace lrv::editor
