/*
 * Checks what createSchema builds for each DatabaseKind. It covers the tables and the leading
 * column order that readers rely on, and that kinds do not share tables. It also checks which
 * password each kind is opened with, and that a schema which fails partway leaves the database as
 * it was. Each case builds its own database through the DataTest fixture and reads column names
 * through a Recordset. The last test inserts rows and reads one column back by position.
 */
#include "data/db_error.h"
#include "data_fixture.h"

namespace lrv::data::testing {
namespace {

using Strings = std::vector<std::string>;

class SchemaTest : public DataTest {};

// Only the result's field names are read, so the helper also works on empty tables, where there
// are no rows to move through.
Strings fieldNames(Connection& connection, const std::string& sql) {
    Recordset rows(connection, sql);
    Strings names;
    for (int i = 0; i < rows.fieldCount(); ++i) {
        names.push_back(rows.fieldName(i));
    }
    return names;
}

// Each kind has its tables and columns, in the positions the callers rely on.
TEST_F(SchemaTest, EachKindHasItsTablesAndColumns) {
    struct Case {
        DatabaseKind kind;
        const char* sql;
        Strings leadingFields;
    };
    // For "Select *" queries only the leading columns are compared, so a kind may carry more
    // columns after them. The explicit column lists check that those names resolve in that order.
    const Case cases[] = {
        {DatabaseKind::Template,
         "Select English, Spanish from tblCaptions",
         {"English", "Spanish"}},
        {DatabaseKind::Template, "Select * from tblCaptions", {"English", "Spanish"}},
        {DatabaseKind::User,
         "Select * from tblSystemMessages",
         {"English", "Spanish", "link", "bL1", "bL2", "bL3", "bL4", "bL5"}},
        {DatabaseKind::User,
         "Select * from tblTips",
         {"lrvspa", "lrvfre", "lrvger", "lrvita", "lrveng", "lrvfra", "lrvale", "lrvito"}},
        {DatabaseKind::Template,
         "Select * from tblMenu",
         {"English", "Spanish", "link", "bL1", "bL2", "bL3", "bL4", "bL5"}},
        {DatabaseKind::User,
         "Select * from tblUsers",
         {"pkStudentID", "tFirstname", "tLastname", "tPassword", "nIcon"}},
        {DatabaseKind::User,
         "Select tName, tActivity, tSubject, textScore, numberScore, nDate, "
         "nTime from tblscores",
         {"tName", "tActivity", "tSubject", "textScore", "numberScore", "nDate", "nTime"}},
        {DatabaseKind::User, "SELECT * FROM qryActivities", {"tActivity"}},
        {DatabaseKind::User, "SELECT * FROM qrySubjects", {"tSubject"}},
        {DatabaseKind::InstalledSubject, "SELECT * FROM tblProperties", {"tProgramCode"}},
        {DatabaseKind::InstalledSubject,
         "SELECT * FROM tblPhrases",
         {"pkPhraseNo", "tPhrase", "tTranslation", "tTranslation2", "bsound"}},
        {DatabaseKind::VirtualSubject, "SELECT * FROM tblParents", {"nParent", "tParentName"}},
        {DatabaseKind::VirtualSubject,
         "SELECT * FROM tblPhrases",
         {"pkPhraseNo", "fkParent", "tfilename", "nPhraseNo", "tPhrase", "tTranslation",
          "tTranslation2"}},
        {DatabaseKind::ActivityConfig,
         "SELECT * FROM tblImages",
         {"pkImageID", "bEnglish", "bSpanish"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // A new name per case keeps each kind in its own file.
        std::string name = "db" + std::to_string(n++);
        Connection connection = makeDatabase(name, c.kind);
        Strings names = fieldNames(connection, c.sql);
        ASSERT_GE(names.size(), c.leadingFields.size());
        // Only the first leadingFields.size() names are compared. The ASSERT above makes sure that
        // slice exists.
        EXPECT_EQ(Strings(names.begin(), names.begin() + static_cast<long>(c.leadingFields.size())),
                  c.leadingFields);
    }
}

// tblCaptions belongs to Template databases and tblParents to virtual subjects. The virtual
// tblPhrases has no bsound column, unlike the installed one, so each query fails to prepare.
TEST_F(SchemaTest, KindsDoNotShareTables) {
    Connection subject = makeDatabase("s.ger", DatabaseKind::InstalledSubject);
    EXPECT_THROW(Recordset(subject, "Select English from tblCaptions"), DbError);
    EXPECT_THROW(Recordset(subject, "SELECT * FROM tblParents"), DbError);
    Connection virtualSubject = makeDatabase("v.vger", DatabaseKind::VirtualSubject);
    EXPECT_THROW(Recordset(virtualSubject, "SELECT bsound FROM tblPhrases"), DbError);
}

// Template, User and ActivityConfig share one password, and the two subject kinds share the other.
TEST_F(SchemaTest, PasswordsByKind) {
    EXPECT_STREQ(passwordFor(DatabaseKind::Template), "qzt6148");
    EXPECT_STREQ(passwordFor(DatabaseKind::User), "qzt6148");
    EXPECT_STREQ(passwordFor(DatabaseKind::ActivityConfig), "qzt6148");
    EXPECT_STREQ(passwordFor(DatabaseKind::InstalledSubject), "marovelk6148");
    EXPECT_STREQ(passwordFor(DatabaseKind::VirtualSubject), "marovelk6148");
    // custom.tpl is built as a virtual subject despite its extension, and the subject connection
    // string opens it. The password follows the kind, not the file extension.
    createDatabase(pathOf("custom.tpl"), DatabaseKind::VirtualSubject);
    EXPECT_NO_THROW(Connection(Subject_Connection_String(pathOf("custom.tpl"))));
}

// createSchema throws when a table it would create already exists.
TEST_F(SchemaTest, ASchemaThatCannotBeCompletedChangesNothing) {
    Connection connection = makeDatabase("a.ger", DatabaseKind::InstalledSubject);
    EXPECT_THROW(createSchema(connection, DatabaseKind::InstalledSubject), DbError);
    // tblParents would come first; tblPhrases exists already.
    EXPECT_THROW(createSchema(connection, DatabaseKind::VirtualSubject), DbError);
    // tblParents was created before tblPhrases failed, yet it is absent here, so the whole schema
    // was undone.
    EXPECT_THROW(Recordset(connection, "SELECT * FROM tblParents"), DbError);
    // tblPhrases keeps its installed-subject layout, which ends in bsound.
    EXPECT_EQ(fieldNames(connection, "SELECT * FROM tblPhrases").back(), "bsound");
}

TEST_F(SchemaTest, VirtualPhrasesOfOneSubject) {
    Connection connection = makeDatabase("v.vger", DatabaseKind::VirtualSubject);
    connection.execute("INSERT INTO tblParents (tParentName) VALUES ('Food'), ('Travel')");
    // fkParent is i % 2 + 1, which gives 2, 1, 2, 1 for i = 1..4. Parent 2 therefore holds p1 and
    // p3.
    for (int i = 1; i <= 4; ++i) {
        connection.execute(
            "INSERT INTO tblPhrases (fkParent, tfilename, nPhraseNo, tPhrase) VALUES (?, ?, ?, ?)",
            {static_cast<long long>(i % 2 + 1), "Basics.ger", static_cast<long long>(i),
             "p" + std::to_string(i)});
    }
    // Position 4 of the virtual tblPhrases is tPhrase.
    EXPECT_EQ(column(connection, "SELECT * FROM tblPhrases where fkParent =2", 4),
              (Strings{"p1", "p3"}));
    // Position 1 is tParentName. Travel was inserted second, so its nParent is 2.
    EXPECT_EQ(column(connection, "SELECT * FROM tblParents where nParent =2", 1),
              (Strings{"Travel"}));
}

}  // namespace
}  // namespace lrv::data::testing
