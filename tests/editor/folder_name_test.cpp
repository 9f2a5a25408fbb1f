/*
 * Checks the naming helpers behind folder edits. checkFolderName sorts a typed name into fine,
 * blank, unusable as a file name, or too long once the extension is added, measured in bytes
 * against a limit. maxFileNameBytes reads that limit for a directory. newFolderName picks a
 * default name from the tree's texts and a check for files already present.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "editor/folder_name.h"

namespace lrv::editor {
namespace {

TEST(FolderNameTest, OnlyNamesThatCanBeFileNamesHerePass) {
    struct Case {
        QString name;
        FolderNameProblem expected;
    };
    const QString ext = QStringLiteral(".vger");
    // NUL, a slash, control characters (tab, newline, DEL, the C1 character 0x85), a leading dot
    // and a lone surrogate make a name Unusable; quotes, wildcards, a backslash and a trailing dot
    // pass.
    const Case cases[] = {
        {"Travel", FolderNameProblem::None},
        {"  ", FolderNameProblem::Blank},
        {"", FolderNameProblem::Blank},
        {"a/b", FolderNameProblem::Unusable},
        {QString("a") + QChar(0) + "b", FolderNameProblem::Unusable},
        {"tab\there", FolderNameProblem::Unusable},
        {"line\nbreak", FolderNameProblem::Unusable},
        {QString("del") + QChar(0x7F), FolderNameProblem::Unusable},
        {QString("c1") + QChar(0x85), FolderNameProblem::Unusable},
        {".hidden", FolderNameProblem::Unusable},
        {"..", FolderNameProblem::Unusable},
        {QString(QChar(0xD800)) + "x", FolderNameProblem::Unusable},  // half a surrogate pair
        {"end.", FolderNameProblem::None},
        {"Quotes \"'\" * % ? \\ < > |", FolderNameProblem::None},
        {QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"),
         FolderNameProblem::None},                     // right-to-left text
        {QString(250, 'a'), FolderNameProblem::None},  // 255 bytes with ".vger"
        {QString(251, 'a'), FolderNameProblem::TooLong},
        {QString(125, QChar(0xE9)), FolderNameProblem::None},     // 250 bytes + 5
        {QString(126, QChar(0xE9)), FolderNameProblem::TooLong},  // 252 bytes + 5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkFolderName(c.name, ext, 255), c.expected) << c.name.toStdString();
    }
}

TEST(FolderNameTest, TheLimitIsTheFileSystems) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // At least 14, the POSIX minimum name length.
    const long limit = maxFileNameBytes(dir.path());
    EXPECT_GE(limit, 14);
    // limit − 5 characters plus the 5 bytes of ".vger" is exactly the limit; one more character is
    // over.
    EXPECT_EQ(checkFolderName(QString(int(limit) - 5, 'x'), ".vger", limit),
              FolderNameProblem::None);
    EXPECT_EQ(checkFolderName(QString(int(limit) - 4, 'x'), ".vger", limit),
              FolderNameProblem::TooLong);
    // A directory that does not exist falls back to 255.
    EXPECT_EQ(maxFileNameBytes(dir.path() + "/missing/folder"), 255);
}

TEST(FolderNameTest, NewFolderNamesCountTheNodesThatBeginWithTheBase) {
    struct Case {
        QStringList texts;
        QStringList files;
        QString expected;
    };
    const QString base = QStringLiteral("New Folder");
    // k counts texts that begin with the base, case-sensitively. A base free in both texts and
    // files is used alone; otherwise n starts at k + 1 and rises past any taken text or file. For
    // example {"New Folder", "New Folder 3"} gives k = 2, and n = 3 is taken, so the result is 4.
    const Case cases[] = {
        {{}, {}, "New Folder"},
        {{"Travel", "new folder"}, {}, "New Folder"},  // case-sensitive
        {{"New Folder"}, {}, "New Folder 2"},
        {{"New Folder", "New Folder 2"}, {}, "New Folder 3"},
        // a subject whose name only begins with it counts towards k
        {{"New Folder", "New Folder List"}, {}, "New Folder 3"},
        // n starts at k + 1 and skips texts that are taken
        {{"New Folder", "New Folder 3"}, {}, "New Folder 4"},
        {{"New Folder 7"}, {}, "New Folder 2"},
        // a file that stands there already is never reused
        {{}, {"New Folder"}, "New Folder 1"},
        {{"New Folder"}, {"New Folder 2"}, "New Folder 3"},
    };
    for (const Case& c : cases) {
        const QString name = newFolderName(
            base, c.texts, [&c](const QString& candidate) { return c.files.contains(candidate); });
        EXPECT_EQ(name.toStdString(), c.expected.toStdString()) << c.texts.join(",").toStdString();
    }
}

}  // namespace
}  // namespace lrv::editor
