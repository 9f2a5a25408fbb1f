/*
 * Reads and writes the editor's subject databases and folder files. Each database function opens
 * its connection through open(), works on one or more Recordsets and returns plain PhraseData or
 * ParentData values. Installed rows become phrases with key 0, while folder rows carry their
 * source file and number plus their own key. deleteParent and copySubject make their changes
 * inside one Transaction, committed only after the last recordset is closed. The folder-file
 * functions work through std::filesystem and the C rename calls, and throw FolderFileError with a
 * text built by describe().
 */
#include "editor/virtual_store.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"

namespace lrv::editor {

namespace fs = std::filesystem;

namespace {

data::Connection open(const QString& path) {
    return data::Connection(data::Subject_Connection_String(path.toStdString()));
}

QString text(const data::Recordset& rs, const char* column) {
    return QString::fromStdString(rs.field(column).text());
}

// The file name comes from the caller, and key stays 0 because this row is not in a folder file.
PhraseData readPhrase(const data::Recordset& rs, const QString& file) {
    return {file,
            rs.field("pkPhraseNo").number(),
            text(rs, "tPhrase"),
            text(rs, "tTranslation"),
            text(rs, "tTranslation2"),
            0};
}

// A folder row points back at its source through tfilename and nPhraseNo, and its own pkPhraseNo
// becomes the key.
PhraseData readVirtualPhrase(const data::Recordset& rs) {
    return {text(rs, "tfilename"),     rs.field("nPhraseNo").number(),
            text(rs, "tPhrase"),       text(rs, "tTranslation"),
            text(rs, "tTranslation2"), rs.field("pkPhraseNo").number()};
}

// Adds one row to an open recordset of the folder's tblPhrases; returns its key.
long long storePhrase(data::Recordset& rs, long long parent, const PhraseData& phrase) {
    rs.addNew();
    rs.setNumber("fkParent", parent);
    rs.setText("tfilename", phrase.file.toStdString());
    rs.setNumber("nPhraseNo", phrase.number);
    rs.setText("tPhrase", phrase.phrase.toStdString());
    rs.setText("tTranslation", phrase.translation.toStdString());
    rs.setText("tTranslation2", phrase.translation2.toStdString());
    rs.update();
    // The new key is read only after update(), once the row is stored.
    return rs.field("pkPhraseNo").number();
}

std::string native(const QString& path) {
    return path.toStdString();
}

// For example, "cannot be deleted" for "/a/b.v" with ENOENT gives: The folder file "/a/b.v" cannot
// be deleted: No such file or directory.
QString describe(const QString& what, const QString& path, const std::error_code& error) {
    return QStringLiteral("The folder file \"%1\" %2: %3.")
        .arg(path, what, QString::fromStdString(error.message()));
}

}  // namespace

std::vector<PhraseData> readInstalledPhrases(const QString& dir, const QString& file) {
    data::Connection connection = open(dir + file);
    data::Recordset rs(connection, "SELECT * FROM tblPhrases");
    std::vector<PhraseData> rows;
    // recordCount only sizes the reservation; the loop below still reads until eof.
    rows.reserve(static_cast<size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        rows.push_back(readPhrase(rs, file));
    }
    return rows;
}

std::vector<ParentData> readParents(const QString& folderPath) {
    data::Connection connection = open(folderPath);
    data::Recordset rs(connection, "SELECT * FROM tblParents");
    std::vector<ParentData> rows;
    for (; !rs.eof(); rs.moveNext()) {
        // Columns are taken by position, with 0 as nParent and 1 as the name, not by their names.
        rows.push_back({rs.field(0).number(), QString::fromStdString(rs.field(1).text())});
    }
    return rows;
}

std::vector<PhraseData> readVirtualPhrases(const QString& folderPath, long long parent) {
    data::Connection connection = open(folderPath);
    data::Recordset rs(connection,
                       "SELECT * FROM tblPhrases where fkParent =" + std::to_string(parent));
    std::vector<PhraseData> rows;
    for (; !rs.eof(); rs.moveNext()) {
        rows.push_back(readVirtualPhrase(rs));
    }
    return rows;
}

long long addParent(const QString& folderPath, const QString& name) {
    data::Connection connection = open(folderPath);
    data::Recordset rs(connection, "SELECT * FROM tblParents");
    rs.addNew();
    // The name goes to the second column by position, as readParents reads it.
    rs.setText(1, name.toStdString());
    rs.update();
    return rs.field(0).number();
}

void renameParent(const QString& folderPath, long long parent, const QString& name) {
    data::Connection connection = open(folderPath);
    data::Recordset rs(connection,
                       "SELECT * FROM tblParents where nParent =" + std::to_string(parent));
    rs.setText(1, name.toStdString());  // no row: throws, and the caller keeps the old name
    rs.update();
}

void deleteParent(const QString& folderPath, long long parent) {
    data::Connection connection = open(folderPath);
    data::Transaction transaction(connection);
    {
        data::Recordset phrases(
            connection, "SELECT * FROM tblPhrases where fkParent =" + std::to_string(parent));
        while (!phrases.eof()) {
            // Each row is removed before the cursor moves on, so every phrase of the parent goes.
            phrases.remove();
            phrases.moveNext();
        }
    }
    data::Recordset rs(connection,
                       "SELECT * FROM tblParents where nParent =" + std::to_string(parent));
    // A parent that is already gone is no error, and its phrases are still removed.
    if (!rs.eof()) {
        rs.remove();
    }
    // The recordset is closed before the commit.
    rs.close();
    transaction.commit();
}

void deletePhrase(const QString& folderPath, long long key) {
    data::Connection connection = open(folderPath);
    data::Recordset rs(connection,
                       "SELECT * FROM tblPhrases where pkPhraseNo =" + std::to_string(key));
    // A key with no row is ignored.
    if (!rs.eof()) {
        rs.remove();
    }
}

long long addPhrase(const QString& folderPath, long long parent, const PhraseData& phrase) {
    data::Connection connection = open(folderPath);
    data::Recordset rs(connection,
                       "SELECT * FROM tblPhrases where fkParent =" + std::to_string(parent));
    // The recordset holds only this parent's rows, and storePhrase adds the new one to it.
    return storePhrase(rs, parent, phrase);
}

CopiedSubject copySubject(const QString& folderPath, const QString& dir, const QString& file,
                          const QString& title) {
    // The source first: a subject that cannot be read leaves the folder untouched.
    const std::vector<PhraseData> source = readInstalledPhrases(dir, file);
    data::Connection connection = open(folderPath);
    data::Transaction transaction(connection);
    CopiedSubject copied;
    {
        data::Recordset parents(connection, "SELECT * FROM tblParents");
        parents.addNew();
        parents.setText(1, title.toStdString());
        parents.update();
        copied.parent = parents.field(0).number();
    }
    data::Recordset rows(connection, "SELECT * FROM tblPhrases");
    copied.phrases.reserve(source.size());
    // Each phrase is copied by value, so the new key can be set on the copy that is returned.
    for (PhraseData phrase : source) {
        phrase.key = storePhrase(rows, copied.parent, phrase);
        copied.phrases.push_back(std::move(phrase));
    }
    // The recordset is closed before the commit.
    rows.close();
    transaction.commit();
    return copied;
}

void createFolderFile(const QString& templatePath, const QString& newPath) {
    std::error_code error;
    // A failed check sets error and counts as a missing template.
    if (!fs::is_regular_file(native(templatePath), error)) {
        throw TemplateMissing(QStringLiteral("The template \"%1\" is missing.").arg(templatePath));
    }
    // copy_options::none refuses an existing target, so no file is replaced; error is checked as
    // well because copy_file can fail through it.
    if (!fs::copy_file(native(templatePath), native(newPath), fs::copy_options::none, error) ||
        error) {
        // A file that was there already is never ours to remove.
        if (error != std::errc::file_exists) {
            std::error_code ignored;
            fs::remove(native(newPath), ignored);
        }
        throw FolderFileError(describe(QStringLiteral("cannot be created"), newPath, error));
    }
    // The template may be read-only where the program is installed; the folder must not be.
    fs::permissions(native(newPath), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add, error);
}

bool otherFileExists(const QString& path, const QString& self) {
    std::error_code error;
    // symlink_status makes a dangling link count as something standing at path.
    if (!fs::exists(fs::symlink_status(native(path), error))) {
        return false;
    }
    // When equivalent cannot compare, it returns false and the file counts as another one.
    return self.isEmpty() || !fs::equivalent(native(path), native(self), error);
}

void renameFolderFile(const QString& oldPath, const QString& newPath) {
    const std::string from = native(oldPath);
    const std::string to = native(newPath);
    int result = 0;
    // This branch runs only when newPath exists and is the same file as oldPath.
    if (!otherFileExists(newPath, oldPath) && fs::exists(fs::symlink_status(to))) {
        // The same file under another spelling: a change of letter case.
        result = std::rename(from.c_str(), to.c_str());
    } else {
        // RENAME_NOREPLACE makes the rename fail with EEXIST instead of overwriting.
        result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename: look first, then rename.
            if (otherFileExists(newPath, QString())) {
                // EEXIST is set by hand so that the thrown text says the file exists.
                errno = EEXIST;
            } else {
                result = std::rename(from.c_str(), to.c_str());
            }
        }
    }
    if (result != 0) {
        // errno is read here, before any further call can change it.
        const std::error_code error(errno, std::generic_category());
        throw FolderFileError(
            describe(QStringLiteral("cannot be renamed to \"%1\"").arg(newPath), oldPath, error));
    }
}

void deleteFolderFile(const QString& path) {
    std::error_code error;
    // remove returns false without an error when nothing was there, so ENOENT is supplied for the
    // message.
    if (!fs::remove(native(path), error) || error) {
        if (!error) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        throw FolderFileError(describe(QStringLiteral("cannot be deleted"), path, error));
    }
}

}  // namespace lrv::editor
