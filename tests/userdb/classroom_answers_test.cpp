// Answers per phrase in classroom mode: forwarded with the scores exactly once (also across a
// stopped server and a forwarding process killed between sending and marking), read back one
// student at a time with that student's password (or the administrator's), carried by a rename
// and kept by clearing, and the review set of a student read from the server, or from the
// machine's own rows while the server cannot be reached.

#include <gtest/gtest.h>

#include "classroom_fixture.h"
#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "tracking/review_store.h"
#include "userdb/classroom.h"
#include "userdb/forwarding.h"
#include "userdb/user_database.h"

namespace lrv {
namespace {

using test::PgServer;
using userdb::ServerError;

class ClassroomAnswersTest : public test::ClassroomTest {
protected:
    void SetUp() override {
        ClassroomTest::SetUp();
        seedUsers({{"Ada", "Admin", "key", 1}});
        auto c = client();
        c->addProfile("Ada", "Admin", "ADA ADMIN", "KEY", 1);
        ben = c->addProfile("Ben", "Brown", "BEN BROWN", "BENPW", 2);
        c->addProfile("Cleo", "Open", "CLEO OPEN", "", 3);
    }
    void TearDown() override {
        userdb::resetCurrent();
        review::setAnswerSource({});
        ClassroomTest::TearDown();
    }
    // Answers of phrases 1..count of `file`, all wrong, on 2026-12-10.
    void addLocalAnswers(int count, const std::string& file = "food.sub",
                         const std::string& name = "Ben Brown") {
        std::vector<data::AnswerRow> rows;
        for (int i = 1; i <= count; ++i) {
            rows.push_back(
                {name, file, i, false, "2026-12-10", "09:00:0" + std::to_string(i % 10)});
        }
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::addAnswers(cn, rows);
        cn.close();
    }
    long long serverAnswers(const QString& condition = QStringLiteral("true")) const {
        return std::stoll(server().sql(
            QStringLiteral("SELECT count(*) FROM lorvanta.answers WHERE ") + condition, database));
    }
    long long marked(const char* table) const {
        return localNumber(std::string("SELECT count(*) FROM tblForwarded WHERE tTable = '") +
                           table + "'");
    }
    // "file:phrase" of each due phrase.
    static std::vector<std::string> dueOf(const review::ReviewList& list) {
        std::vector<std::string> keys;
        for (const review::DuePhrase& d : list.due) {
            keys.push_back(d.subjectFile + ":" + std::to_string(d.phrase));
        }
        return keys;
    }

    long long ben = 0;
    static constexpr review::LocalSeconds kNow = 1797076800;  // 2026-12-12 12:00
};

TEST_F(ClassroomAnswersTest, AnswersTravelWithTheScoresOnceAndStayInTheFile) {
    addLocalScore(QStringLiteral("Ben Brown"), QStringLiteral("Cards"), QStringLiteral("Food"),
                  QStringLiteral("1/3"));
    addLocalAnswers(3);
    addLocalAnswers(1, "home.sub", "Nobody Known");
    auto c = client();
    userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c);
    EXPECT_FALSE(r.failed) << r.error.toStdString();
    EXPECT_EQ(r.sent, 4);
    EXPECT_EQ(r.unknown, 1);
    EXPECT_EQ(marked("tblAnswers"), 3);
    EXPECT_EQ(serverAnswers(), 3);
    EXPECT_EQ(server().sql(QStringLiteral("SELECT t_name || '|' || subject_file || '|' || phrase "
                                          "|| '|' || right_answer || '|' || n_date || '|' || "
                                          "n_time FROM lorvanta.answers ORDER BY id DESC LIMIT 1"),
                           database),
              "Ben Brown|food.sub|3|false|2026-12-10|09:00:03");
    r = userdb::forwardScores(usersPath(), *c);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.alreadyThere, 0);
    EXPECT_EQ(serverAnswers(), 3);
    // The machine's role reads no answer directly.
    EXPECT_NE(
        PgServer::tryAs(machineConnection(), QStringLiteral("SELECT * FROM lorvanta.answers")), "");
}

TEST_F(ClassroomAnswersTest, AServerStoppedAmongTheAnswersLosesNothingAndDoublesNothing) {
    addLocalScore(QStringLiteral("Ben Brown"), QStringLiteral("Cards"), QStringLiteral("Food"),
                  QStringLiteral("1/3"));
    addLocalAnswers(6);
    auto c = client();
    int sends = 0;
    userdb::ForwardResult r = userdb::forwardScores(
        usersPath(), *c,
        [&] {
            if (++sends == 2) {  // the score, then the first two answers (batches of 2)
                server().stopImmediately();
            }
        },
        2);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(marked("tblAnswers"), 2);
    server().start();
    r = userdb::forwardScores(usersPath(), *c, {}, 2);
    EXPECT_FALSE(r.failed) << r.error.toStdString();
    EXPECT_EQ(r.sent, 4);
    EXPECT_EQ(serverAnswers(), 6);
    EXPECT_EQ(std::stoll(server().sql(
                  QStringLiteral("SELECT count(DISTINCT phrase) FROM lorvanta.answers"), database)),
              6);
    EXPECT_EQ(serverScores(), 1);
}

TEST_F(ClassroomAnswersTest, AProcessKilledBetweenSendingAnAnswerAndMarkingItSendsNoDuplicate) {
    addLocalScore(QStringLiteral("Ben Brown"), QStringLiteral("Cards"), QStringLiteral("Food"),
                  QStringLiteral("1/5"));
    addLocalAnswers(5);
    // Killed once the score and four answers were sent, before any was marked.
    ASSERT_NO_FATAL_FAILURE(forwardKilledAfter(3, 2));
    EXPECT_EQ(serverAnswers(), 4);
    EXPECT_EQ(marked("tblAnswers"), 0);

    auto c = client();
    const userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c);
    EXPECT_EQ(r.alreadyThere, 5);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(serverAnswers(), 5);
    EXPECT_EQ(std::stoll(server().sql(
                  QStringLiteral("SELECT count(DISTINCT phrase) FROM lorvanta.answers"), database)),
              5);
    EXPECT_EQ(marked("tblAnswers"), 5);
    EXPECT_EQ(serverScores(), 1);
}

TEST_F(ClassroomAnswersTest, OneStudentsAnswersNeedThatStudentsPasswordOrTheAdministrators) {
    auto c = client();
    c->addAnswer({"k1", "BEN BROWN", "Ben Brown", "food.sub", 4, true, "2026-12-10", "09:00:00"});
    c->addAnswer({"k2", "CLEO OPEN", "Cleo Open", "home.sub", 5, false, "2026-12-10", "09:00:00"});
    struct Case {
        const char* nameKey;
        const char* password;
        bool allowed;
    };
    const Case cases[] = {
        {"BEN BROWN", "BENPW", true},   // the student's own
        {"BEN BROWN", "KEY", true},     // the administrator's
        {"BEN BROWN", "", false},       // another student's (Cleo has none)
        {"BEN BROWN", "benpw", false},  // passwords arrive folded; this is not Ben's
        {"CLEO OPEN", "", true},        // a profile without a password
        {"NOBODY", "", false},          // no such student
        {"NOBODY", "KEY", true},        // the administrator sees nothing there
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.nameKey) + " / " + t.password);
        try {
            const auto lines = c->studentAnswers(t.nameKey, t.password);
            EXPECT_TRUE(t.allowed);
            for (const auto& line : lines) {
                EXPECT_EQ(line.subjectFile,
                          std::string(t.nameKey) == "BEN BROWN" ? "food.sub" : "home.sub");
            }
            EXPECT_EQ(lines.size(), std::string(t.nameKey) == "NOBODY" ? 0u : 1u);
        } catch (const ServerError& e) {
            EXPECT_FALSE(t.allowed) << e.what();
            EXPECT_EQ(e.kind(), ServerError::Kind::NotAllowed) << e.what();
        }
    }
    const auto own = c->studentAnswers("BEN BROWN", "BENPW");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].phrase, 4);
    EXPECT_TRUE(own[0].right);
    EXPECT_EQ(own[0].date + " " + own[0].time, "2026-12-10 09:00:00");
}

TEST_F(ClassroomAnswersTest, ARenameCarriesTheAnswersAndClearingKeepsThemInTheCopy) {
    addLocalAnswers(2);
    auto c = client();
    userdb::forwardScores(usersPath(), *c);
    ASSERT_TRUE(c->updateProfile(ben, "BENPW", "Benjamin", "Brown", "BENJAMIN BROWN", "BENPW", 2));
    EXPECT_EQ(serverAnswers(QStringLiteral("t_name = 'Benjamin Brown'")), 2);
    EXPECT_EQ(c->studentAnswers("BENJAMIN BROWN", "BENPW").size(), 2u);

    const std::string copy = c->clearAll("KEY");
    EXPECT_EQ(serverAnswers(), 0);
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) FROM lorvanta.%1_answers")
                               .arg(QString::fromStdString(copy)),
                           database),
              "2");
}

TEST_F(ClassroomAnswersTest, TheReviewSetComesFromTheServerAndFromTheFileWhileItIsGone) {
    // This machine knows one answer of Ben; the server has those of his other machine.
    addLocalAnswers(1, "local.sub");
    auto c = client();
    c->addAnswer({"a", "BEN BROWN", "Ben Brown", "food.sub", 7, false, "2026-12-09", "10:00:00"});
    c->addAnswer({"b", "BEN BROWN", "Ben Brown", "food.sub", 3, false, "2026-12-11", "10:00:00"});
    // Right once: box 2, due a day later, 2026-12-12 23:00 (after kNow).
    c->addAnswer({"c", "BEN BROWN", "Ben Brown", "home.sub", 2, true, "2026-12-11", "23:00:00"});
    c->addAnswer({"d", "CLEO OPEN", "Cleo Open", "home.sub", 9, false, "2026-12-09", "10:00:00"});

    userdb::resetCurrent();
    userdb::current();
    userdb::setSessionPassword(QStringLiteral("benpw"));
    const std::string users = usersPath().toStdString();
    review::ReviewList list = review::duePhrases(users, "Ben Brown", kNow, 10);
    EXPECT_EQ(dueOf(list), (std::vector<std::string>{"food.sub:7", "food.sub:3"}));
    ASSERT_TRUE(list.nextDue.has_value());
    EXPECT_EQ(*list.nextDue, review::localSeconds(2026, 12, 12, 23 * 3600));

    // A password that is not Ben's reads this machine's own rows instead.
    userdb::setSessionPassword(QString());
    EXPECT_EQ(dueOf(review::duePhrases(users, "Ben Brown", kNow, 10)),
              std::vector<std::string>{"local.sub:1"});

    userdb::setSessionPassword(QStringLiteral("benpw"));
    server().stopImmediately();
    list = review::duePhrases(users, "Ben Brown", kNow, 10);
    server().start();
    EXPECT_EQ(dueOf(list), std::vector<std::string>{"local.sub:1"});

    // Without classroom mode the file is all there is.
    userdb::useLocalDatabase();
    EXPECT_EQ(dueOf(review::duePhrases(users, "Ben Brown", kNow, 10)),
              std::vector<std::string>{"local.sub:1"});
}

}  // namespace
}  // namespace lrv
