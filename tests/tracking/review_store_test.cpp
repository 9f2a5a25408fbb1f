// Reading the phrases due for review from the answers of the user database: the order, the
// limit, phrases refused by the caller, the next due moment, old and odd files, and the index
// that serves the reading.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "data/row_reader.h"
#include "tracking/review_store.h"
#include "tracking_fixture.h"

namespace lrv::test {
namespace {

using review::kDay;
using review::LocalSeconds;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class ReviewStoreTest : public TrackingTest {
protected:
    void SetUp() override {
        TrackingTest::SetUp();
        seed({{"Ann", "Admin", "", 5}, {"Bob", "Brown", "", 12}}, {});
    }

    void answer(const std::string& name, const std::string& file, long long phrase, bool right,
                const std::string& date, const std::string& time) {
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::addAnswers(cn, {{name, file, phrase, right, date, time}});
    }

    review::ReviewList due(const std::string& name, LocalSeconds now, int limit = 10,
                           const review::PhraseCheck& usable = {}) {
        return review::duePhrases(usersPath().toStdString(), name, now, limit, usable);
    }

    static std::vector<std::string> keys(const review::ReviewList& list) {
        std::vector<std::string> out;
        for (const review::DuePhrase& p : list.due) {
            out.push_back(p.subjectFile + "#" + std::to_string(p.phrase));
        }
        return out;
    }

    static LocalSeconds at(int day, int hour) {
        return review::localSeconds(2026, 3, unsigned(day), hour * 3600);
    }
};

TEST_F(ReviewStoreTest, TheMostOverdueComeFirstAndOnlyTheStudentsOwn) {
    answer("Bob Brown", "food.ger", 4, false, "2026-03-05", "10:00:00");  // due 5th 10:00
    answer("Bob Brown", "food.ger", 2, true, "2026-03-01", "09:00:00");   // due 2nd 09:00
    answer("Bob Brown", "home.ger", 7, false, "2026-03-03", "08:00:00");  // due 3rd 08:00
    answer("Bob Brown", "home.ger", 1, true, "2026-03-05", "12:00:00");   // due 6th 12:00
    answer("Ann Admin", "food.ger", 9, false, "2026-03-01", "07:00:00");
    answer("Bob Brown", "food.ger", 2, true, "2026-03-02", "09:00:00");  // box 3: due 4th 09:00
    // Two phrases due at the same moment: by file, then by number.
    answer("Bob Brown", "zoo.ger", 3, false, "2026-03-03", "08:00:00");
    answer("Bob Brown", "home.ger", 2, false, "2026-03-03", "08:00:00");

    const review::ReviewList list = due("Bob Brown", at(5, 11));
    EXPECT_THAT(keys(list),
                ElementsAre("home.ger#2", "home.ger#7", "zoo.ger#3", "food.ger#2", "food.ger#4"));
    EXPECT_TRUE(list.answered);
    ASSERT_TRUE(list.nextDue.has_value());
    EXPECT_EQ(*list.nextDue, at(6, 12));
    ASSERT_EQ(list.due.size(), 5u);
    EXPECT_EQ(list.due[3].box, 3);
    EXPECT_EQ(list.due[3].due, at(4, 9));

    EXPECT_THAT(keys(due("Bob Brown", at(5, 11), 2)), ElementsAre("home.ger#2", "home.ger#7"));
    EXPECT_THAT(keys(due("Ann Admin", at(5, 11))), ElementsAre("food.ger#9"));
    EXPECT_THAT(keys(due("bob brown", at(5, 11))), ElementsAre()) << "names are exact";
}

TEST_F(ReviewStoreTest, PhrasesRefusedByTheCallerMakeRoomForTheNext) {
    for (int phrase = 1; phrase <= 12; ++phrase) {
        answer("Bob Brown", "food.ger", phrase, false, "2026-03-01",
               (phrase < 10 ? "0" : "") + std::to_string(phrase) + ":00:00");
    }
    answer("Bob Brown", "food.ger", 22, true, "2026-03-05", "08:00:00");  // due the 6th
    answer("Bob Brown", "gone.ger", 21, true, "2026-03-04", "08:00:00");  // would be the 5th
    std::vector<long long> asked;
    const review::ReviewList list =
        due("Bob Brown", at(5, 0), 10, [&asked](const review::DuePhrase& p) {
            asked.push_back(p.phrase);
            return p.phrase % 4 != 0 && p.subjectFile != "gone.ger";
        });
    EXPECT_THAT(keys(list),
                ElementsAre("food.ger#1", "food.ger#2", "food.ger#3", "food.ger#5", "food.ger#6",
                            "food.ger#7", "food.ger#9", "food.ger#10", "food.ger#11"));
    // The next due phrase is the first usable one after now.
    ASSERT_TRUE(list.nextDue.has_value());
    EXPECT_EQ(*list.nextDue, at(6, 8));
    EXPECT_THAT(asked, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21, 22));
    EXPECT_EQ(list.dueCount, 9);

    // Those past the limit are counted too, and only when usable.
    const review::ReviewList three =
        due("Bob Brown", at(5, 0), 3, [](const review::DuePhrase& p) { return p.phrase != 2; });
    EXPECT_THAT(keys(three), ElementsAre("food.ger#1", "food.ger#3", "food.ger#4"));
    EXPECT_EQ(three.dueCount, 11);
}

TEST_F(ReviewStoreTest, NothingDueSaysWhenOrThatNothingWasAnswered) {
    const review::ReviewList none = due("Bob Brown", at(5, 11));
    EXPECT_TRUE(none.due.empty());
    EXPECT_FALSE(none.answered);
    EXPECT_FALSE(none.nextDue.has_value());

    answer("Bob Brown", "food.ger", 2, true, "2026-03-05", "09:00:00");
    answer("Bob Brown", "food.ger", 2, true, "2026-03-05", "09:30:00");  // due the 7th
    answer("Bob Brown", "food.ger", 1, true, "2026-03-05", "10:00:00");  // due the 6th
    const review::ReviewList later = due("Bob Brown", at(5, 11));
    EXPECT_TRUE(later.due.empty());
    EXPECT_TRUE(later.answered);
    ASSERT_TRUE(later.nextDue.has_value());
    EXPECT_EQ(*later.nextDue, at(6, 10));
}

TEST_F(ReviewStoreTest, AnswersWithDatesThatCannotBeReadAreLeftOut) {
    answer("Bob Brown", "food.ger", 1, false, "05.03.2026", "10:00");
    answer("Bob Brown", "food.ger", 2, false, "2026-03-05", "10:00:00");
    answer("Bob Brown", "food.ger", 2, true, "", "");  // does not move phrase 2 up
    answer("Bob Brown", "food.ger", 3, true, "2026-03-01", "10:00:00");
    answer("Bob Brown", "food.ger", 3, false, "2026-13-01", "10:00:00");
    EXPECT_THAT(keys(due("Bob Brown", at(5, 11))), ElementsAre("food.ger#3", "food.ger#2"));
}

TEST_F(ReviewStoreTest, RowsWhosePhraseOrAnswerCannotBeReadAreLeftOut) {
    // Phrase 3 is due (a wrong answer); phrase 5 is due as well.
    answer("Bob Brown", "food.ger", 3, false, "2026-03-01", "10:00:00");
    answer("Bob Brown", "food.ger", 5, false, "2026-03-02", "10:00:00");
    // Rows another program may have written. Read as right answers of phrase 3, or of phrase 5,
    // given on the 5th, any of them would take that phrase off the list until the 6th.
    const struct {
        const char* what;
        const char* phrase;
        const char* right;
    } odd[] = {
        {"a fraction is no phrase number", "2.5", "1"},
        {"a number too large", "1e308", "1"},
        {"words", "'abc'", "1"},
        {"no phrase", "NULL", "1"},
        {"3 as a fraction of a larger one", "3.0000001", "1"},
        {"an answer in words", "5", "'true'"},
        {"an answer as a fraction", "5", "0.5"},
        {"no answer", "5", "NULL"},
        {"an answer too large", "5", "1e308"},
    };
    for (const auto& row : odd) {
        SCOPED_TRACE(row.what);
        execute(std::string("INSERT INTO tblAnswers (tName, tSubjectFile, nPhrase, bRight, nDate, "
                            "nTime) VALUES ('Bob Brown', 'food.ger', ") +
                row.phrase + ", " + row.right + ", '2026-03-05', '10:00:00')");
        const review::ReviewList list = due("Bob Brown", at(5, 11));
        EXPECT_THAT(keys(list), ElementsAre("food.ger#3", "food.ger#5"));
        EXPECT_EQ(list.dueCount, 2);
    }
    // A phrase number written as text that holds a whole number still names its phrase.
    execute(
        "INSERT INTO tblAnswers (tName, tSubjectFile, nPhrase, bRight, nDate, nTime) "
        "VALUES ('Bob Brown', 'food.ger', '3', 1, '2026-03-05', '10:00:00')");
    EXPECT_THAT(keys(due("Bob Brown", at(5, 11))), ElementsAre("food.ger#5"));
}

TEST_F(ReviewStoreTest, AnOlderUserDatabaseGetsTheTableWhenFirstAsked) {
    execute("DROP TABLE tblAnswers");
    EXPECT_FALSE(due("Bob Brown", at(5, 11)).answered);
    data::Connection cn(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    data::Recordset rs(cn, "SELECT count(*) FROM sqlite_master WHERE name = 'idxAnswersDue'");
    EXPECT_EQ(rs.field(0).number(), 1);
}

TEST_F(ReviewStoreTest, AnIndexServesTheReadingWithoutSortingOrTheTable) {
    data::Connection cn(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    data::RowReader plan(cn, std::string("EXPLAIN QUERY PLAN ") + review::kStudentAnswersSql,
                         {std::string("Bob Brown")});
    std::string detail;
    while (plan.next()) {
        detail += std::string(plan.text(plan.position("detail"))) + "\n";
    }
    EXPECT_THAT(detail, HasSubstr("USING COVERING INDEX idxAnswersDue (tName=?)"));
    EXPECT_THAT(detail, Not(HasSubstr("TEMP B-TREE")));
}

}  // namespace
}  // namespace lrv::test
