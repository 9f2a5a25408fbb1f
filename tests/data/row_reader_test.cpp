/*
 * Tests RowReader against a virtual-subject database that SetUp fills with five tblPhrases rows.
 * Two of these rows hold a real or a text in nPhraseNo. The tests check column lookup by name in
 * any letter case, ordered reading with bound parameters, telling NULL from an empty text, and
 * conversion to whole numbers. They also check which error code each misuse raises, and that every
 * error message names the database file.
 */
#include "data/row_reader.h"

#include <functional>

#include "data/db_error.h"
#include "data_fixture.h"

namespace lrv::data::testing {
namespace {

class RowReaderTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // The connection sits in a std::optional so that TearDown can end it at a chosen point.
        m_db.emplace(makeDatabase("Folder.vger", DatabaseKind::VirtualSubject));
        // The last two rows share parent 1 and a tTranslation2 of 'z'. The first test filters them
        // out by that value, and the second test selects them through tPhrase 'x'. The Brot row
        // keeps a NULL second translation, while the Other.ger row has an empty one, so the two
        // cases stay distinct.
        m_db->execute(
            "INSERT INTO tblPhrases (fkParent, tfilename, nPhraseNo, tPhrase, tTranslation, "
            "tTranslation2) VALUES "
            "(1, 'Food.ger', 3, 'Brot', 'bread', NULL), "
            "(2, 'Other.ger', 9, 'nein', 'no', ''), "
            "(1, 'Food.ger', 7, 'Käse', 'cheese', 'dairy'), "
            "(1, 'Food.ger', 2.6, 'x', 'y', 'z'), "
            "(1, 'Food.ger', 'twelve', 'x', 'y', 'z')");
    }
    void TearDown() override {
        // The connection is ended before the base class's teardown runs.
        m_db.reset();
        DataTest::TearDown();
    }
    Connection& db() { return *m_db; }

private:
    std::optional<Connection> m_db;
};

TEST_F(RowReaderTest, GivesTheRowsOfTheTextInOrderWithBoundParameters) {
    // Parent 1 gives Brot (3, NULL), Käse (7, 'dairy') and the two 'z' rows. IS NOT drops the 'z'
    // rows but keeps the NULL row, leaving two rows in insertion order.
    RowReader rows(db(),
                   "SELECT nPhraseNo, tPhrase, tTranslation2 FROM tblPhrases WHERE fkParent = ? "
                   "AND tTranslation2 IS NOT 'z'",
                   {1LL});
    // The three spellings differ in case from the column names, so the lookup ignores case.
    const int number = rows.position("NPHRASENO");
    const int phrase = rows.position("tphrase");
    const int second = rows.position("tTranslation2");
    std::vector<std::string> seen;
    while (rows.next()) {
        // text() of a NULL reads as empty, so only isNull() shows the difference, which adds the "
        // null" suffix.
        seen.push_back(std::to_string(rows.number(number)) + " " + std::string(rows.text(phrase)) +
                       " [" + std::string(rows.text(second)) + "]" +
                       (rows.isNull(second) ? " null" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3 Brot [] null", "7 Käse [dairy]"}));
    EXPECT_FALSE(rows.next());  // stays at the end
    // fieldCount still answers once the rows are used up.
    EXPECT_EQ(rows.fieldCount(), 3);
}

TEST_F(RowReaderTest, NumbersAreWholeOrRefused) {
    // The rows with tPhrase 'x' come in insertion order: first nPhraseNo 2.6, then 'twelve'.
    RowReader rows(db(), "SELECT nPhraseNo FROM tblPhrases WHERE tPhrase = 'x'");
    ASSERT_TRUE(rows.next());
    // 2.6 gives 3 rather than 2, so the value is rounded and not truncated.
    EXPECT_EQ(rows.number(0), 3);  // a real is rounded
    ASSERT_TRUE(rows.next());
    try {
        (void)rows.number(0);
        ADD_FAILURE() << "a text that is no number was read as one";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), errc::kMismatch);
    }
}

TEST_F(RowReaderTest, MisuseIsReportedWithItsCode) {
    struct Case {
        const char* what;
        std::function<void(Connection&)> action;
        int code;
    };
    // Each action throws either while building the reader or at its first call. Bad SQL and
    // unknown columns give kError. Unknown names, positions and unbound parameters give kRange.
    // Reading with no current row gives kError, and use after close gives kMisuse.
    const Case cases[] = {
        {"bad SQL", [](Connection& c) { RowReader r(c, "SELECT FROM"); }, errc::kError},
        {"missing column", [](Connection& c) { RowReader r(c, "SELECT nothing FROM tblPhrases"); },
         errc::kError},
        {"unknown name",
         [](Connection& c) {
             RowReader r(c, "SELECT tPhrase FROM tblPhrases");
             (void)r.position("tTranslation");
         },
         errc::kRange},
        {"position out of range",
         [](Connection& c) {
             RowReader r(c, "SELECT tPhrase FROM tblPhrases");
             (void)r.next();
             (void)r.text(1);
         },
         errc::kRange},
        {"value before the first row",
         [](Connection& c) {
             RowReader r(c, "SELECT tPhrase FROM tblPhrases");
             (void)r.text(0);
         },
         errc::kError},
        {"value after the last row",
         [](Connection& c) {
             RowReader r(c, "SELECT tPhrase FROM tblPhrases WHERE 0");
             (void)r.next();
             (void)r.isNull(0);
         },
         errc::kError},
        {"parameters missing",
         [](Connection& c) { RowReader r(c, "SELECT tPhrase FROM tblPhrases WHERE fkParent = ?"); },
         errc::kRange},
        {"connection closed",
         [](Connection& c) {
             RowReader r(c, "SELECT tPhrase FROM tblPhrases");
             c.close();
             (void)r.next();
         },
         errc::kMisuse},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh connection to the file built in SetUp, because the last case
        // closes the one it is given.
        Connection connection = open("Folder.vger", DatabaseKind::VirtualSubject);
        try {
            c.action(connection);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), c.code) << c.what << ": " << e.what();
            // Every error, whatever its code, carries the database file name in its message.
            EXPECT_NE(std::string(e.what()).find("Folder.vger"), std::string::npos)
                << c.what << ": the file is not named: " << e.what();
        }
    }
}

}  // namespace
}  // namespace lrv::data::testing
