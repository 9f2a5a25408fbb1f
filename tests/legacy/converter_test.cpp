// Converting earlier-format files in place into this program's format.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <regex>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"
#include "legacy/converter.h"
#include "legacy/jet_reader.h"
#include "legacy_files.h"

namespace lrv::legacy {
namespace {

namespace fs = std::filesystem;
using test::dataFile;
using test::fileBytes;

class ConverterTest : public ::testing::Test {
protected:
    std::string copy(const char* source, const char* name) {
        const std::string path = m_dir.filePath(name).toStdString();
        fs::copy_file(dataFile(source), path);
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        return path;
    }
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.path().toStdString())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    QTemporaryDir m_dir;
};

TEST_F(ConverterTest, ASubjectFileTakesTheOriginalsPlaceWithTheSubjectGate) {
    const std::string path = copy("jackcess_test2V2000.mdb", "Project.ger");
    const std::string original = fileBytes(path);

    const std::string kept = convertJet4File(path, data::DatabaseKind::InstalledSubject);

    EXPECT_EQ(kept, path + ".jet4");
    EXPECT_TRUE(fileBytes(kept) == original);
    EXPECT_EQ(folder(), (std::vector<std::string>{"Project.ger", "Project.ger.jet4"}));
    EXPECT_FALSE(isJet4File(path));

    // Opens like any subject file, with the kind's tables, and only with the subject password.
    data::Connection connection(data::Subject_Connection_String(path));
    data::Recordset phrases(connection, "SELECT * FROM tblPhrases");
    EXPECT_EQ(phrases.recordCount(), 0);
    data::Recordset projects(connection, "SELECT * FROM MSP_PROJECTS");
    ASSERT_EQ(projects.recordCount(), 1);
    const data::Bytes blob = projects.field("RESERVED_BINARY_DATA").bytes();
    const std::string expected = fileBytes(dataFile("jackcess_test2BinData.dat"));
    EXPECT_EQ(std::string(blob.begin(), blob.end()), expected);
    EXPECT_TRUE(std::regex_match(projects.field("PROJ_CREATION_DATE").text(),
                                 std::regex(R"(\d{4}-\d\d-\d\d( \d\d:\d\d:\d\d)?)")))
        << projects.field("PROJ_CREATION_DATE").text();
    connection.close();
    EXPECT_THROW(data::Connection(data::makeConnectionString(path, data::kTemplatePassword)),
                 data::DbError);
}

TEST_F(ConverterTest, TextsAndKeysSurviveInAVirtualSubjectFile) {
    const std::string path = copy("jackcess_testUnicodeCompV2003.mdb", "Words.vger");
    convertJet4File(path, data::DatabaseKind::VirtualSubject);

    data::Connection connection(data::Subject_Connection_String(path));
    data::Recordset rs(connection, "SELECT * FROM \"Table\"");
    std::vector<std::string> rows;
    while (!rs.eof()) {
        rows.push_back(std::to_string(rs.field("ID").number()) + "|" + rs.field("Unicode").text());
        rs.moveNext();
    }
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1], "2|ääkkösiä");
    EXPECT_EQ(rows[4], "5|漢字仮名交じり文");
    data::Recordset parents(connection, "SELECT * FROM tblParents");  // the kind's own tables
    EXPECT_EQ(parents.recordCount(), 0);
}

TEST_F(ConverterTest, TheUserDatabaseGetsTheUserGateAndKeepsRowsInKeyOrder) {
    const std::string path = copy("jackcess_overflowTestV2000.mdb", "Users.dat");
    convertJet4File(path, data::DatabaseKind::User);
    data::Connection connection(data::makeConnectionString(path, data::kTemplatePassword));
    data::Recordset users(connection, "Select * from tblUsers");
    EXPECT_EQ(users.recordCount(), 0);
    data::Recordset rows(connection, "SELECT data1, data3 FROM Table1");
    std::vector<std::string> texts;
    while (!rows.eof()) {
        texts.push_back(rows.field(0).text() + rows.field(1).text());
        rows.moveNext();
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"row1col1", "row2col1row2col3", "row3col3",
                                        "row4col1row4col2", "row5col2", "row6col2", "row7col1"}));
}

TEST_F(ConverterTest, AFailedConversionLeavesTheOriginalAloneAndNothingBehind) {
    const std::string loop = m_dir.filePath("Loop.ger").toStdString();
    test::writeBytes(loop, test::loopingCopy());
    const std::string notJet = m_dir.filePath("Plain.ger").toStdString();
    test::writeBytes(notJet, "SQLite format 3");
    const std::string before = fileBytes(loop);

    EXPECT_THROW(convertJet4File(loop, data::DatabaseKind::InstalledSubject,
                                 {std::chrono::milliseconds(1000)}),
                 LegacyError);
    EXPECT_THROW(convertJet4File(notJet, data::DatabaseKind::InstalledSubject), LegacyError);

    EXPECT_TRUE(fileBytes(loop) == before);
    EXPECT_EQ(folder(), (std::vector<std::string>{"Loop.ger", "Plain.ger"}));
}

TEST_F(ConverterTest, AReservedTableNameFailsWithoutATemporaryFileLeft) {
    JetTable gate;
    gate.name = "tblGate";
    gate.columns = {{"x", ValueKind::Text, 10, 0}};
    const std::string path = m_dir.filePath("Odd.ger").toStdString();
    test::writeBytes(path, "original");
    EXPECT_THROW(installConverted(path, data::DatabaseKind::InstalledSubject, {gate}), LegacyError);
    EXPECT_EQ(folder(), (std::vector<std::string>{"Odd.ger"}));
    EXPECT_EQ(fileBytes(path), "original");
}

TEST_F(ConverterTest, ScoresKeepDateAndTimeApartAndTipsNeverTurnNull) {
    auto value = [](double real, std::string bytes = {}) {
        JetValue v;
        v.isNull = false;
        v.real = real;
        v.bytes = std::move(bytes);
        return v;
    };
    JetTable scores;
    scores.name = "tblscores";
    scores.columns = {{"tName", ValueKind::Text, 10, 0},
                      {"nDate", ValueKind::DateTime, 8, 0},
                      {"nTime", ValueKind::DateTime, 8, 0},
                      {"bDone", ValueKind::Integer, 1, 0}};
    JetValue yes;
    yes.isNull = false;
    yes.integer = 1;
    scores.rows.push_back({{value(0, "Ann Lee"), value(45000.5), value(45000.75), yes}, 1, 0});
    JetTable tips;
    tips.name = "tblTips";
    tips.columns = {{"lrvger", ValueKind::Text, 10, 0}, {"lrvspa", ValueKind::Text, 10, 0}};
    tips.rows.push_back({{JetValue{}, value(0, "Hola")}, 1, 0});
    const std::string path = m_dir.filePath("Users.dat").toStdString();
    test::writeBytes(path, "earlier");

    installConverted(path, data::DatabaseKind::User, {scores, tips});

    data::Connection connection(data::makeConnectionString(path, data::kTemplatePassword));
    data::Recordset rs(connection, "SELECT * FROM tblscores");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field("tName").text(), "Ann Lee");
    EXPECT_EQ(rs.field("nDate").text(), "2023-03-15");
    EXPECT_EQ(rs.field("nTime").text(), "18:00:00");
    EXPECT_EQ(rs.field("bDone").number(), 1);
    data::Recordset t(connection, "SELECT lrvger, lrvspa FROM tblTips");
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_FALSE(t.field(0).isNull());
    EXPECT_EQ(t.field(1).text(), "Hola");
}

TEST_F(ConverterTest, AVirtualSubjectsNameIsItsSecondColumnWhateverItWasCalled) {
    auto row = [](long long id, const char* name) {
        JetValue key;
        key.isNull = false;
        key.integer = id;
        JetValue text;
        text.isNull = false;
        text.bytes = name;
        return JetRow{{key, text}, static_cast<std::uint32_t>(id), 0};
    };
    JetTable parents;
    parents.name = "tblParents";
    parents.columns = {{"nParent", ValueKind::Integer, 4, 1}, {"tName", ValueKind::Text, 10, 0}};
    parents.rows = {row(1, "Verbs"), row(7, "Food")};
    const std::string path = m_dir.filePath("Mine.vger").toStdString();
    test::writeBytes(path, "earlier");

    installConverted(path, data::DatabaseKind::VirtualSubject, {parents});

    data::Connection connection(data::Subject_Connection_String(path));
    data::Recordset rs(connection, "SELECT * FROM tblParents");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.field(0).number(), 1);
    EXPECT_EQ(rs.field(1).text(), "Verbs");
    rs.moveNext();
    EXPECT_EQ(rs.field(0).number(), 7);
    EXPECT_EQ(rs.field(1).text(), "Food");
}

TEST_F(ConverterTest, KeptNamesNeverOverwrite) {
    const std::string path = m_dir.filePath("A.ger").toStdString();
    EXPECT_EQ(keptOriginalName(path), path + ".jet4");
    test::writeBytes(path + ".jet4", "");
    EXPECT_EQ(keptOriginalName(path), path + ".jet4-2");
    test::writeBytes(path + ".jet4-2", "");
    EXPECT_EQ(keptOriginalName(path), path + ".jet4-3");
}

TEST(ConverterKinds, TheNameTellsTheKind) {
    using K = data::DatabaseKind;
    const struct {
        const char* name;
        std::optional<K> kind;
    } cases[] = {
        {"/a/Family.ger", K::InstalledSubject},
        {"/a/Family.GER", K::InstalledSubject},
        {"/a/Mine.vger", K::VirtualSubject},
        {"/a/Users.dat", K::User},
        {"/a/users.DAT", K::User},
        {"/a/Family.spa", std::nullopt},
        {"/a/Other.dat", std::nullopt},
        {"/a/Family.ger.jet4", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kindForFileName(c.name, "ger"), c.kind) << c.name;
    }
}

TEST(ConverterDates, DatesAndTimesBecomeIsoTexts) {
    const struct {
        double days;
        const char* full;
        const char* date;
        const char* time;
    } cases[] = {
        {0.0, "1899-12-30", "1899-12-30", "00:00:00"},
        {0.5, "12:00:00", "1899-12-30", "12:00:00"},
        {36526.0, "2000-01-01", "2000-01-01", "00:00:00"},
        {45000.75, "2023-03-15 18:00:00", "2023-03-15", "18:00:00"},
        {-1.25, "1899-12-29 06:00:00", "1899-12-29", "06:00:00"},
        {36526.999999999, "2000-01-02", "2000-01-02", "00:00:00"},  // rounds up to midnight
        {60.0, "1900-02-28", "1900-02-28", "00:00:00"},
        {61.0, "1900-03-01", "1900-03-01", "00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatJetDate(c.days), c.full) << c.days;
        EXPECT_EQ(formatJetDateOnly(c.days), c.date) << c.days;
        EXPECT_EQ(formatJetTimeOnly(c.days), c.time) << c.days;
    }
}

}  // namespace
}  // namespace lrv::legacy
