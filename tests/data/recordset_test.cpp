/*
 * Tests how Recordset reads rows, moves through them, changes them and gives them up, using
 * databases the fixture makes. RecordsetTest opens a template database in SetUp and drops the
 * connection in TearDown before the folder is removed. Tests that need a second view open another
 * Connection to the same file, which shows what is stored, as opposed to what the recordset holds.
 * Many tests rely on a recordset fixing its row keys when it opens and fetching values later, so
 * rows deleted elsewhere fail one by one. errorOf captures the thrown DbError so its code and
 * description can be checked.
 */
#include <sqlite3.h>

#include <optional>

#include "data/db_error.h"
#include "data_fixture.h"

namespace lrv::data::testing {
namespace {

using Strings = std::vector<std::string>;

// A template, so lambdas are passed as they are; it returns DbError(0, "") when nothing is thrown,
// so the caller's checks fail.
template <typename Action>
DbError errorOf(Action action) {
    try {
        action();
    } catch (const DbError& error) {
        return error;
    }
    ADD_FAILURE() << "no DbError";
    return DbError(0, "");
}

// Byte i is (i * 131 + 7) % 256, e.g. 7, 138, 13 for i = 0, 1, 2; 131 is odd, so each run of 256
// bytes holds every byte value once.
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>((i * 131 + 7) % 256);
    }
    return bytes;
}

class RecordsetTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // Held in an optional so TearDown can close it before the base class removes the folder.
        m_db.emplace(makeDatabase("Lorvanta.tpl", DatabaseKind::Template));
    }
    void TearDown() override {
        // The connection must go before the folder is removed, so its file is no longer open.
        m_db.reset();
        DataTest::TearDown();
    }
    Connection& db() { return *m_db; }

    void addUser(const std::string& first, const std::string& last, long long icon = 1) {
        Recordset users(db(), "Select * from tblUsers");
        users.addNew();
        users.setText("tFirstname", first);
        users.setText("tLastname", last);
        users.setNumber("nIcon", icon);
        users.update();
    }

    std::optional<Connection> m_db;
};

// ---- reading

TEST_F(RecordsetTest, MovingThroughRowsAndTheirEnds) {
    for (const char* text : {"a", "b", "c"}) {
        addCaption(db(), text);
    }
    Recordset rows(db(), "Select English from tblCaptions");
    // The count is known as soon as the recordset opens and stays 3 after moving past the end.
    EXPECT_EQ(rows.recordCount(), 3);
    EXPECT_FALSE(rows.bof());
    EXPECT_EQ(rows.field(0).text(), "a");
    rows.moveLast();
    EXPECT_EQ(rows.field("English").text(), "c");
    rows.moveNext();
    EXPECT_TRUE(rows.eof());
    // Past the last row, reading a field and moving on both raise kError, yet moveFirst still
    // brings the recordset back.
    EXPECT_EQ(errorOf([&] { rows.field(0); }).code(), errc::kError);
    EXPECT_EQ(errorOf([&] { rows.moveNext(); }).code(), errc::kError);
    rows.moveFirst();
    EXPECT_EQ(rows.field(0).text(), "a");
    EXPECT_EQ(rows.recordCount(), 3);
}

TEST_F(RecordsetTest, MovingInAnEmptyRecordsetRaisesNoCurrentRow) {
    Recordset rows(db(), "Select English from tblCaptions");
    EXPECT_TRUE(rows.eof());
    EXPECT_TRUE(rows.bof());
    EXPECT_EQ(rows.recordCount(), 0);
    // Pointers to member functions, so the same check runs for each way of moving.
    for (auto move : {&Recordset::moveLast, &Recordset::moveFirst, &Recordset::moveNext}) {
        DbError error = errorOf([&] { (rows.*move)(); });
        EXPECT_EQ(error.code(), errc::kError);
        EXPECT_NE(error.description().find("no current row"), std::string::npos);
    }
    EXPECT_THROW(rows.field("English"), DbError);
}

TEST_F(RecordsetTest, FailingQueriesRaiseWithTheFileName) {
    // A missing table, a missing column, a syntax error, two statements in one text, empty text
    // and an unfinished condition all raise, and each description names the file.
    const char* queries[] = {"Select English from tblNothing",
                             "Select Nothing from tblCaptions",
                             "Selec English from tblCaptions",
                             "Select English from tblCaptions; "
                             "Select Spanish from tblCaptions",
                             "",
                             "Select * from tblUsers where pkStudentID = "};
    for (const char* sql : queries) {
        DbError error = errorOf([&] { Recordset rows(db(), sql); });
        EXPECT_NE(error.description().find(pathOf("Lorvanta.tpl")), std::string::npos) << sql;
    }
}

TEST_F(RecordsetTest, FieldsByNameWithoutRegardToCaseAndByPositionWithBounds) {
    addUser("Ann", "Lee", 7);
    // Key 1 is the only user in the fresh template.
    Recordset rows(db(), "Select * from tblUsers where pkStudentID = 1");
    // Positions run from 0 to 4, and name lookup ignores case; position 5, position -1 and an
    // unknown name raise kRange.
    EXPECT_EQ(rows.fieldCount(), 5);
    EXPECT_EQ(rows.fieldName(0), "pkStudentID");
    EXPECT_EQ(rows.field("PKSTUDENTID").number(), 1);
    EXPECT_EQ(rows.field(1).text(), "Ann");
    EXPECT_EQ(rows.field(4).number(), 7);
    EXPECT_EQ(errorOf([&] { rows.field(5); }).code(), errc::kRange);
    EXPECT_EQ(errorOf([&] { rows.field(-1); }).code(), errc::kRange);
    EXPECT_EQ(errorOf([&] { rows.field("tMiddlename"); }).code(), errc::kRange);
}

TEST_F(RecordsetTest, NullReadsAsEmptyOrZeroAndStrictReadsThrow) {
    // Only the first name is given, so the other columns are null.
    db().execute("INSERT INTO tblUsers (tFirstname) VALUES ('Ann')");
    Recordset rows(db(), "Select * from tblUsers");
    Field password = rows.field("tPassword");
    EXPECT_TRUE(password.isNull());
    // Lenient readers turn null into "", 0, false or no bytes; the strict readers raise kMismatch
    // instead.
    EXPECT_EQ(password.text(), "");
    EXPECT_EQ(rows.field("nIcon").number(), 0);
    EXPECT_FALSE(rows.field("nIcon").boolean());
    EXPECT_TRUE(rows.field("nIcon").bytes().empty());
    EXPECT_EQ(errorOf([&] { password.textStrict(); }).code(), errc::kMismatch);
    EXPECT_EQ(errorOf([&] { rows.field("nIcon").numberStrict(); }).code(), errc::kMismatch);
    EXPECT_EQ(rows.field("tFirstname").textStrict(), "Ann");
}

TEST_F(RecordsetTest, ValuesConvertExplicitly) {
    // ' 12 ' reads as the number 12 despite its spaces, 7.5 reads as 8 through number() but stays
    // 7.5 through real() and text(), and the key reads as "1".
    db().execute("INSERT INTO tblscores (tName, textScore, numberScore) VALUES (' 12 ', 'x', 7.5)");
    Recordset rows(db(), "Select * from tblscores");
    EXPECT_EQ(rows.field("tName").number(), 12);
    EXPECT_EQ(rows.field("numberScore").number(), 8);
    EXPECT_DOUBLE_EQ(rows.field("numberScore").real(), 7.5);
    EXPECT_EQ(rows.field("numberScore").text(), "7.5");
    EXPECT_EQ(rows.field("pkScoreID").text(), "1");
    EXPECT_EQ(errorOf([&] { rows.field("textScore").number(); }).code(), errc::kMismatch);
}

// The system's own texts, run as they stand.
TEST_F(RecordsetTest, TheSystemsTextsRunAsTheyStand) {
    db().execute(
        "INSERT INTO tblSystemMessages (English, Spanish, link, bL3) VALUES ('m1', 's1', 'a.htm', "
        "1),"
        "('m2', 's2', '', 0), ('m3', 's3', NULL, 1)");
    db().execute("INSERT INTO tblMenu (English, link, bL1) VALUES ('Home', 'index.htm', 1)");
    db().execute("INSERT INTO tblTips (lrvger) VALUES ('tip one'), ('tip two')");
    // The queries are the system's own texts; rows m1 and m3 have bL3 = 1, and m3's NULL link
    // reads as "".
    EXPECT_EQ(column(db(), "Select English, link from tblSystemMessages Where bL3 = True"),
              (Strings{"m1", "m3"}));
    EXPECT_EQ(column(db(), "Select English, link from tblSystemMessages Where bL3 = True", 1),
              (Strings{"a.htm", ""}));
    EXPECT_EQ(column(db(), "Select Spanish, link from tblMenu Where bL1 = True", 1),
              (Strings{"index.htm"}));
    EXPECT_EQ(column(db(), "Select lrvger from tblTips"), (Strings{"tip one", "tip two"}));
    // lrvspa was never set in either tip row, so both read as "".
    EXPECT_EQ(column(db(), "Select lrvspa from tblTips"), (Strings{"", ""}));
    // The flag column refuses the value 2.
    EXPECT_THROW(db().execute("UPDATE tblMenu SET bL2 = 2"), DbError);
}

// ---- stored order

TEST_F(RecordsetTest, RowsComeInStoredOrderWhateverIndexesExist) {
    // The order is neither sorted nor reversed and holds a duplicate and a capital, so any order
    // taken from an index would differ.
    const Strings captions = {"zebra", "apple", "Mango", "banana", "apple", "cherry"};
    for (const std::string& text : captions) {
        addCaption(db(), text, text + "-es");
    }
    db().execute("CREATE INDEX idxEnglish ON tblCaptions (English)");
    db().execute("CREATE INDEX idxBoth ON tblCaptions (Spanish, English)");
    // Without our ordering the engine reads the covering index: sorted, or sorted backwards.
    for (const char* reverse : {"OFF", "ON"}) {
        SCOPED_TRACE(reverse);
        // With reverse_unordered_selects ON the engine reads unordered results backwards; stored
        // order must hold under both settings.
        db().execute(std::string("PRAGMA reverse_unordered_selects = ") + reverse);
        EXPECT_EQ(column(db(), "Select English from tblCaptions"), captions);
        // Lowercase keywords and a trailing semicolon must not change the order.
        EXPECT_EQ(column(db(), "select english FROM tblCaptions;"), captions);
        EXPECT_EQ(column(db(), "Select English from tblCaptions where Spanish <> ''"), captions);
        EXPECT_EQ(column(db(), "Select * from tblCaptions", 0), captions);
    }
    // Rows of stored queries come as the query defines them.
    Strings names = {"Ann", "Bob", "Ann", "Cid", "Bob"};
    Strings activities = {"Words", "Match", "Words", "Listen", "Match"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        db().execute("INSERT INTO tblscores (tName, tActivity, tSubject) VALUES (?, ?, 'S')",
                     {names[i], activities[i]});
    }
    // Five scores; the view yields each activity once, in the order it was first inserted.
    EXPECT_EQ(column(db(), "SELECT * FROM qryActivities"), (Strings{"Words", "Match", "Listen"}));
    EXPECT_EQ(column(db(), "SELECT * FROM qrySubjects"), (Strings{"S"}));
    EXPECT_EQ(column(db(), "Select tActivity from tblscores where tName = 'Bob'"),
              (Strings{"Match", "Match"}));
}

TEST_F(RecordsetTest, AQueryThatSortsKeepsItsOwnOrder) {
    for (const char* text : {"b", "c", "a"}) {
        addCaption(db(), text);
    }
    // An explicit order by and limit are kept; a limit without order takes the first two stored
    // rows, b and c.
    EXPECT_EQ(column(db(), "Select English from tblCaptions order by English desc"),
              (Strings{"c", "b", "a"}));
    EXPECT_EQ(column(db(), "Select English from tblCaptions order by English limit 2"),
              (Strings{"a", "b"}));
    EXPECT_EQ(column(db(), "Select English from tblCaptions limit 2"), (Strings{"b", "c"}));
}

// ---- keyset

TEST_F(RecordsetTest, TheSetOfRowsIsFixedWhenTheRecordsetOpens) {
    addCaption(db(), "one");
    addCaption(db(), "two");
    Recordset rows(db(), "Select English from tblCaptions");
    // The row added through a second connection after opening is not part of this recordset.
    Connection other = open("Lorvanta.tpl", DatabaseKind::Template);
    addCaption(other, "three");
    EXPECT_EQ(rows.recordCount(), 2);
    rows.moveLast();
    EXPECT_EQ(rows.field(0).text(), "two");
}

// Values are read a page of rows at a time when first needed: the rows of a filter that skips
// keys in between, across several pages, in stored order, from either end.
TEST_F(RecordsetTest, ValuesOfALargeRecordsetComeRightAcrossPages) {
    Strings expected;
    {
        // One transaction for all 700 inserts; commit must be called or the inserts are not kept.
        Transaction transaction(db());
        for (int i = 1; i <= 700; ++i) {
            // Every seventh row is "skip", which leaves 100 gaps in the filter: 600 rows remain,
            // and the last is row 699, because 700 is a multiple of 7.
            const bool skipped = i % 7 == 0;
            const std::string text = skipped ? "skip" : "row " + std::to_string(i);
            addCaption(db(), text, "es " + std::to_string(i));
            if (!skipped) {
                expected.push_back(text);
            }
        }
        transaction.commit();
    }
    EXPECT_EQ(column(db(), "Select English from tblCaptions where English <> 'skip'"), expected);
    Recordset rows(db(), "Select * from tblCaptions where English <> 'skip'");
    EXPECT_EQ(rows.recordCount(), static_cast<long>(expected.size()));
    rows.moveLast();
    EXPECT_EQ(rows.field("English").text(), expected.back());
    EXPECT_EQ(rows.field("Spanish").text(), "es 699");
    rows.moveFirst();
    EXPECT_EQ(rows.field("English").text(), "row 1");
}

TEST_F(RecordsetTest, ARowDeletedBeforeItsValuesWereReadSaysSo) {
    {
        Transaction transaction(db());
        for (int i = 1; i <= 600; ++i) {
            addCaption(db(), "row " + std::to_string(i));
        }
        transaction.commit();
    }
    Recordset rows(db(), "Select English from tblCaptions");
    Connection other = open("Lorvanta.tpl", DatabaseKind::Template);
    // Row 300 is deleted after the recordset has fixed its keys.
    other.execute("DELETE FROM tblCaptions WHERE English = 'row 300'");
    // Starting on row 1, 299 moves land on row 300.
    for (int i = 1; i < 300; ++i) {
        rows.moveNext();
    }
    // The deleted row's key is still in the set but its values are gone, so reading raises kError;
    // the next row is still 301 and the count stays 600.
    EXPECT_EQ(errorOf([&] { rows.field(0).text(); }).code(), errc::kError);
    rows.moveNext();
    EXPECT_EQ(rows.field(0).text(), "row 301");
    EXPECT_EQ(rows.recordCount(), 600);
}

// The rows a condition picks lie close together or spread over the table; either way their
// values come right, and a row deleted meanwhile says so without shifting the others.
TEST_F(RecordsetTest, RowsPickedByAConditionComeRightWhereverTheyLie) {
    {
        Transaction transaction(db());
        for (int i = 1; i <= 3000; ++i) {
            // Kept rows are every tenth of 3000 (300 rows) plus 1001 to 1300 (300 more, 30 of them
            // already counted), 570 in all: some spread out, some packed together.
            const bool kept = i % 10 == 0 || (i > 1000 && i <= 1300);
            addCaption(db(), (kept ? "keep " : "other ") + std::to_string(i), std::to_string(i));
        }
        transaction.commit();
    }
    Recordset rows(db(), "Select Spanish from tblCaptions where English like 'keep%'");
    Connection other = open("Lorvanta.tpl", DatabaseKind::Template);
    // One deleted row lies among the spread rows, the other inside the packed run.
    other.execute("DELETE FROM tblCaptions WHERE English IN ('keep 50', 'keep 1150')");
    std::vector<std::string> seen;
    for (; !rows.eof(); rows.moveNext()) {
        // The error is caught per row so the loop goes on to the next row, which must not shift.
        try {
            seen.push_back(rows.field(0).text());
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), errc::kError);
            seen.push_back("gone");
        }
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= 3000; ++i) {
        if (i % 10 == 0 || (i > 1000 && i <= 1300)) {
            expected.push_back(i == 50 || i == 1150 ? "gone" : std::to_string(i));
        }
    }
    EXPECT_EQ(seen, expected);
}

// ---- changing rows

TEST_F(RecordsetTest, AddNewThenUpdateMakesTheNewRowCurrentWithItsKey) {
    // The first user takes key 1, so the new one must get 2.
    addUser("Admin", "One");
    Recordset users(db(), "Select * from tblUsers");
    users.addNew();
    users.setText("tFirstname", "Ann");
    // Values set before update are readable at once; the key stays null until the row is stored.
    EXPECT_EQ(users.field("tFirstname").text(), "Ann");  // visible before the update
    EXPECT_TRUE(users.field("pkStudentID").isNull());
    users.update();
    // After update the new row is current with its key and is the last row, so moveNext reaches
    // eof.
    EXPECT_EQ(users.field("pkStudentID").number(), 2);
    EXPECT_EQ(users.field("tFirstname").text(), "Ann");
    EXPECT_EQ(users.recordCount(), 2);
    users.moveNext();
    EXPECT_TRUE(users.eof());
    EXPECT_EQ(db().lastInsertKey(), 2);
}

TEST_F(RecordsetTest, ChangesOfTheCurrentRowAreStoredAtOnce) {
    addUser("Ann", "Lee");
    addUser("Bob", "Ray");
    Connection other = open("Lorvanta.tpl", DatabaseKind::Template);
    {
        Recordset users(db(), "Select * from tblUsers where pkStudentID = 2");
        // Setting a field without addNew edits the current row; update stores it where the other
        // connection sees it.
        users.setText("tLastname", "Roy");
        users.setNull("tPassword");
        users.update();
        EXPECT_EQ(users.field("tLastname").text(), "Roy");
        EXPECT_EQ(column(other, "Select tLastname from tblUsers"), (Strings{"Lee", "Roy"}));
        users.setText("tLastname", "dropped");
        // cancelUpdate drops the pending change and keeps the stored value.
        users.cancelUpdate();
        EXPECT_EQ(users.field("tLastname").text(), "Roy");
        // Moving saves pending changes, as an update would.
        users.setNumber("nIcon", 9);
        users.moveNext();
    }
    // Checked after the recordset is gone, proving the move stored nIcon = 9.
    EXPECT_EQ(column(other, "Select nIcon from tblUsers where pkStudentID = 2"), (Strings{"9"}));
}

TEST_F(RecordsetTest, DeleteThenMoveNextContinuesWithTheFollowingRow) {
    for (const char* name : {"a", "b", "c", "d"}) {
        addUser(name, "x");
    }
    Recordset users(db(), "Select * from tblUsers");
    Strings seen;
    while (!users.eof()) {
        std::string name = users.field("tFirstname").text();
        seen.push_back(name);
        if (name == "b" || name == "d") {
            // After remove the current row cannot be read; moveNext goes on to the next row and
            // the count drops from 4 to 2.
            users.remove();
            EXPECT_EQ(errorOf([&] { users.field(0); }).code(), errc::kError);
        }
        users.moveNext();
    }
    EXPECT_EQ(seen, (Strings{"a", "b", "c", "d"}));
    EXPECT_EQ(users.recordCount(), 2);
    Connection other = open("Lorvanta.tpl", DatabaseKind::Template);
    EXPECT_EQ(column(other, "Select tFirstname from tblUsers"), (Strings{"a", "c"}));
}

TEST_F(RecordsetTest, GeneratedKeysAreNeverReusedAfterDeletes) {
    Connection subject = makeDatabase("v.vger", DatabaseKind::VirtualSubject);
    std::vector<long long> keys;
    for (int round = 0; round < 3; ++round) {
        Recordset parents(subject, "SELECT * FROM tblParents");
        parents.addNew();
        // Set by position; column 1 holds the parent's text.
        parents.setText(1, "subject " + std::to_string(round));
        parents.update();
        keys.push_back(parents.field("nParent").number());
        // Delete the newest row: a plain rowid table would hand its key out again.
        parents.remove();
    }
    // Keys 1, 2 and 3 despite each row being deleted, and 4 after reopening, show the counter is
    // kept in the file.
    EXPECT_EQ(keys, (std::vector<long long>{1, 2, 3}));
    Connection reopened = open("v.vger", DatabaseKind::VirtualSubject);
    Recordset parents(reopened, "SELECT * FROM tblParents");
    parents.addNew();
    parents.setText(1, "after reopening");
    parents.update();
    EXPECT_EQ(parents.field(0).number(), 4);
    EXPECT_EQ(parents.field(1).text(), "after reopening");
}

TEST_F(RecordsetTest, TextsRoundTripUnchanged) {
    // Quotes, wildcards, control characters, multibyte UTF-8, empty text, SQL-like text and an
    // embedded NUL; the length 10 keeps the characters after the NUL.
    const Strings texts = {"O'Brien",
                           "say \"hi\"",
                           "a*b*c",
                           "tab\there",
                           "line\r\nbreak\n",
                           "Jürgen Größe ñ ß",
                           "日本語",
                           "",
                           "'; DROP TABLE tblUsers; --",
                           std::string("nul\0inside", 10)};
    {
        Recordset users(db(), "Select * from tblUsers");
        for (const std::string& text : texts) {
            users.addNew();
            users.setText("tFirstname", text);
            users.update();
        }
    }
    EXPECT_EQ(column(db(), "Select tFirstname from tblUsers"), texts);
    for (const std::string& text : texts) {
        // Bound as a parameter, each text must match exactly one row, its own.
        Recordset match(db(), "Select * from tblUsers where tFirstname = ?", {text});
        EXPECT_EQ(match.recordCount(), 1) << text;
    }
}

TEST_F(RecordsetTest, ScoreQueriesTakeNamesWithQuotesAsParameters) {
    // Names with quotes are passed as parameters, not spliced into the text.
    db().execute("INSERT INTO tblscores (tName, tActivity) VALUES (?, ?)", {"Ann O'Neil", "Words"});
    db().execute("INSERT INTO tblscores (tName, tActivity) VALUES (?, ?)", {"Bob", "Words"});
    Recordset rows(db(), "Select * from tblscores where tName = ? and tActivity = ?",
                   {"Ann O'Neil", "Words"});
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.field("tName").text(), "Ann O'Neil");
    // A placeholder without a value raises kRange.
    EXPECT_EQ(errorOf([&] { Recordset r(db(), "Select * from tblscores where tName = ?"); }).code(),
              errc::kRange);
    // The text as the system builds it still runs for names without quotes.
    EXPECT_EQ(
        column(db(), "Select * from tblscores where tName = 'Bob' and tActivity = 'Words'", 1),
        (Strings{"Bob"}));
}

TEST_F(RecordsetTest, OnlyColumnsOfTheRecordsetCanBeSet) {
    addUser("Ann", "Lee");
    // Only tFirstname belongs to this recordset, so another column's name, or position 3, raises
    // kRange.
    Recordset names(db(), "Select tFirstname from tblUsers");
    EXPECT_EQ(errorOf([&] { names.setText("tLastname", "x"); }).code(), errc::kRange);
    EXPECT_EQ(errorOf([&] { names.setText(3, "x"); }).code(), errc::kRange);
}

TEST_F(RecordsetTest, ViewsJoinsAndComputedValuesAreReadOnly) {
    db().execute("INSERT INTO tblscores (tName, tActivity) VALUES ('Ann', 'Words')");
    addUser("Ann", "Lee");
    // A view, an aggregate, DISTINCT and a join: none maps its rows to one table.
    const char* queries[] = {"SELECT * FROM qryActivities", "SELECT count(*) FROM tblscores",
                             "SELECT DISTINCT tName FROM tblscores",
                             "SELECT tName FROM tblscores, tblUsers"};
    for (const char* sql : queries) {
        Recordset rows(db(), sql);
        EXPECT_TRUE(rows.isReadOnly()) << sql;
        // Each change, whether setting, adding or removing, raises kReadOnly.
        EXPECT_EQ(errorOf([&] { rows.setText(0, "x"); }).code(), errc::kReadOnly) << sql;
        EXPECT_EQ(errorOf([&] { rows.addNew(); }).code(), errc::kReadOnly) << sql;
        EXPECT_EQ(errorOf([&] { rows.remove(); }).code(), errc::kReadOnly) << sql;
    }
}

TEST_F(RecordsetTest, AFailedUpdateKeepsTheRecordsetUsable) {
    addUser("Ann", "Lee");
    Recordset users(db(), "Select * from tblUsers");
    users.addNew();
    // Key 1 is taken, so update raises kConstraint; cancelUpdate returns to Ann's row and the
    // count stays 1.
    users.setNumber("pkStudentID", 1);  // taken
    EXPECT_EQ(errorOf([&] { users.update(); }).code(), errc::kConstraint);
    users.cancelUpdate();
    EXPECT_EQ(users.field("tFirstname").text(), "Ann");
    EXPECT_EQ(users.recordCount(), 1);
}

// ---- closed connection

TEST_F(RecordsetTest, ARecordsetAfterItsConnectionClosedRaisesClearly) {
    addUser("Ann", "Lee");
    // File bytes before the close, compared afterwards to show the failed uses wrote nothing.
    std::vector<char> before = readAll(pathOf("Lorvanta.tpl"));
    Recordset users(db(), "Select * from tblUsers");
    Field first = users.field("tFirstname");
    db().close();
    // Every use after the close, opening a new recordset on the closed connection included, must
    // raise kMisuse with "closed" in its text.
    std::vector<std::function<void()>> uses = {
        [&] { users.moveNext(); },      [&] { users.field(0); },
        [&] { (void)users.eof(); },     [&] { (void)users.recordCount(); },
        [&] { users.setText(1, "x"); }, [&] { users.update(); },
        [&] { users.remove(); },        [&] { Recordset again(db(), "Select * from tblUsers"); }};
    for (auto& use : uses) {
        DbError error = errorOf(use);
        EXPECT_EQ(error.code(), errc::kMisuse);
        EXPECT_NE(error.description().find("closed"), std::string::npos) << error.description();
    }
    EXPECT_EQ(first.text(), "Ann");  // a field read before stays readable
    EXPECT_EQ(readAll(pathOf("Lorvanta.tpl")), before);
    // Closing the recordset itself does not make it usable again: moving still raises kMisuse.
    users.close();
    EXPECT_EQ(errorOf([&] { users.moveFirst(); }).code(), errc::kMisuse);
}

TEST_F(RecordsetTest, ClosingReleasesTheFileForOtherPrograms) {
    {
        Recordset users(db(), "Select * from tblUsers");
        users.addNew();
        users.setText("tFirstname", "Ann");
        users.update();
        users.close();
    }
    db().close();
    // A plain sqlite3 connection; BEGIN EXCLUSIVE succeeds only if no other connection still holds
    // a lock on the file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(pathOf("Lorvanta.tpl").c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
}

// ---- long binary values

class BinaryTest : public DataTest {};

TEST_F(BinaryTest, BytesComeBackUnchanged) {
    Connection subject = makeDatabase("s.ger", DatabaseKind::InstalledSubject);
    // One zero byte, no bytes, 200 KiB and one 0xff byte; the empty value must come back as empty,
    // not null.
    const std::vector<Bytes> sounds = {Bytes{0x00}, Bytes{}, pattern(200 * 1024), Bytes{0xff}};
    {
        Recordset phrases(subject, "SELECT * FROM tblPhrases");
        for (const Bytes& sound : sounds) {
            phrases.addNew();
            phrases.setText("tPhrase", "p");
            phrases.setBytes("bsound", sound);
            phrases.update();
            EXPECT_EQ(phrases.field("bsound").bytes(), sound);
        }
        // A fifth row without a sound, stored as null.
        phrases.addNew();
        phrases.update();
    }
    Connection reopened = open("s.ger", DatabaseKind::InstalledSubject);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        Recordset phrase(reopened,
                         "SELECT * FROM tblPhrases where pkPhraseNo =" + std::to_string(i + 1));
        ASSERT_EQ(phrase.recordCount(), 1);
        EXPECT_FALSE(phrase.field("bsound").isNull()) << i;
        EXPECT_EQ(phrase.field("bsound").bytes(), sounds[i]) << i;
    }
    // The column is named in another case; SQL column names ignore case.
    Recordset last(reopened, "SELECT * FROM tblPhrases WHERE pkPhraseNO = 5");
    EXPECT_TRUE(last.field("bsound").isNull());
    EXPECT_TRUE(last.field("bsound").bytes().empty());
}

TEST_F(BinaryTest, ListingPhrasesReadsNoSoundBytes) {
    Connection subject = makeDatabase("s.ger", DatabaseKind::InstalledSubject);
    const Bytes sound = pattern(100 * 1024);
    {
        Transaction transaction(subject);
        // 40 rows with 100 KiB of sound each.
        for (int i = 0; i < 40; ++i) {
            subject.execute(
                "INSERT INTO tblPhrases (tPhrase, tTranslation, tTranslation2, bsound) "
                "VALUES (?, ?, ?, ?)",
                {"Satz " + std::to_string(i), "phrase", "", sound});
        }
        transaction.commit();
    }
    // A fresh connection, so its page cache starts empty and each cache miss is a page read from
    // the file.
    Connection reader = open("s.ger", DatabaseKind::InstalledSubject);
    auto pagesRead = [&] {
        int current = 0;
        int highest = 0;
        // Only the current count of cache misses is used; the highest value is ignored.
        sqlite3_db_status(reader.nativeHandle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
        return current;
    };
    int before = pagesRead();
    Recordset phrases(reader, "SELECT * FROM tblPhrases");
    std::size_t textBytes = 0;
    while (!phrases.eof()) {
        for (const char* name : {"pkPhraseNo", "tPhrase", "tTranslation", "tTranslation2"}) {
            textBytes += phrases.field(name).text().size();
        }
        // isNull must answer without loading the sound bytes.
        EXPECT_FALSE(phrases.field("bsound").isNull());
        phrases.moveNext();
    }
    EXPECT_GT(textBytes, 0u);
    // 40 sounds fill about 1,000 pages; the texts fit in a handful.
    EXPECT_LT(pagesRead() - before, 60);
    phrases.moveFirst();
    // Reading one sound loads its pages, so misses now pass 20.
    EXPECT_EQ(phrases.field("bsound").bytes(), sound);
    EXPECT_GT(pagesRead() - before, 20);
}

TEST_F(BinaryTest, ActivityPicturesAndLaterReadsOfAClosedOrDeletedRow) {
    Connection config = makeDatabase("Words.cfg", DatabaseKind::ActivityConfig);
    {
        Recordset images(config, "SELECT * FROM tblImages");
        for (int i = 0; i < 2; ++i) {
            images.addNew();
            images.setBytes("bEnglish", pattern(1000 + i));
            images.setBytes("bSpanish", pattern(2000 + i));
            images.update();
        }
    }
    Recordset images(config, "SELECT * FROM tblImages");
    // Moves to the second image, key 2.
    images.moveNext();
    EXPECT_EQ(images.field("bSpanish").bytes(), pattern(2001));
    // Taken from row 2 before that row is deleted; its bytes are not read until afterwards, and
    // the read then raises kError.
    Field picture = images.field("bEnglish");
    config.execute("DELETE FROM tblImages WHERE pkImageID = 2");
    EXPECT_EQ(errorOf([&] { picture.bytes(); }).code(), errc::kError);
    images.moveFirst();
    Field first = images.field("bEnglish");
    // Bytes of a field first read after the connection closed raise kMisuse.
    config.close();
    EXPECT_EQ(errorOf([&] { first.bytes(); }).code(), errc::kMisuse);
}

}  // namespace
}  // namespace lrv::data::testing
