// The shipped content of every edition, built without voices into folders of the test's own:
// each edition gets a full course from the shared phrase tables, in its learner's language, and
// the subject check of each edition accepts its own subjects and refuses every other edition's.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "content_test_support.h"
#include "data/subject_check.h"
#include "lrv-content/content_sources.h"
#include "lrv-content/program_folder.h"

namespace lrv::content {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFewestSubjects = 20;
constexpr std::size_t kFewestPhrases = 20;
constexpr std::size_t kMostPhrases = 30;

// The eight editions built without voices into a temporary folder.
class BuiltEditions {
public:
    BuiltEditions() {
        for (const Edition& edition : editions()) {
            BuildOptions options;
            options.programCode = edition.programCode;
            options.contentDir = LRV_SOURCE_CONTENT_DIR;
            options.outputDir = (m_root.path() / edition.programCode).string();
            options.speech = false;
            m_built[edition.programCode] = buildProgramFolder(options);
        }
    }

    const BuildSummary& summary(const Edition& edition) const {
        return m_built.at(edition.programCode);
    }

    fs::path subjectsFolder(const Edition& edition) const {
        return m_root.path() / edition.programCode / summary(edition).subjectsFolder;
    }

    std::vector<std::string> subjectFiles(const Edition& edition) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(subjectsFolder(edition))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    testing::TempFolder m_root;
    std::map<std::string, BuildSummary> m_built;
};

// The three checks share one build of the eight editions (a test process each would build
// them again).
void checkFullCourses(const BuiltEditions& built) {
    for (const Edition& edition : editions()) {
        SCOPED_TRACE(edition.programCode);
        const std::vector<std::string> files = built.subjectFiles(edition);
        EXPECT_GE(files.size(), kFewestSubjects);
        EXPECT_EQ(static_cast<std::size_t>(built.summary(edition).subjectCount), files.size());
        for (const std::string& file : files) {
            EXPECT_EQ(fs::path(file).extension().string(), "." + edition.languageCode) << file;
            const auto count = testing::sqliteRows((built.subjectsFolder(edition) / file).string(),
                                                   "SELECT count(*) FROM tblPhrases");
            ASSERT_EQ(count.size(), 1u) << file;
            const std::size_t phrases = std::stoul(count.front().front());
            EXPECT_GE(phrases, kFewestPhrases) << file;
            EXPECT_LE(phrases, kMostPhrases) << file;
        }
    }
}

void checkSubjectChecks(const BuiltEditions& built) {
    for (const Edition& edition : editions()) {
        const std::string folder = built.subjectsFolder(edition).string() + "/";
        for (const std::string& file : built.subjectFiles(edition)) {
            SCOPED_TRACE(edition.programCode + " " + file);
            for (const Edition& other : editions()) {
                const std::string verdict = data::Check_Subject(folder, file, other.programCode);
                if (other.programCode == edition.programCode) {
                    EXPECT_EQ(verdict, data::kSubjectValid);
                } else {
                    EXPECT_EQ(verdict,
                              std::string(data::kWrongLanguage) + "*" + edition.programCode)
                        << other.programCode;
                }
            }
        }
    }
}

// Every phrase of an edition with its translations (a phrase may be in more than one subject).
std::map<std::string, std::set<std::string>> translationsByPhrase(const fs::path& folder) {
    std::map<std::string, std::set<std::string>> result;
    for (const auto& entry : fs::directory_iterator(folder)) {
        for (const auto& row : testing::sqliteRows(
                 entry.path().string(), "SELECT tPhrase, tTranslation FROM tblPhrases")) {
            result[row.at(0)].insert(row.at(1));
        }
    }
    return result;
}

// Editions that teach the same language share the phrases and differ in titles and
// translations: each has its learner's language, never the other one.
void checkSameLanguages(const BuiltEditions& built) {
    std::map<std::string, std::vector<const Edition*>> byLanguage;
    for (const Edition& edition : editions()) {
        byLanguage[edition.targetLanguage].push_back(&edition);
    }
    for (const auto& [language, pair] : byLanguage) {
        if (pair.size() != 2) {
            continue;  // English is taught to Spanish speakers only
        }
        SCOPED_TRACE(language);
        ASSERT_EQ(pair[0]->learnerLanguage, "English");
        const auto english = translationsByPhrase(built.subjectsFolder(*pair[0]));
        const auto spanish = translationsByPhrase(built.subjectsFolder(*pair[1]));
        ASSERT_EQ(english.size(), spanish.size());
        std::size_t sameTranslations = 0;
        for (const auto& [phrase, translations] : english) {
            const auto other = spanish.find(phrase);
            ASSERT_NE(other, spanish.end()) << phrase;
            sameTranslations += other->second == translations ? 1 : 0;
        }
        // A few translations may well be the same word ("taxi", "hotel"); most are not.
        EXPECT_LT(sameTranslations * 5, english.size())
            << sameTranslations << " of " << english.size();
        // The titles are the learner's: no subject file name is the same in both.
        std::vector<std::string> englishStems;
        std::vector<std::string> spanishStems;
        for (const std::string& file : built.subjectFiles(*pair[0])) {
            englishStems.push_back(fs::path(file).stem().string());
        }
        for (const std::string& file : built.subjectFiles(*pair[1])) {
            spanishStems.push_back(fs::path(file).stem().string());
        }
        std::vector<std::string> common;
        std::set_intersection(englishStems.begin(), englishStems.end(), spanishStems.begin(),
                              spanishStems.end(), std::back_inserter(common));
        EXPECT_LE(common.size(), 1u) << (common.empty() ? "" : common.front());
    }
}

TEST(EveryEdition, BuildsAFullCourseThatOnlyItsOwnEditionAccepts) {
    const BuiltEditions built;
    checkFullCourses(built);
    checkSubjectChecks(built);
    checkSameLanguages(built);
}

}  // namespace
}  // namespace lrv::content
