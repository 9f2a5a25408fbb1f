/*
 * Exercises the folder-file store: copying an installed subject into a folder file, deleting a
 * subject, and creating, renaming and checking folder files. Each test starts in a fresh temporary
 * folder holding Travel.vger with one subject, "Kept", and builds beside it any installed subjects
 * it needs. The rows and execute helpers open their own connections, so they see only what the
 * store committed. Failures are forced with triggers that abort a chosen insert or delete, and
 * those tests compare whole tables before and after.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"
#include "editor/virtual_store.h"
#include "lrv-content/content_builder.h"

namespace lrv::editor {
namespace {

class VirtualStoreTest : public ::testing::Test {
protected:
    // Travel.vger starts with one subject whose phrase points at other.ger number 3, so parent id
    // 1 is taken and a copy must sit beside existing rows.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + "/Travel.vger";
        content::makeVirtualSubjectFile(m_folder.toStdString(),
                                        {{"Kept", {{"other.ger", 3, "a", "b", "c"}}}});
    }

    QString path(const QString& name) const { return m_dir.path() + "/" + name; }

    // Phrase i (counting from 0) gets the texts p<i+1>, t<i+1> and u<i+1> and the number
    // firstNumber + 2i. The second phrase has no third text. With firstNumber 5 the numbers run 5,
    // 7, 9 … 53, so a phrase's number never equals its position.
    void addSubject(const QString& file, int count, long long firstNumber = 1) {
        std::vector<content::PhraseRow> rows;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i + 1);
            rows.push_back({"p" + n, "t" + n, i == 1 ? content::OptText{} : "u" + n,
                            content::tinyWav(), firstNumber + i * 2});
        }
        content::makeInstalledSubject(path(file).toStdString(), "lrvger", rows);
    }

    // Runs sql on file, or on m_folder when file is empty, and returns one string per row with the
    // columns joined by '|'. For example, tblParents here first reads "1|Kept".
    QStringList rows(const std::string& sql, const QString& file = QString()) {
        data::Connection c(
            data::Subject_Connection_String((file.isEmpty() ? m_folder : file).toStdString()));
        data::Recordset rs(c, sql);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cols;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                cols.push_back(QString::fromStdString(rs.field(i).text()));
            }
            out.push_back(cols.join('|'));
        }
        return out;
    }

    // Runs a statement on m_folder only; the tests use it to plant triggers.
    void execute(const std::string& sql) {
        data::Connection c(data::Subject_Connection_String(m_folder.toStdString()));
        c.execute(sql);
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(VirtualStoreTest, ASubjectCopyHoldsEveryPhraseWithItsSource) {
    addSubject("market_words.ger", 25, 5);  // numbers 5, 7, 9 ...: not the positions
    const CopiedSubject copied =
        copySubject(m_folder, m_dir.path() + "/", "market_words.ger", "Market Words");
    // The copy adds one parent row after Kept, with the id that copySubject returned.
    EXPECT_EQ(rows("SELECT * FROM tblParents"),
              QStringList({"1|Kept", QString("%1|Market Words").arg(copied.parent)}));
    const QStringList stored =
        rows("SELECT * FROM tblPhrases where fkParent =" + std::to_string(copied.parent));
    ASSERT_EQ(stored.size(), 25);
    ASSERT_EQ(copied.phrases.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        const QString n = QString::number(i + 1);
        const PhraseData& p = copied.phrases[size_t(i)];
        const QString translation2 = i == 1 ? QString() : "u" + n;  // null read as empty
        // A stored row reads key|parent|source file|source number|texts. The first phrase's row
        // therefore ends "|market_words.ger|5|p1|t1|u1".
        EXPECT_EQ(stored[i], QString("%1|%2|market_words.ger|%3|p%4|t%4|%5")
                                 .arg(p.key)
                                 .arg(copied.parent)
                                 .arg(5 + i * 2)
                                 .arg(n, translation2));
        EXPECT_EQ(p.number, 5 + i * 2);
        EXPECT_EQ(p.file, "market_words.ger");
    }
}

TEST_F(VirtualStoreTest, ACopyThatFailsHalfWayLeavesTheFileAsItWas) {
    addSubject("long.ger", 25);
    const QStringList parents = rows("SELECT * FROM tblParents");
    const QStringList phrases = rows("SELECT * FROM tblPhrases");
    // The thirteenth phrase cannot be written, as when the disk fills up.
    execute(
        "CREATE TRIGGER full BEFORE INSERT ON tblPhrases WHEN NEW.nPhraseNo = 13 "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // Numbers here run 1, 3, 5 …, so nPhraseNo 13 is the seventh phrase. The six phrases before it
    // are written by the time the insert aborts. Equal tables afterwards show that the parent row
    // and those six were rolled back together.
    EXPECT_THROW(copySubject(m_folder, m_dir.path() + "/", "long.ger", "Long"), data::DbError);
    EXPECT_EQ(rows("SELECT * FROM tblParents"), parents);
    EXPECT_EQ(rows("SELECT * FROM tblPhrases"), phrases);
}

TEST_F(VirtualStoreTest, ACopyOfAMissingSubjectWritesNothing) {
    const QStringList parents = rows("SELECT * FROM tblParents");
    // gone.ger does not exist; the throw must leave no parent row behind.
    EXPECT_THROW(copySubject(m_folder, m_dir.path() + "/", "gone.ger", "Gone"), data::DbError);
    EXPECT_EQ(rows("SELECT * FROM tblParents"), parents);
}

TEST_F(VirtualStoreTest, DeletingASubjectTakesItsPhrasesAndNothingElseOrNothingAtAll) {
    const std::string file = path("Two.vger").toStdString();
    const auto ids = content::makeVirtualSubjectFile(
        file, {{"A", {{"x.ger", 1, "1", "1", "1"}, {"x.ger", 2, "2", "2", "2"}}},
               {"B", {{"x.ger", 3, "3", "3", "3"}}}});
    // Deleting A must remove both of its phrases and leave only B and B's phrase 3.
    deleteParent(path("Two.vger"), ids[0]);
    EXPECT_EQ(rows("SELECT nParent FROM tblParents", path("Two.vger")),
              QStringList({QString::number(ids[1])}));
    EXPECT_EQ(rows("SELECT nPhraseNo FROM tblPhrases", path("Two.vger")), QStringList({"3"}));

    // When the subject row cannot go, its phrases stay too.
    {
        // This connection lives in its own scope, so it is closed before deleteParent opens the
        // file.
        data::Connection c(data::Subject_Connection_String(file));
        c.execute(
            "CREATE TRIGGER keep BEFORE DELETE ON tblParents "
            "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    }
    // Phrase 3 must still be there after the parent delete is blocked. Whatever order deleteParent
    // deletes in, this shows the phrase delete and the parent delete commit together or not at
    // all.
    EXPECT_THROW(deleteParent(path("Two.vger"), ids[1]), data::DbError);
    EXPECT_EQ(rows("SELECT nPhraseNo FROM tblPhrases", path("Two.vger")), QStringList({"3"}));
}

TEST_F(VirtualStoreTest, ANewFolderFileIsAWritableCopyOfTheTemplateOrNothing) {
    const QString tpl = path("custom.tpl");
    // Missing template: reported as such, nothing left behind.
    EXPECT_THROW(createFolderFile(tpl, path("New.vger")), TemplateMissing);
    EXPECT_FALSE(QFile::exists(path("New.vger")));

    content::makeVirtualSubjectFile(tpl.toStdString(), {});
    // The template is made read-only. The new file must still be writable by its owner, as the
    // WriteOwner check and the addParent call show.
    QFile::setPermissions(tpl, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    createFolderFile(tpl, path("New.vger"));
    EXPECT_TRUE(QFile::permissions(path("New.vger")) & QFile::WriteOwner);
    EXPECT_TRUE(rows("SELECT * FROM tblParents", path("New.vger")).isEmpty());
    // addParent returns the new row's id, which is non-zero here.
    EXPECT_NE(addParent(path("New.vger"), "x"), 0);

    // An existing file is never replaced, and never removed.
    const QStringList before = rows("SELECT * FROM tblParents");
    // m_folder already exists, so creating it must fail and leave Kept untouched.
    EXPECT_THROW(createFolderFile(tpl, m_folder), FolderFileError);
    EXPECT_EQ(rows("SELECT * FROM tblParents"), before);
}

TEST_F(VirtualStoreTest, AFolderFileIsRenamedInOneStepAndNeverOverAnother) {
    content::makeVirtualSubjectFile(path("Other.vger").toStdString(), {{"Theirs", {}}});
    // Renaming onto an existing file fails and leaves both files as they were.
    EXPECT_THROW(renameFolderFile(m_folder, path("Other.vger")), FolderFileError);
    EXPECT_EQ(rows("SELECT tParentName FROM tblParents", path("Other.vger")),
              QStringList({"Theirs"}));
    EXPECT_TRUE(QFile::exists(m_folder));

    renameFolderFile(m_folder, path("Trips.vger"));
    EXPECT_FALSE(QFile::exists(m_folder));
    EXPECT_EQ(rows("SELECT tParentName FROM tblParents", path("Trips.vger")),
              QStringList({"Kept"}));

    // After the move m_folder is gone, so renaming or deleting it fails and creates nothing.
    EXPECT_THROW(renameFolderFile(m_folder, path("Again.vger")), FolderFileError);
    EXPECT_FALSE(QFile::exists(path("Again.vger")));
    EXPECT_THROW(deleteFolderFile(m_folder), FolderFileError);
}

TEST_F(VirtualStoreTest, OtherFileExistsTellsTheSameFileFromAnother) {
    // otherFileExists(candidate, current) is false when the candidate does not exist or is the
    // current file. It is true when the candidate exists and current is empty or names another
    // file.
    EXPECT_FALSE(otherFileExists(path("none.vger"), m_folder));
    EXPECT_FALSE(otherFileExists(m_folder, m_folder));
    EXPECT_TRUE(otherFileExists(m_folder, QString()));
    content::makeVirtualSubjectFile(path("Other.vger").toStdString(), {});
    EXPECT_TRUE(otherFileExists(path("Other.vger"), m_folder));
}

}  // namespace
}  // namespace lrv::editor
