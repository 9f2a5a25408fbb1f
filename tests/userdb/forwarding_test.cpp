// Score rows written by activities into Users.dat reach the server exactly once: across a
// server stopped in the middle, a forwarding process killed between sending and marking, rows
// of profiles the server does not know, an import run twice (scores and answers), and while the
// program runs.

#include <gtest/gtest.h>
#include <QTest>

#include "classroom_fixture.h"
#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "profiles/user_store.h"
#include "userdb/background_forwarder.h"
#include "userdb/classroom.h"
#include "userdb/classroom_commands.h"
#include "userdb/forwarding.h"

namespace lrv {
namespace {

class ForwardingTest : public test::ClassroomTest {
protected:
    void SetUp() override {
        ClassroomTest::SetUp();
        seedUsers({{"Ada", "Admin", "key", 1}});
        auto c = client();
        ada = c->addProfile("Ada", "Admin", "KEY", 1);
        ben = c->addProfile("Ben", "Brown", "", 2);
        makeAdministrator(QStringLiteral("Ada Admin"));
        tokens["ADA ADMIN"] = logIn(ada, "KEY");
        tokens["BEN BROWN"] = logIn(ben, "");
    }
    void addScores(int count, const QString& name = QStringLiteral("Ben Brown")) {
        for (int i = 0; i < count; ++i) {
            addLocalScore(name, QStringLiteral("Quiz"), QStringLiteral("Food %1").arg(i),
                          QStringLiteral("%1/10").arg(i));
        }
    }
    long long ada = 0;
    long long ben = 0;
    long long marked() const { return localNumber("SELECT count(*) FROM tblForwarded"); }
    long long localRows() const { return localNumber("SELECT count(*) FROM tblscores"); }
    // What --classroom-import prints for `file`, after checking that it succeeded.
    QString importFile(const QString& file) {
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(userdb::runClassroomCommand(QStringLiteral("--classroom-import"),
                                              {machineConnection(), file}, out, out),
                  0);
        std::rewind(out);
        char buffer[2048] = {};
        (void)std::fread(buffer, 1, sizeof buffer - 1, out);
        std::fclose(out);
        return QString::fromLocal8Bit(buffer);
    }
    // Every row of the subject "Food n" is on the server once.
    void expectEachOnce(int count) {
        EXPECT_EQ(serverScores(), count);
        EXPECT_EQ(
            std::stoll(server().sql(
                QStringLiteral("SELECT count(DISTINCT t_subject) FROM lorvanta.scores"), database)),
            count);
    }
};

TEST_F(ForwardingTest, EachRowGoesOnceAndStaysInTheFile) {
    addScores(3);
    auto c = client();
    userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c, tokens);
    EXPECT_EQ(r.sent, 3);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(marked(), 3);
    addScores(1, QStringLiteral("Ada Admin"));
    r = userdb::forwardScores(usersPath(), *c, tokens);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(r.alreadyThere, 0);
    EXPECT_EQ(serverScores(), 4);
    EXPECT_EQ(localRows(), 4);
    // What the server stored is the row as the activity wrote it.
    EXPECT_EQ(server().sql(QStringLiteral(
                               "SELECT t_name || '|' || t_activity || '|' || t_subject "
                               "|| '|' || text_score || '|' || number_score || '|' || "
                               "n_date || '|' || n_time FROM lorvanta.scores ORDER BY id LIMIT 1"),
                           database),
              "Ben Brown|Quiz|Food 0|0/10|7|2026-12-13|10:11:12");
}

// Rows go only with their student's session: those of a student not logged in here (a profile
// of this machine only, or one of the server) wait in the file for that student's login here.
TEST_F(ForwardingTest, RowsOfAStudentNotLoggedInHereWaitInTheFile) {
    addScores(2, QStringLiteral("Local Only"));
    addScores(1);
    auto c = client();
    const long long local = c->addProfile("Local", "Only", "", 1);
    userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c, tokens);
    EXPECT_EQ(r.waiting, 2);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(marked(), 1);
    // Once the student logs in here, the next pass takes them.
    tokens["LOCAL ONLY"] = logIn(local, "");
    r = userdb::forwardScores(usersPath(), *c, tokens);
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(serverScores(), 3);
}

// Batches of 3: the server stopped after the second batch was committed; what it committed is
// marked all the same.
TEST_F(ForwardingTest, AServerStoppedInTheMiddleLosesNothingAndDoublesNothing) {
    addScores(10);
    auto c = client();
    int sends = 0;
    userdb::ForwardResult r = userdb::forwardScores(
        usersPath(), *c, tokens,
        [&] {
            if (++sends == 2) {
                server().stopImmediately();
            }
        },
        3);
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.sent, 6);
    EXPECT_EQ(marked(), 6);
    server().start();
    r = userdb::forwardScores(usersPath(), *c, tokens, {}, 3);
    EXPECT_FALSE(r.failed) << r.error.toStdString();
    EXPECT_EQ(r.sent, 4);
    expectEachOnce(10);
    EXPECT_EQ(localRows(), 10);
}

// Batches of 2: killed after the second batch reached the server, before the pass marked
// anything.
TEST_F(ForwardingTest, AProcessKilledBetweenSendingAndMarkingSendsNoDuplicate) {
    addScores(7);
    ASSERT_NO_FATAL_FAILURE(forwardKilledAfter(2, 2));
    EXPECT_EQ(serverScores(), 4);
    EXPECT_EQ(marked(), 0);

    auto c = client();
    const userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c, tokens);
    EXPECT_EQ(r.alreadyThere, 4);
    EXPECT_EQ(r.sent, 3);
    expectEachOnce(7);
    EXPECT_EQ(marked(), 7);
}

// A batch is one server transaction: a row the server refuses in the middle of one stores none
// of that batch and marks none of it; the batches before stay stored and marked.
TEST_F(ForwardingTest, ABatchTheServerRefusesHalfwayIsStoredWholeOrNotAtAll) {
    addScores(10);
    server().sql(
        QStringLiteral("CREATE FUNCTION lorvanta.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "BEGIN IF NEW.t_subject = 'Food 4' THEN RAISE EXCEPTION 'refused'; END IF; "
                       "RETURN NEW; END $$; CREATE TRIGGER refuse BEFORE INSERT ON lorvanta.scores "
                       "FOR EACH ROW EXECUTE FUNCTION lorvanta.refuse()"),
        database);
    auto c = client();
    userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c, tokens, {}, 3);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.sent, 3);
    EXPECT_EQ(serverScores(), 3);
    EXPECT_EQ(marked(), 3);
    server().sql(QStringLiteral("DROP TRIGGER refuse ON lorvanta.scores"), database);
    r = userdb::forwardScores(usersPath(), *c, tokens, {}, 3);
    EXPECT_FALSE(r.failed) << r.error.toStdString();
    EXPECT_EQ(r.sent, 7);
    EXPECT_EQ(r.alreadyThere, 0);
    expectEachOnce(10);
    EXPECT_EQ(marked(), 10);
}

TEST_F(ForwardingTest, ImportingAFileTwiceImportsNothingTwice) {
    const QString file = path(QStringLiteral("other-machine.dat"));
    content::makeUserDatabase(
        file.toStdString(), {{"Ada", "Admin", "other", 1}, {"Cleo", "O'Hara", "Pw", 9}},
        {{"Cleo O'Hara", "Quiz", "Food", std::string("9/10"), 9, "2026-12-01", "09:00:00"},
         {"Cleo O'Hara", "Cards", "Food", std::nullopt, 4, "2026-12-02", "09:30:00"},
         {"Ada Admin", "Quiz", "Home", std::nullopt, 1, "2026-12-03", "08:00:00"}});
    {
        data::Connection cn(
            data::makeConnectionString(file.toStdString(), data::kTemplatePassword));
        data::addAnswers(cn, {{"Cleo O'Hara", "food.sub", 4, false, "2026-12-02", "09:30:00"},
                              {"Cleo O'Hara", "food.sub", 5, true, "2026-12-02", "09:30:10"},
                              {"Left Machine", "food.sub", 6, true, "2026-12-02", "09:31:00"}});
        cn.close();
    }
    QString said = importFile(file);
    // Rows travel with their student's session, opened with the file's password: Ada's profile
    // on the server has another, so her row is left out.
    for (const char* line :
         {"profiles: 1 added, 1 there already", "scores: 2 added, 0 there already",
          "answers: 2 added, 0 there already",
          "1 scores and 1 answers of names without a profile were left out",
          "the profile \"Ada Admin\" on the server has another password"}) {
        EXPECT_TRUE(said.contains(QLatin1String(line))) << line << "\n" << said.toStdString();
    }
    said = importFile(file);
    for (const char* line :
         {"profiles: 0 added, 2 there already", "scores: 0 added, 2 there already",
          "answers: 0 added, 2 there already"}) {
        EXPECT_TRUE(said.contains(QLatin1String(line))) << line << "\n" << said.toStdString();
    }
    EXPECT_EQ(serverScores(), 2);
    EXPECT_EQ(
        server().sql(QStringLiteral("SELECT string_agg(t_name || ':' || phrase || ':' || "
                                    "right_answer, ',' ORDER BY phrase) FROM lorvanta.answers"),
                     database),
        "Cleo O'Hara:4:false,Cleo O'Hara:5:true");
    // The imported profile keeps its password (letter case aside); the existing one keeps its own.
    auto c = client();
    long long cleo = 0;
    for (const auto& p : c->listProfiles()) {
        if (p.firstName == "Cleo") {
            cleo = p.id;
            EXPECT_EQ(p.face, 9);
        }
    }
    EXPECT_TRUE(c->checkPassword(cleo, "PW"));
    EXPECT_TRUE(c->checkPassword(ada, "KEY"));
}

// A file of more rows than one batch: every row arrives once, none twice on a second import.
TEST_F(ForwardingTest, ImportingMoreRowsThanOneBatchTakesEveryRowOnce) {
    const QString file = path(QStringLiteral("big.dat"));
    const int rows = 2 * userdb::kForwardBatchRows + 5;
    std::vector<content::ScoreRow> scores;
    for (int i = 0; i < rows; ++i) {
        scores.push_back({"Ben Brown", "Quiz", "Food " + std::to_string(i), std::nullopt, 1,
                          "2026-12-01", "09:00:00"});
    }
    content::makeUserDatabase(file.toStdString(), {{"Ben", "Brown", "", 2}}, scores);
    QString said = importFile(file);
    EXPECT_TRUE(said.contains(QStringLiteral("scores: %1 added, 0 there already").arg(rows)))
        << said.toStdString();
    expectEachOnce(rows);
    said = importFile(file);
    EXPECT_TRUE(said.contains(QStringLiteral("scores: 0 added, %1 there already").arg(rows)))
        << said.toStdString();
}

// What this machine forwarded already is not added again by an import of its file, and an
// imported file is only read: an older file without the answers table stays without it.
TEST_F(ForwardingTest, ImportingWhatWasForwardedAddsNothingAndLeavesTheFileAsItWas) {
    addScores(2);
    {
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::addAnswers(cn, {{"Ben Brown", "food.sub", 1, false, "2026-12-10", "09:00:00"}});
        cn.close();
    }
    auto c = client();
    ASSERT_EQ(userdb::forwardScores(usersPath(), *c, tokens).sent, 3);
    // An import sends the rows of the file's own profiles (with the passwords it holds).
    profiles::addUser(usersPath(), QStringLiteral("Ben"), QStringLiteral("Brown"), QString(), 2);
    QString said = importFile(usersPath());
    EXPECT_TRUE(said.contains(QLatin1String("scores: 0 added, 2 there already")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("answers: 0 added, 1 there already")))
        << said.toStdString();

    const QString older = path(QStringLiteral("older.dat"));
    content::makeUserDatabase(
        older.toStdString(), {{"Dora", "Dent", "", 4}},
        {{"Dora Dent", "Quiz", "Food", std::nullopt, 2, "2026-11-01", "10:00:00"}});
    {
        // Made before there were answers per phrase.
        data::Connection cn(
            data::makeConnectionString(older.toStdString(), data::kTemplatePassword));
        cn.execute("DROP TABLE tblAnswers");
        cn.close();
    }
    said = importFile(older);
    EXPECT_TRUE(said.contains(QLatin1String("answers: 0 added, 0 there already")))
        << said.toStdString();
    data::Connection cn(data::makeConnectionString(older.toStdString(), data::kTemplatePassword));
    data::Recordset rs(cn,
                       "SELECT count(*) FROM sqlite_master WHERE name IN ('tblAnswers', "
                       "'tblForwarded')");
    EXPECT_EQ(rs.field(0).number(), 0);
}

TEST_F(ForwardingTest, WhileTheProgramRunsANewScoreArrivesWithinSeconds) {
    addScores(1);
    for (const auto& [name, token] : tokens) {
        userdb::rememberSession(name, token);
    }
    userdb::BackgroundForwarder forwarder(usersPath(), machineConnection(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverScores() == 1; }, 10000));
    addScores(1, QStringLiteral("Ada Admin"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverScores() == 2; }, 10000));
    EXPECT_FALSE(forwarder.retrying());
}

}  // namespace
}  // namespace lrv
