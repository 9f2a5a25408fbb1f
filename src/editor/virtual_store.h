#pragma once
// The editor's reads and writes of subject databases and folder files. Each call opens its own
// connection and closes it before it returns. A change of more than one row runs in one
// transaction, so a failure leaves the file as it was. Errors are thrown: data::DbError from the
// databases, FolderFileError from the file system; their texts are meant for the user.

#include <QString>
#include <stdexcept>
#include <vector>

namespace lrv::editor {

// A phrase as the editor's trees carry it. For a phrase of an installed subject `key` is 0.
struct PhraseData {
    QString file;      // installed subject file, without folder
    long long number;  // pkPhraseNo there
    QString phrase;
    QString translation;
    QString translation2;
    long long key = 0;  // pkPhraseNo of the row in the folder file
};

struct ParentData {
    long long id;  // nParent
    QString name;  // tParentName
};

class FolderFileError : public std::runtime_error {
public:
    explicit FolderFileError(const QString& description)
        : std::runtime_error(description.toStdString()) {}
};

// The phrases of installed subject `dir` + `file`, in stored order.
std::vector<PhraseData> readInstalledPhrases(const QString& dir, const QString& file);
// The virtual subjects of a folder file.
std::vector<ParentData> readParents(const QString& folderPath);
// The phrases of virtual subject `parent` of a folder file.
std::vector<PhraseData> readVirtualPhrases(const QString& folderPath, long long parent);

// Adds a virtual subject; returns its nParent.
long long addParent(const QString& folderPath, const QString& name);
// Stores a new name for virtual subject `parent`.
void renameParent(const QString& folderPath, long long parent, const QString& name);
// Deletes virtual subject `parent` and all its phrases, in one transaction.
void deleteParent(const QString& folderPath, long long parent);
// Deletes one phrase row.
void deletePhrase(const QString& folderPath, long long key);
// Adds a copy of `phrase` to virtual subject `parent`; returns the new row's pkPhraseNo.
long long addPhrase(const QString& folderPath, long long parent, const PhraseData& phrase);

struct CopiedSubject {
    long long parent = 0;
    std::vector<PhraseData> phrases;  // with their new keys
};
// Makes a virtual subject named `title` in the folder file holding a copy of every phrase of
// installed subject `dir` + `file`, in one transaction.
CopiedSubject copySubject(const QString& folderPath, const QString& dir, const QString& file,
                          const QString& title);

// A copy of the folder template at `newPath`; never replaces a file. Throws FolderFileError
// (TemplateMissing when the template is not there); no file is left behind then.
struct TemplateMissing : FolderFileError {
    using FolderFileError::FolderFileError;
};
void createFolderFile(const QString& templatePath, const QString& newPath);
// Renames a folder file in one step, never replacing another file (a change of letter case on a
// file system that ignores case is a rename of the same file). Throws FolderFileError.
void renameFolderFile(const QString& oldPath, const QString& newPath);
// Whether a file other than `self` already stands at `path` ("self" may be empty).
bool otherFileExists(const QString& path, const QString& self);
void deleteFolderFile(const QString& path);

}  // namespace lrv::editor
