// The fixture builders: files of every kind open with their own password only, keep the
// order of their rows, and never leave a half-built file or overwrite an existing one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "content_test_support.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "lrv-content/content_builder.h"

namespace lrv::content {
namespace {

namespace fs = std::filesystem;
using data::Connection;
using data::DbError;
using data::Recordset;
using testing::TempFolder;

// Tests the builders that make fixture database files: templates, installed subjects, virtual
// subject files, activity configs and user databases. Each test builds into a fresh TempFolder,
// reopens the file through the data layer with openWith, and reads it back row by row with
// column(), so stored order is what gets checked. The parameterised cases show that every kind
// opens with its own password and fails authentication with the other one. The plain tests check
// row order, level flags, NULL storage, keys returned to the caller, refusal to overwrite a file,
// removal of a half-built file, and the size and completeness of the test wave.
Connection openWith(const std::string& path, const char* password) {
    return Connection(data::makeConnectionString(path, password));
}

// Collects one named field as text from every row, in the order the query returns them. A NULL
// field comes back as empty text, as the first template check shows.
std::vector<std::string> column(Connection& connection, const std::string& sql,
                                const std::string& name) {
    std::vector<std::string> values;
    Recordset rows(connection, sql);
    for (; !rows.eof(); rows.moveNext()) {
        values.push_back(rows.field(name).text());
    }
    return values;
}

// A builder kind, with the password that must open it, the one that must not, and a table it must
// contain.
struct KindCase {
    const char* name;
    std::function<void(const std::string&)> build;
    const char* password;
    const char* otherPassword;
    const char* table;  // a table the kind must have
};

// gtest uses this to print a case by its name in failure messages.
void PrintTo(const KindCase& kind, std::ostream* out) {
    *out << kind.name;
}

class BuilderKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(BuilderKinds, OpensWithItsOwnPasswordOnlyAndHasItsTables) {
    const TempFolder folder;
    const std::string path = folder.file("made.db");
    GetParam().build(path);

    Connection connection = openWith(path, GetParam().password);
    // The query succeeds only if the table exists.
    EXPECT_NO_THROW(Recordset(connection, std::string("SELECT * FROM ") + GetParam().table));
    connection.close();

    // Opening with the other password must throw a DbError with the authentication code. Reaching
    // FAIL means it opened.
    try {
        openWith(path, GetParam().otherPassword);
        FAIL() << "opened with the other password";
    } catch (const DbError& error) {
        EXPECT_EQ(error.code(), data::errc::kAuth) << error.description();
    }
    // The gate keeps a salted hash, never the password itself.
    EXPECT_EQ(testing::readText(path).find(GetParam().password), std::string::npos);
}

// Subject and virtual subject files use the subject password. Templates, activity configs and user
// databases use the template password.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, BuilderKinds,
    ::testing::Values(
        KindCase{"Template",
                 [](const std::string& p) {
                     makeTemplate(p, {{"OK", "Aceptar"}}, {}, {}, {});
                 },
                 data::kTemplatePassword, data::kSubjectPassword, "tblCaptions"},
        KindCase{"InstalledSubject",
                 [](const std::string& p) {
                     makeInstalledSubject(p, "lrvger", {{"Hallo", "Hello", "Hi", tinyWav()}});
                 },
                 data::kSubjectPassword, data::kTemplatePassword, "tblProperties"},
        KindCase{"VirtualSubject",
                 [](const std::string& p) {
                     makeVirtualSubjectFile(p, {{"Mine", {}}});
                 },
                 data::kSubjectPassword, data::kTemplatePassword, "tblParents"},
        KindCase{"ActivityConfig",
                 [](const std::string& p) {
                     makeActivityConfig(p, {1, 2}, {3, 4}, {5, 6}, {7, 8});
                 },
                 data::kTemplatePassword, data::kSubjectPassword, "tblImages"},
        KindCase{"User",
                 [](const std::string& p) {
                     makeUserDatabase(p, {{"Ada", "King", "", 3}});
                 },
                 data::kTemplatePassword, data::kSubjectPassword, "tblUsers"}),
    [](const ::testing::TestParamInfo<KindCase>& c) { return std::string(c.param.name); });

TEST(ContentBuilder, TemplateKeepsRowOrderLevelsAndNulls) {
    const TempFolder folder;
    const std::string path = folder.file("Lorvanta.tpl");
    // Deliberately not in alphabetical order: readers must get the stored order.
    makeTemplate(path, {{"Zebra", "Cebra"}, {std::nullopt, "Nulo"}, {"Apple", "Manzana"}},
                 {{"Only three", "Solo tres", "", {3}}, {"All", "Todos", "news.htm"}},
                 {{"lrvger", {"Tip B", "Tip A"}}, {"lrvale", {"Consejo B", "Consejo A"}}},
                 {{"Courses", "Cursos", "courses.htm", {1, 2}}});

    Connection connection = openWith(path, data::kTemplatePassword);
    EXPECT_EQ(column(connection, "Select English from tblCaptions", "English"),
              (std::vector<std::string>{"Zebra", "", "Apple"}));
    // The nullopt in the second caption is stored as NULL, which column() showed only as "".
    Recordset captions(connection, "Select English from tblCaptions");
    captions.moveNext();
    EXPECT_TRUE(captions.field("English").isNull());
    captions.close();

    // A message with the level list {3} appears only at level 3. The message with no level list
    // appears at level 2 as well, and the menu row for {1, 2} appears at level 2 but not at level
    // 3.
    EXPECT_EQ(column(connection, "Select English, link from tblSystemMessages Where bL3 = True",
                     "English"),
              (std::vector<std::string>{"Only three", "All"}));
    EXPECT_EQ(column(connection, "Select English, link from tblSystemMessages Where bL2 = True",
                     "English"),
              (std::vector<std::string>{"All"}));
    EXPECT_EQ(column(connection, "Select Spanish, link from tblMenu Where bL2 = True", "link"),
              (std::vector<std::string>{"courses.htm"}));
    EXPECT_TRUE(
        column(connection, "Select Spanish, link from tblMenu Where bL3 = True", "link").empty());
    // Each tblTips column is named by its program code and keeps the given order.
    EXPECT_EQ(column(connection, "Select lrvger from tblTips", "lrvger"),
              (std::vector<std::string>{"Tip B", "Tip A"}));
    EXPECT_EQ(column(connection, "Select lrvale from tblTips", "lrvale"),
              (std::vector<std::string>{"Consejo B", "Consejo A"}));
    // A template also contains empty tblUsers and tblscores tables.
    EXPECT_TRUE(column(connection, "Select * from tblUsers", "tFirstname").empty());
    EXPECT_TRUE(column(connection, "Select * from tblscores", "tName").empty());
}

TEST(ContentBuilder, InstalledSubjectStoresNumbersSoundsAndProgramCode) {
    const TempFolder folder;
    const std::string path = folder.file("Greetings.ger");
    const Bytes sound = tinyWav(1234);
    // Phrase numbers run 1, 2 unless one is given: the third phrase is stored as 10. A nullopt
    // translation and an empty sound are both stored as NULL.
    makeInstalledSubject(path, "lrvspa",
                         {{"eins", "one", "1", sound},
                          {"zwei", "two", std::nullopt, {}},
                          {"zehn", "ten", "10", sound, 10}});

    Connection connection = openWith(path, data::kSubjectPassword);
    EXPECT_EQ(column(connection, "SELECT * FROM tblProperties", "tProgramCode"),
              (std::vector<std::string>{"lrvspa"}));
    EXPECT_EQ(column(connection, "SELECT * FROM tblPhrases", "pkPhraseNo"),
              (std::vector<std::string>{"1", "2", "10"}));
    Recordset first(connection, "SELECT * FROM tblPhrases where pkPhraseNo =1");
    EXPECT_EQ(first.field("bsound").bytes(), sound);
    first.close();
    Recordset second(connection, "SELECT * FROM tblPhrases where pkPhraseNo =2");
    EXPECT_TRUE(second.field("bsound").isNull());
    EXPECT_TRUE(second.field("tTranslation2").isNull());
}

TEST(ContentBuilder, NullProgramCodeIsStoredAsNull) {
    const TempFolder folder;
    const std::string path = folder.file("Odd.ger");
    // tblProperties still gets its single row, with the code left NULL.
    makeInstalledSubject(path, std::nullopt, {{"a", "b", "c", tinyWav()}});
    Connection connection = openWith(path, data::kSubjectPassword);
    Recordset properties(connection, "SELECT * FROM tblProperties");
    ASSERT_EQ(properties.recordCount(), 1);
    EXPECT_TRUE(properties.field("tProgramCode").isNull());
}

TEST(ContentBuilder, VirtualSubjectFileLinksPhrasesToTheirSubjects) {
    const TempFolder folder;
    const std::string path = folder.file("Mine.vger");
    // One key is returned for each parent, in the order given; keys[1] is "Second" and keys[2] is
    // "Empty".
    const std::vector<long long> keys =
        makeVirtualSubjectFile(path, {{"First", {{"Numbers.ger", 2, "zwei", "two", "2"}}},
                                      {"Second",
                                       {{"Greetings.ger", 1, "Hallo!", "Hello!", "Hi!"},
                                        {"Numbers.ger", 3, "drei", "three", "3"}}},
                                      {"Empty", {}}});
    ASSERT_EQ(keys.size(), 3u);

    Connection connection = openWith(path, data::kSubjectPassword);
    Recordset parents(connection, "SELECT * FROM tblParents");
    std::vector<std::string> names;
    for (; !parents.eof(); parents.moveNext()) {
        // Field 1 is read by position, which here is the parent's name.
        names.push_back(parents.field(1).text());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "Empty"}));
    parents.close();

    EXPECT_EQ(
        column(connection, "SELECT * FROM tblPhrases where fkParent =" + std::to_string(keys[1]),
               "tfilename"),
        (std::vector<std::string>{"Greetings.ger", "Numbers.ger"}));
    EXPECT_EQ(
        column(connection, "SELECT * FROM tblPhrases where fkParent =" + std::to_string(keys[1]),
               "nPhraseNo"),
        (std::vector<std::string>{"1", "3"}));
    EXPECT_TRUE(column(connection,
                       "SELECT * FROM tblPhrases where fkParent =" + std::to_string(keys[2]),
                       "tPhrase")
                    .empty());
}

TEST(ContentBuilder, ActivityConfigKeepsNormalThenHighlightedPerLanguage) {
    const TempFolder folder;
    const std::string path = folder.file("game.cfg");
    // The lists are English normal, English highlighted, Spanish normal and Spanish highlighted.
    // The table has a normal row and then a highlighted row, and an empty list leaves its cell
    // NULL.
    makeActivityConfig(path, {1}, {2}, {3}, {});
    Connection connection = openWith(path, data::kTemplatePassword);
    Recordset images(connection, "SELECT * FROM tblImages");
    ASSERT_EQ(images.recordCount(), 2);
    EXPECT_EQ(images.field("bEnglish").bytes(), Bytes{1});
    EXPECT_EQ(images.field("bSpanish").bytes(), Bytes{3});
    images.moveNext();
    EXPECT_EQ(images.field("bEnglish").bytes(), Bytes{2});
    EXPECT_TRUE(images.field("bSpanish").isNull());
}

TEST(ContentBuilder, UserDatabaseKeepsProfilesInOrderAndScores) {
    const TempFolder folder;
    const std::string path = folder.file("Users.dat");
    // Profiles keep their given order with ascending keys. An empty password is stored as NULL,
    // and a nullopt text score is stored as NULL beside the numeric score.
    const std::vector<long long> keys = makeUserDatabase(
        path, {{"Zoe", "Admin", "Secret", 40}, {"Al", "Pupil", "", 1}},
        {{"Al Pupil", "Memory", "Numbers.ger", std::nullopt, 7.5, "2024-03-01", "09:15:00"},
         {"Al Pupil", "Quiz", "Greetings.ger", "Good", 0, "2024-03-02", "10:00:00"}});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_LT(keys[0], keys[1]);

    Connection connection = openWith(path, data::kTemplatePassword);
    EXPECT_EQ(column(connection, "Select * from tblUsers", "tFirstname"),
              (std::vector<std::string>{"Zoe", "Al"}));
    Recordset pupil(connection,
                    "Select * from tblUsers where pkStudentID = " + std::to_string(keys[1]));
    EXPECT_TRUE(pupil.field("tPassword").isNull());
    EXPECT_EQ(pupil.field("nIcon").number(), 1);
    pupil.close();
    // qryActivities returns the activities of the stored scores, in this case in the order they
    // were given.
    EXPECT_EQ(column(connection, "SELECT * FROM qryActivities", "tActivity"),
              (std::vector<std::string>{"Memory", "Quiz"}));
    Recordset scores(connection,
                     "Select * from tblscores where tName = 'Al Pupil' and "
                     "tActivity = 'Memory'");
    ASSERT_EQ(scores.recordCount(), 1);
    EXPECT_TRUE(scores.field("textScore").isNull());
    EXPECT_DOUBLE_EQ(scores.field("numberScore").real(), 7.5);
    EXPECT_EQ(scores.field("nDate").text(), "2024-03-01");
}

TEST(ContentBuilder, RefusesAnExistingFileAndLeavesItUntouched) {
    const TempFolder folder;
    const std::string path = folder.file("Lorvanta.tpl");
    {
        std::ofstream out(path);
        out << "precious";
    }
    // A file already at the path makes the builder throw DbError and leave the file's bytes as
    // they were.
    EXPECT_THROW(makeTemplate(path, {{"a", "b"}}, {}, {}, {}), DbError);
    EXPECT_EQ(testing::readText(path), "precious");
}

TEST(ContentBuilder, FailedBuildLeavesNoFile) {
    const TempFolder folder;
    const std::string path = folder.file("Lorvanta.tpl");
    // Level 9 has no column: the builder fails after the file was made, and removes it.
    EXPECT_THROW(makeTemplate(path, {{"a", "b"}}, {{"m", "m", "", {9}}}, {}, {}),
                 std::invalid_argument);
    EXPECT_FALSE(fs::exists(path));

    // Tip columns of different lengths would leave cells empty.
    EXPECT_THROW(makeTemplate(path, {}, {}, {{"lrvger", {"a", "b"}}, {"lrvspa", {"a"}}}, {}),
                 std::invalid_argument);
    EXPECT_FALSE(fs::exists(path));
}

TEST(ContentBuilder, TinyWavIsACompleteWaveAndTruncationIsSeen) {
    // Each sample adds 2 bytes to a 44-byte header, so 800 samples give 1644 bytes. Zero samples
    // still make a complete wave.
    for (const std::size_t samples : {std::size_t{0}, std::size_t{1}, std::size_t{800}}) {
        const Bytes wav = tinyWav(samples);
        EXPECT_EQ(wav.size(), 44 + 2 * samples);
        EXPECT_TRUE(isCompleteWave(wav)) << samples;
    }
    // One byte fewer than the header announces, a changed marker at offset 8, or a bare four-byte
    // start are each rejected.
    Bytes cut = tinyWav(100);
    cut.pop_back();
    EXPECT_FALSE(isCompleteWave(cut));
    Bytes renamed = tinyWav(100);
    renamed[8] = 'X';  // "XAVE"
    EXPECT_FALSE(isCompleteWave(renamed));
    EXPECT_FALSE(isCompleteWave(Bytes{'R', 'I', 'F', 'F'}));
}

}  // namespace
}  // namespace lrv::content
