// Whether an installed subject belongs to this edition, and what the user is told when not.

#include <QFile>

#include "app/shared_state.h"
#include "catalogue/catalogue_fixture.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/gui/subject_report.h"
#include "data/recordset.h"
#include "data/subject_check.h"

namespace lrv::test {
namespace {

// Tests how installed subject files are judged against this edition and how the user is told of a
// problem. check() runs data::Check_Subject on a file in the installed folder for the edition code
// "lrvger" and returns its verdict: "VALID", "WRONG_LANGUAGE*" plus the stored code, or else the
// text of a data error. ownError() repeats the data layer's own read of tblProperties, so each
// broken file is compared with the exact description that read raises rather than with a fixed
// string. The report tests queue answers on the fixture's port, call Report_Subject_Problem, and
// then inspect the recorded message requests and opened URLs.
class SubjectCheckTest : public CatalogueFixture {
protected:
    // Passes the folder and the file name separately, with "lrvger" as the code this edition
    // expects.
    QString check(const QString& file) {
        return QString::fromStdString(
            data::Check_Subject(m_installed.toStdString(), file.toStdString(), "lrvger"));
    }
    // What the data layer itself says about reading the subject's properties.
    QString ownError(const QString& file) {
        // Opens the subject with its own connection string, selects tblProperties, moves to the
        // first row and reads tProgramCode. The description of the first DbError raised is
        // returned.
        try {
            data::Connection cn(
                data::Subject_Connection_String((m_installed + file).toStdString()));
            data::Recordset rs(cn, "SELECT * FROM tblProperties");
            rs.moveFirst();
            (void)rs.field("tProgramCode");
        } catch (const data::DbError& e) {
            return QString::fromStdString(e.description());
        }
        // An empty result means every step succeeded. The loop in the first test asserts that this
        // never happens for a broken file.
        return QString();
    }
};

// Program codes are compared exactly. "LRVGER" is the wrong language although it differs only in
// case. A NULL code counts as valid, while an empty code is wrong and leaves nothing after the
// star.
TEST_F(SubjectCheckTest, ResultsForEveryKindOfFile) {
    addSubject(QStringLiteral("good.ger"), 1);
    addSubject(QStringLiteral("nullcode.ger"), 1, std::nullopt);
    addSubject(QStringLiteral("spanish.ger"), 1, "lrvspa");
    addSubject(QStringLiteral("upper.ger"), 1, "LRVGER");
    addSubject(QStringLiteral("emptycode.ger"), 1, "");
    addJunk(m_installed + "junk.ger");
    // Built with the template password, so the subject password cannot open it.
    data::createDatabase((m_installed + "otherpw.ger").toStdString(), data::kTemplatePassword);
    addBareSubjectDb(m_installed + "noprops.ger", "CREATE TABLE tblPhrases(x TEXT)");
    addBareSubjectDb(m_installed + "emptyprops.ger",
                     "CREATE TABLE tblProperties(tProgramCode TEXT)");
    // Has the table and a row but no tProgramCode column.
    addBareSubjectDb(
        m_installed + "nocolumn.ger",
        "CREATE TABLE tblProperties(other TEXT); INSERT INTO tblProperties VALUES('x')");
    QFile empty(m_installed + "empty.ger");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    EXPECT_EQ(check("good.ger"), "VALID");
    EXPECT_EQ(check("nullcode.ger"), "VALID");
    EXPECT_EQ(check("spanish.ger"), "WRONG_LANGUAGE*lrvspa");
    EXPECT_EQ(check("upper.ger"), "WRONG_LANGUAGE*LRVGER");
    EXPECT_EQ(check("emptycode.ger"), "WRONG_LANGUAGE*");
    // missing.ger is never created. The emptyprops case fails only on reading, because its table
    // has no row to move to.
    for (const char* broken : {"junk.ger", "otherpw.ger", "noprops.ger", "emptyprops.ger",
                               "nocolumn.ger", "empty.ger", "missing.ger"}) {
        const QString result = check(QString::fromLatin1(broken));
        const QString expected = ownError(QString::fromLatin1(broken));
        ASSERT_FALSE(expected.isEmpty()) << broken;
        // For an unreadable file the verdict is the error text alone, with no prefix.
        EXPECT_EQ(result, expected) << "the result is the error's own description";
    }
}

// A WRONG_LANGUAGE verdict gives a warning with an OK button only, and no page is opened. The file
// name is joined to the caption text with no separator.
TEST_F(SubjectCheckTest, WrongEditionGetsAWarning) {
    // The fake port returns the queued answer to the next message, so the message call can finish.
    port.answerNext(MsgAnswer::OK);
    Report_Subject_Problem(QStringLiteral("food.ger"), QStringLiteral("WRONG_LANGUAGE*lrvspa"));
    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& m = port.messages()[0].request;
    EXPECT_EQ(m.text, "food.gerC5 Lorvanta German");
    EXPECT_EQ(m.icon, MsgIcon::Warning);
    EXPECT_EQ(m.buttons, MsgButtons::OK);
    EXPECT_EQ(m.title, "C103");
    EXPECT_TRUE(port.openedUrls().empty());
}

// Any verdict not starting with WRONG_LANGUAGE is shown as an unreadable subject. The text is the
// error, a blank line, the file name with its caption, a blank line and a second caption, under
// Yes/No buttons with no icon.
TEST_F(SubjectCheckTest, UnreadableSubjectOffersTheSubjectsPage) {
    // Caption 94 is the site's base address and caption 95 the page used when offline. Online, the
    // page is the base address with "subjects.htm" appended.
    Captions.set(94, QStringLiteral("https://example.invalid/"));
    Captions.set(95, QStringLiteral("offline.htm"));
    // No, then Yes: two messages are shown but only one page is opened.
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        port.answerNext(answer);
        Report_Subject_Problem(QStringLiteral("food.ger"), QStringLiteral("not a database"));
    }
    ASSERT_EQ(port.messages().size(), 2u);
    const MessageRequest& m = port.messages()[0].request;
    EXPECT_EQ(m.text, "not a database\r\n\r\nfood.gerC6\r\n\r\nC135");
    EXPECT_EQ(m.icon, MsgIcon::None);
    EXPECT_EQ(m.buttons, MsgButtons::YesNo);
    EXPECT_EQ(m.title, "C103");
    // Only the Yes opened a page: the offline stand-in when offline, the site's page when online.
    ASSERT_EQ(port.openedUrls().size(), 1u);
    EXPECT_TRUE(port.openedUrls()[0].toString().endsWith("offline.htm"));
    port.setOnline(true);
    port.answerNext(MsgAnswer::Yes);
    Report_Subject_Problem(QStringLiteral("food.ger"), QStringLiteral("not a database"));
    ASSERT_EQ(port.openedUrls().size(), 2u);
    EXPECT_EQ(port.openedUrls()[1], QUrl(QStringLiteral("https://example.invalid/subjects.htm")));
}

// With only four caption slots the captions the report needs are missing. The user still gets a
// message, whose text names the failing function.
TEST_F(SubjectCheckTest, MissingCaptionsStillTellTheUser) {
    Captions.redim(4);
    port.answerNext(MsgAnswer::OK);
    Report_Subject_Problem(QStringLiteral("food.ger"), QStringLiteral("WRONG_LANGUAGE*lrvspa"));
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.startsWith("Report_Subject_Problem: "));
}

}  // namespace
}  // namespace lrv::test
