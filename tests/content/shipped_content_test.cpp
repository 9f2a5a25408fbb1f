// The content that the build put into the program folder, read twice: through our data
// layer and through the sqlite3 program, which knows nothing of our code.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "content_test_support.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "lrv-content/content_builder.h"
#include "lrv-content/content_sources.h"

namespace lrv::content {
namespace {

namespace fs = std::filesystem;
using data::Connection;
using data::Recordset;
using testing::sqliteRows;

// Minimum number of caption rows the template must hold. Captions are addressed by position, so
// every row up to this one has to exist.
constexpr int kLastCaptionInUse = 152;

// Fixture that finds the edition for the build's program code and the built template in the
// program folder. Its helpers read files directly with sqliteRows, bypassing Connection.
class ShippedContent : public ::testing::Test {
protected:
    // Both asserts end the test early. A null edition would break every helper that reads
    // m_edition, and a missing template means the content target was not built.
    void SetUp() override {
        m_edition = findEdition(LRV_TEST_PROGRAM_CODE);
        ASSERT_NE(m_edition, nullptr);
        ASSERT_TRUE(fs::exists(templatePath())) << "build the lrv_content target first";
    }

    fs::path program() const { return fs::path(LRV_TEST_PROGRAM_DIR); }
    std::string templatePath() const { return (program() / "Lorvanta.tpl").string(); }

    // Caption numbers are 1-based positions in rowid order, so caption n is the row at OFFSET n-1
    // in the learner language column. For example, caption(10) reads OFFSET 9. A missing row or an
    // empty result gives an empty string rather than an error, and callers then check for it.
    std::string caption(int number) const {
        const auto rows = sqliteRows(templatePath(), "SELECT " + m_edition->learnerLanguage +
                                                         " FROM tblCaptions ORDER BY rowid "
                                                         "LIMIT 1 OFFSET " +
                                                         std::to_string(number - 1));
        return rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
    }

    // Lists only direct entries whose extension, dot included, equals the one given. The list is
    // sorted so that test order and failure messages are the same on every run. directory_iterator
    // throws if the folder is absent.
    std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == extension) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Both folder names come from captions 10 and 11 of the shipped template, so these folders
    // resolve wrongly if those captions are empty.
    fs::path subjectsFolder() const { return program() / caption(10); }
    fs::path virtualFolder() const { return program() / caption(11); }

    // Set in SetUp. It stays null only when SetUp's first assertion fails, and that ends the test.
    const Edition* m_edition = nullptr;
};

// table is pasted after FROM, so callers may append a WHERE clause to it. -1 marks "no rows",
// which a real count of 0 can never be.
long long count(const std::string& file, const std::string& table) {
    const auto rows = sqliteRows(file, "SELECT count(*) FROM " + table);
    return rows.empty() ? -1 : std::stoll(rows.front().front());
}

// Reads sqlite_master, so it sees tables and views but not indexes or triggers.
std::set<std::string> tablesAndViews(const std::string& file) {
    std::set<std::string> names;
    for (const auto& row :
         sqliteRows(file, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')")) {
        names.insert(row.front());
    }
    return names;
}

// Checks that every expected table or view is present in the catalog and that the user and score
// tables ship empty. Then it opens the template with its password through Connection and matches
// each content table's recordCount to the direct count(*).
TEST_F(ShippedContent, TemplateHasEveryTableAndTheLayerSeesTheSameRows) {
    const std::set<std::string> names = tablesAndViews(templatePath());
    for (const char* table : {"tblCaptions", "tblSystemMessages", "tblTips", "tblMenu", "tblUsers",
                              "tblscores", "qryActivities", "qrySubjects"}) {
        EXPECT_TRUE(names.count(table)) << table;
    }
    EXPECT_EQ(count(templatePath(), "tblUsers"), 0);
    EXPECT_EQ(count(templatePath(), "tblscores"), 0);

    Connection connection(data::makeConnectionString(templatePath(), data::kTemplatePassword));
    for (const char* table : {"tblCaptions", "tblSystemMessages", "tblTips", "tblMenu"}) {
        Recordset rows(connection, std::string("Select * from ") + table);
        EXPECT_EQ(rows.recordCount(), count(templatePath(), table)) << table;
        EXPECT_GT(rows.recordCount(), 0) << table;
    }
}

TEST_F(ShippedContent, CaptionsCoverEveryNumberInBothLanguages) {
    const auto rows =
        sqliteRows(templatePath(), "SELECT English, Spanish FROM tblCaptions ORDER BY rowid");
    // Covers every row to the end, not only rows up to kLastCaptionInUse.
    ASSERT_GE(rows.size(), static_cast<std::size_t>(kLastCaptionInUse));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 2u) << "caption " << i + 1;
        EXPECT_FALSE(rows[i][0].empty()) << "English caption " << i + 1;
        EXPECT_FALSE(rows[i][1].empty()) << "Spanish caption " << i + 1;
    }
    // The layer reads the same texts in the same order (the caption number is the position).
    Connection connection(data::makeConnectionString(templatePath(), data::kTemplatePassword));
    Recordset captions(connection, "Select " + m_edition->learnerLanguage + " from tblCaptions");
    // Picks the column of the direct read that matches the learner language. Any language other
    // than Spanish is compared against English.
    const std::size_t column = m_edition->learnerLanguage == "Spanish" ? 1 : 0;
    // Advances the direct index and the recordset together. Hitting eof before the last direct row
    // means the layer returned fewer rows.
    for (std::size_t i = 0; i < rows.size(); ++i, captions.moveNext()) {
        ASSERT_FALSE(captions.eof());
        EXPECT_EQ(captions.field(0).text(), rows[i][column]) << "caption " << i + 1;
    }
}

TEST_F(ShippedContent, CaptionsThatNameThingsFitTheirUse) {
    // rfind with position 0 can only match at the start, so this asserts caption 94 begins with
    // the scheme.
    EXPECT_EQ(caption(94).rfind("http://", 0), 0u) << caption(94);
    EXPECT_EQ(caption(94).back(), '/') << "pages are appended to the address";
    // These captions are joined to the program folder as single path parts, so a slash in one
    // would reach into a subfolder.
    for (const int number : {10, 11, 95}) {
        EXPECT_FALSE(caption(number).empty()) << number;
        EXPECT_EQ(caption(number).find('/'), std::string::npos) << number;
    }
    // Texts that follow a subject's name start with a blank.
    EXPECT_EQ(caption(5).front(), ' ');
    EXPECT_EQ(caption(6).front(), ' ');
}

TEST_F(ShippedContent, TipsHaveAValueInEveryCellOfEveryEdition) {
    for (const Edition& edition : editions()) {
        // The edition's program code names a column of tblTips. A cell counts as empty when it is
        // NULL or holds only blanks after trim.
        EXPECT_EQ(count(templatePath(), "tblTips WHERE " + edition.programCode +
                                            " IS NULL OR trim(" + edition.programCode + ") = ''"),
                  0)
            << edition.programCode;
    }
    EXPECT_GE(count(templatePath(), "tblTips"), 15);
}

// For each level, column bL<level> flags the messages and menu entries that belong to it. Each
// level needs at least one of each, and every menu entry of the level needs non-null text (field
// 0) and a non-empty link (field 1).
TEST_F(ShippedContent, EveryLevelHasMessagesAndMenuEntriesWithLinks) {
    Connection connection(data::makeConnectionString(templatePath(), data::kTemplatePassword));
    for (int level = 1; level <= kLevelCount; ++level) {
        const std::string column = "bL" + std::to_string(level);
        Recordset messages(connection, "Select " + m_edition->learnerLanguage +
                                           ", link from tblSystemMessages Where " + column +
                                           " = True");
        EXPECT_GT(messages.recordCount(), 0) << column;
        Recordset menu(connection, "Select " + m_edition->learnerLanguage +
                                       ", link from tblMenu Where " + column + " = True");
        EXPECT_GT(menu.recordCount(), 0) << column;
        for (; !menu.eof(); menu.moveNext()) {
            EXPECT_FALSE(menu.field(0).isNull());
            EXPECT_FALSE(menu.field(1).text().empty()) << menu.field(0).text();
        }
    }
}

TEST_F(ShippedContent, InstalledSubjectsAreCompleteAndSpoken) {
    // Installed subjects carry the edition's language code as their extension.
    const std::vector<fs::path> subjects = filesIn(subjectsFolder(), "." + m_edition->languageCode);
    EXPECT_GE(subjects.size(), 20u);
    for (const fs::path& subject : subjects) {
        const std::string file = subject.string();
        SCOPED_TRACE(file);
        const std::set<std::string> names = tablesAndViews(file);
        EXPECT_TRUE(names.count("tblProperties"));
        EXPECT_TRUE(names.count("tblPhrases"));

        // tblProperties must hold exactly one row, and its program code must be the edition's.
        const auto code = sqliteRows(file, "SELECT tProgramCode FROM tblProperties");
        ASSERT_EQ(code.size(), 1u);
        EXPECT_EQ(code.front().front(), m_edition->programCode);

        // Numbers 1..n without gaps, and each sound a whole WAVE file: "RIFF", a size that is
        // the length minus 8 (little-endian), "WAVE".
        const auto phrases = sqliteRows(
            file,
            "SELECT pkPhraseNo, length(bsound), hex(substr(bsound, 1, 4)), hex(substr(bsound, 9, "
            "4)), hex(substr(bsound, 5, 4)), tPhrase, tTranslation FROM tblPhrases ORDER BY rowid");
        EXPECT_GE(phrases.size(), 20u);
        EXPECT_LE(phrases.size(), 30u);
        // pkPhraseNo in rowid order must run 1, 2, 3 and onward, so the first mismatch shows where
        // a gap or a duplicate is.
        long long expected = 1;
        for (const auto& row : phrases) {
            ASSERT_EQ(row.size(), 7u);
            EXPECT_EQ(std::stoll(row[0]), expected++);
            EXPECT_EQ(row[2], "52494646");  // RIFF
            EXPECT_EQ(row[3], "57415645");  // WAVE
            const std::string& sizeHex = row[4];
            ASSERT_EQ(sizeHex.size(), 8u);
            unsigned long long riffSize = 0;
            // The size bytes are little-endian, so the loop reads hex pairs from the last byte to
            // the first. For example, "24080000" gives 0x0824 = 2084, and the blob must then be
            // 2092 bytes long.
            for (int byte = 3; byte >= 0; --byte) {
                riffSize = riffSize * 256 + std::stoull(sizeHex.substr(byte * 2, 2), nullptr, 16);
            }
            EXPECT_EQ(riffSize + 8, std::stoull(row[1])) << row[5];
            EXPECT_FALSE(row[5].empty());
            EXPECT_FALSE(row[6].empty());
        }

        // The layer opens it with the subject password and reads the same sound bytes.
        Connection connection(data::Subject_Connection_String(file));
        // Only phrase 1 is read through the layer. isCompleteWave judges the bytes of its bsound
        // field.
        Recordset first(connection, "SELECT * FROM tblPhrases where pkPhraseNo =1");
        EXPECT_TRUE(isCompleteWave(first.field("bsound").bytes()));
    }
}

TEST_F(ShippedContent, VirtualSubjectsReferToShippedPhrasesWithTheirTexts) {
    // Virtual subjects use ".v" followed by the language code as their extension.
    const std::vector<fs::path> files = filesIn(virtualFolder(), ".v" + m_edition->languageCode);
    EXPECT_FALSE(files.empty());
    for (const fs::path& path : files) {
        const std::string file = path.string();
        SCOPED_TRACE(file);
        EXPECT_GE(count(file, "tblParents"), 1);
        const auto phrases = sqliteRows(
            file,
            "SELECT tfilename, nPhraseNo, tPhrase, tTranslation, tTranslation2, fkParent "
            "FROM tblPhrases");
        // Each virtual phrase names a shipped subject file and a phrase number in it. Its parent
        // must appear exactly once in tblParents, and its three texts must equal those of the
        // source phrase.
        for (const auto& row : phrases) {
            ASSERT_EQ(row.size(), 6u);
            EXPECT_EQ(count(file, "tblParents WHERE nParent = " + row[5]), 1);
            // tfilename is resolved in the installed subjects folder, not in the virtual one.
            const std::string source = (subjectsFolder() / row[0]).string();
            ASSERT_TRUE(fs::exists(source)) << row[0];
            const auto original =
                sqliteRows(source,
                           "SELECT tPhrase, tTranslation, tTranslation2 FROM tblPhrases WHERE "
                           "pkPhraseNo = " +
                               row[1]);
            ASSERT_EQ(original.size(), 1u) << row[0] << " " << row[1];
            // The whole row is compared as a vector, in the order tPhrase, tTranslation,
            // tTranslation2.
            EXPECT_EQ(original.front(), (std::vector<std::string>{row[2], row[3], row[4]}));
        }
        Connection connection(data::Subject_Connection_String(file));
        Recordset parents(connection, "SELECT * FROM tblParents");
        EXPECT_EQ(parents.recordCount(), count(file, "tblParents"));
    }
}

// The template must open only with the template password. custom.tpl and every installed subject
// must open only with the subject password. Each file is also tried with the other password as the
// wrong one.
TEST_F(ShippedContent, PasswordsGateEachKind) {
    struct Case {
        std::string file;
        const char* right;
        const char* wrong;
    };
    std::vector<Case> cases = {
        {templatePath(), data::kTemplatePassword, data::kSubjectPassword},
        {(program() / "custom.tpl").string(), data::kSubjectPassword, data::kTemplatePassword},
    };
    for (const fs::path& subject : filesIn(subjectsFolder(), "." + m_edition->languageCode)) {
        cases.push_back({subject.string(), data::kSubjectPassword, data::kTemplatePassword});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Constructing the temporary Connection performs the open, and its destructor closes it
        // straight away.
        EXPECT_NO_THROW(Connection(data::makeConnectionString(c.file, c.right)));
        EXPECT_THROW(Connection(data::makeConnectionString(c.file, c.wrong)), data::DbError);
    }
}

// custom.tpl must have both tables with no rows in them.
TEST_F(ShippedContent, EmptyVirtualTemplateOfflinePageAndActivitiesFolder) {
    const std::string custom = (program() / "custom.tpl").string();
    const std::set<std::string> names = tablesAndViews(custom);
    EXPECT_TRUE(names.count("tblParents"));
    EXPECT_TRUE(names.count("tblPhrases"));
    EXPECT_EQ(count(custom, "tblParents"), 0);
    EXPECT_EQ(count(custom, "tblPhrases"), 0);

    // The page named by caption 95 is only searched for substrings, so the word must appear in
    // lowercase.
    const std::string page = testing::readText(program() / caption(95));
    EXPECT_NE(page.find("offline"), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(program() / "Activities"));
}

}  // namespace
}  // namespace lrv::content
