// Answers per phrase in classroom mode: forwarded with the scores exactly once (also across a
// stopped server and a forwarding process killed between sending and marking), read back one
// student at a time with that student's session token, carried by a rename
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
        ada = c->addProfile("Ada", "Admin", "KEY", 1);
        ben = c->addProfile("Ben", "Brown", "BENPW", 2);
        cleo = c->addProfile("Cleo", "Open", "", 3);
        makeAdministrator(QStringLiteral("Ada Admin"));
        tokens["BEN BROWN"] = logIn(ben, "BENPW");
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

    long long ada = 0;
    long long ben = 0;
    long long cleo = 0;
    static constexpr review::LocalSeconds kNow = 1797076800;  // 2026-12-12 12:00
};

TEST_F(ClassroomAnswersTest, AnswersTravelWithTheScoresOnceAndStayInTheFile) {
    addLocalScore(QStringLiteral("Ben Brown"), QStringLiteral("Cards"), QStringLiteral("Food"),
                  QStringLiteral("1/3"));
    addLocalAnswers(3);
    addLocalAnswers(1, "home.sub", "Nobody Known");
    auto c = client();
    userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c, tokens);
    EXPECT_FALSE(r.failed) << r.error.toStdString();
    EXPECT_EQ(r.sent, 4);
    EXPECT_EQ(r.waiting, 1);
    EXPECT_EQ(marked("tblAnswers"), 3);
    EXPECT_EQ(serverAnswers(), 3);
    EXPECT_EQ(server().sql(QStringLiteral("SELECT t_name || '|' || subject_file || '|' || phrase "
                                          "|| '|' || right_answer || '|' || n_date || '|' || "
                                          "n_time FROM lorvanta.answers ORDER BY id DESC LIMIT 1"),
                           database),
              "Ben Brown|food.sub|3|false|2026-12-10|09:00:03");
    r = userdb::forwardScores(usersPath(), *c, tokens);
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
        usersPath(), *c, tokens,
        [&] {
            if (++sends == 2) {  // the score, then the first two answers (batches of 2)
                server().stopImmediately();
            }
        },
        2);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(marked("tblAnswers"), 2);
    server().start();
    r = userdb::forwardScores(usersPath(), *c, tokens, {}, 2);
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
    const userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c, tokens);
    EXPECT_EQ(r.alreadyThere, 5);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(serverAnswers(), 5);
    EXPECT_EQ(std::stoll(server().sql(
                  QStringLiteral("SELECT count(DISTINCT phrase) FROM lorvanta.answers"), database)),
              5);
    EXPECT_EQ(marked("tblAnswers"), 5);
    EXPECT_EQ(serverScores(), 1);
}

// Whose answers a read gives is the server's to say: the token's student's, and none without a
// session (an empty token, one made up, one of a profile cleared away).
TEST_F(ClassroomAnswersTest, OneStudentsAnswersNeedThatStudentsSession) {
    auto c = client();
    const std::string benToken = tokens["BEN BROWN"];
    const std::string cleoToken = logIn(cleo, "");
    c->addAnswer({"k1", benToken, "food.sub", 4, true, "2026-12-10", "09:00:00"});
    c->addAnswer({"k2", cleoToken, "home.sub", 5, false, "2026-12-10", "09:00:00"});
    struct Case {
        std::string token;
        const char* file;  // nullptr: not allowed
    };
    const Case cases[] = {
        {benToken, "food.sub"},
        {cleoToken, "home.sub"},
        {"", nullptr},
        {std::string(64, 'a'), nullptr},
        {benToken.substr(0, 63) + (benToken.back() == '0' ? "1" : "0"), nullptr},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.token);
        try {
            const auto lines = c->studentAnswers(t.token);
            ASSERT_NE(t.file, nullptr);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].subjectFile, t.file);
        } catch (const ServerError& e) {
            EXPECT_EQ(t.file, nullptr) << e.what();
            EXPECT_EQ(e.kind(), ServerError::Kind::NotAllowed) << e.what();
        }
    }
    const auto own = c->studentAnswers(benToken);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].phrase, 4);
    EXPECT_TRUE(own[0].right);
    EXPECT_EQ(own[0].date + " " + own[0].time, "2026-12-10 09:00:00");
}

TEST_F(ClassroomAnswersTest, ARenameCarriesTheAnswersAndClearingKeepsThemInTheCopy) {
    addLocalAnswers(2);
    auto c = client();
    userdb::forwardScores(usersPath(), *c, tokens);
    ASSERT_TRUE(c->updateProfile(ben, "BENPW", "Benjamin", "Brown", "BENPW", 2));
    EXPECT_EQ(serverAnswers(QStringLiteral("t_name = 'Benjamin Brown'")), 2);
    EXPECT_EQ(c->studentAnswers(tokens["BEN BROWN"]).size(), 2u);

    const std::string copy = c->clearAll(logIn(ada, "KEY"));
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
    const std::string benToken = tokens["BEN BROWN"];
    c->addAnswer({"a", benToken, "food.sub", 7, false, "2026-12-09", "10:00:00"});
    c->addAnswer({"b", benToken, "food.sub", 3, false, "2026-12-11", "10:00:00"});
    // Right once: box 2, due a day later, 2026-12-12 23:00 (after kNow).
    c->addAnswer({"c", benToken, "home.sub", 2, true, "2026-12-11", "23:00:00"});
    c->addAnswer({"d", logIn(cleo, ""), "home.sub", 9, false, "2026-12-09", "10:00:00"});

    userdb::resetCurrent();
    userdb::current();
    userdb::rememberSession("BEN BROWN", benToken);
    const std::string users = usersPath().toStdString();
    review::ReviewList list = review::duePhrases(users, "Ben Brown", kNow, 10);
    EXPECT_EQ(dueOf(list), (std::vector<std::string>{"food.sub:7", "food.sub:3"}));
    ASSERT_TRUE(list.nextDue.has_value());
    EXPECT_EQ(*list.nextDue, review::localSeconds(2026, 12, 12, 23 * 3600));

    // Without Ben's session this machine's own rows are read instead.
    userdb::forgetSession("BEN BROWN");
    EXPECT_EQ(dueOf(review::duePhrases(users, "Ben Brown", kNow, 10)),
              std::vector<std::string>{"local.sub:1"});

    userdb::rememberSession("BEN BROWN", benToken);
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
