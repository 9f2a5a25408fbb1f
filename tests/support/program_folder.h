#pragma once
// A small program folder for window tests: a template database with numbered captions, custom.tpl,
// the installed and virtual subject folders and the activities folder. The program's code is
// pointed at it with overrideProgramDir().

#include <QString>
#include <map>

namespace lrv::test {

struct ProgramFolderOptions {
    int captionCount = 152;
    // Texts for particular caption numbers; every other caption n reads "Caption n".
    std::map<int, QString> captions;
    bool withTemplate = true;
};

// The texts the fixture gives to the captions that name folders and the error box.
inline const QString kInstalledFolder = QStringLiteral("Subjects");
inline const QString kVirtualFolder = QStringLiteral("My Subjects");

// Builds the folder (with a trailing "/") and makes it the program folder.
QString makeProgramFolder(const QString& folder, const ProgramFolderOptions& options = {});

}  // namespace lrv::test
