// Classroom mode against a student who holds the machines' credentials and a database client:
// rows the server refuses, the administrator after clearing, whose row a row is, a transaction
// left open, texts of any length, a server gone silent, renames, password guesses, calls
// repeated after a broken connection, and a pipe named as the setting file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "classroom_fixture.h"
#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "userdb/classroom.h"
#include "userdb/classroom_commands.h"
#include "userdb/forwarding.h"
#include "userdb/user_database.h"

namespace lrv {
namespace {

using test::PgServer;
using userdb::ServerError;
using R = userdb::AddScoreResult;

class ClassroomHardeningTest : public test::ClassroomTest {
protected:
    void SetUp() override {
        ClassroomTest::SetUp();
        seedUsers({{"Ada", "Admin", "key", 1}});
        auto c = client();
        ada = c->addProfile("Ada", "Admin", "KEY", 1);
        ben = c->addProfile("Ben", "Brown", "BENPW", 2);
        makeAdministrator(QStringLiteral("Ada Admin"));
        tokens["BEN BROWN"] = logIn(ben, "BENPW");
    }
    void TearDown() override {
        userdb::resetCurrent();
        ClassroomTest::TearDown();
    }
    void localSql(const std::string& sql) {
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        cn.execute(sql);
        cn.close();
    }
    // The first value `sql` gives as the machines' role, or the error text.
    std::string asMachine(const QString& sql) {
        std::string value;
        const std::string error = PgServer::tryAs(machineConnection(), sql, &value);
        return error.empty() ? value : "error: " + error;
    }

    long long ada = 0;
    long long ben = 0;
};

// Rows the server would refuse (a NUL, text that is not UTF-8, a subject beyond its bound) and
// one it does refuse are set aside with their reasons; the rows around them, and the answers
// after them, arrive, and the next pass does not try them again.
TEST_F(ClassroomHardeningTest, RefusedRowsAreSetAsideWithTheirReasonAndTheOthersGoOn) {
    server().sql(
        QStringLiteral("CREATE FUNCTION lorvanta.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "BEGIN IF NEW.t_subject = 'Refused' THEN RAISE EXCEPTION 'not this one' "
                       "USING ERRCODE = '22023'; END IF; RETURN NEW; END $$; CREATE TRIGGER "
                       "refuse BEFORE INSERT ON lorvanta.scores FOR EACH ROW EXECUTE FUNCTION "
                       "lorvanta.refuse()"),
        database);
    const std::string insert =
        "INSERT INTO tblscores (tName, tActivity, tSubject, numberScore, nDate, nTime) VALUES "
        "('Ben Brown', 'Quiz', ";
    localSql(insert + "'First', 1, '2026-12-13', '10:00:00')");
    localSql(insert + "'Nul' || char(0) || 'x', 1, '2026-12-13', '10:00:01')");
    localSql(insert + "CAST(X'C328' AS TEXT), 1, '2026-12-13', '10:00:02')");
    localSql(insert + "'" + std::string(3000, 'x') + "', 1, '2026-12-13', '10:00:03')");
    localSql(insert + "'Refused', 1, '2026-12-13', '10:00:04')");
    localSql(insert + "'Last', 1, '2026-12-13', '10:00:05')");
    localSql("INSERT INTO tblAnswers (tName, tSubjectFile, nPhrase, bRight, nDate, nTime) VALUES "
             "('Ben Brown', 'food.sub', 1, 1, '2026-12-13', '10:00:06'), ('Ben Brown', "
             "'food.sub', 2, 'not a number', '2026-12-13', '10:00:07')");
    auto c = client();
    userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c, tokens, {}, 10);
    EXPECT_FALSE(r.failed) << r.error.toStdString();
    EXPECT_EQ(r.sent, 3);
    EXPECT_EQ(r.refused, 5);
    EXPECT_EQ(server().sql(QStringLiteral("SELECT string_agg(t_subject, ',' ORDER BY id) FROM "
                                          "lorvanta.scores"),
                           database),
              "First,Last");
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) FROM lorvanta.answers"), database),
              "1");
    const std::vector<userdb::RowNote> aside = userdb::setAsideRows(usersPath());
    ASSERT_EQ(aside.size(), 5u);
    const char* reasons[] = {"NUL or text that is not UTF-8", "NUL or text that is not UTF-8",
                             "has 3000 characters; the server takes 200", "not this one",
                             "bRight"};
    for (std::size_t i = 0; i < aside.size(); ++i) {
        EXPECT_TRUE(aside[i].reason.contains(QLatin1String(reasons[i])))
            << aside[i].table << " " << aside[i].localKey << ": "
            << aside[i].reason.toStdString();
    }
    // Set aside, not forgotten: kept in the file, and not sent again.
    EXPECT_EQ(localNumber("SELECT count(*) FROM tblscores"), 6);
    r = userdb::forwardScores(usersPath(), *c, tokens, {}, 10);
    EXPECT_EQ(r.sent + r.alreadyThere + r.refused, 0);
}

// An import reads the whole file first: a row it cannot read is reported with the file and the
// row, and the rest is imported.
TEST_F(ClassroomHardeningTest, AnImportReportsARowItCannotReadAndImportsTheRest) {
    const QString file = path(QStringLiteral("other.dat"));
    content::makeUserDatabase(
        file.toStdString(), {{"Cleo", "Cole", "pw", 9}},
        {{"Cleo Cole", "Quiz", "Food", std::nullopt, 9, "2026-12-01", "09:00:00"},
         {"Cleo Cole", "Quiz", std::string(300, 'y'), std::nullopt, 9, "2026-12-01",
          "09:00:01"}});
    {
        data::Connection cn(
            data::makeConnectionString(file.toStdString(), data::kTemplatePassword));
        data::addAnswers(cn, {{"Cleo Cole", "food.sub", 1, true, "2026-12-01", "09:00:00"},
                              {"Cleo Cole", "food.sub", 2, false, "2026-12-01", "09:00:01"}});
        cn.execute("UPDATE tblAnswers SET bRight = 'maybe' WHERE nPhrase = 2");
        cn.close();
    }
    QString said;
    ASSERT_EQ(command(QStringLiteral("--classroom-import"), {machineConnection(), file}, said), 0)
        << said.toStdString();
    for (const QString& line :
         {QStringLiteral("scores: 1 added"), QStringLiteral("answers: 1 added"),
          QStringLiteral("left out: %1, tblAnswers row 2: The field \"bRight\"").arg(file),
          QStringLiteral("left out: %1, tblscores row 2: The field \"tSubject\" has 300").arg(file)}) {
        EXPECT_TRUE(said.contains(line)) << line.toStdString() << "\n" << said.toStdString();
    }
}

// The administrator is whom the owner names, not the oldest profile: clearing keeps that
// profile, a profile made after clearing is an ordinary student, and no machine may name one.
TEST_F(ClassroomHardeningTest, TheAdministratorIsTheOwnersChoiceAndOutlivesClearing) {
    server().sql(QStringLiteral("CREATE DATABASE second_%1").arg(database));
    const QString owner = server().superConnection(QStringLiteral("second_") + database);
    QString said;
    ASSERT_EQ(command(QStringLiteral("--classroom-init"), {owner}, said), 0) << said.toStdString();
    const QString machine =
        server().tcpConnection(QStringLiteral("machine"), kMachinePassword,
                               QStringLiteral("second_") + database);
    auto c = client(machine);
    const long long first = c->addProfile("Fred", "First", "", 1);
    const long long teacher = c->addProfile("Tia", "Teacher", "T", 2);
    // Nobody is the administrator until the owner says so; the oldest profile is not.
    EXPECT_EQ(failureOf([&] { c->students(c->logIn(first, "").value()); }),
              ServerError::Kind::NotAllowed);
    EXPECT_NE(command(QStringLiteral("--classroom-init"), {owner, QStringLiteral("No Body")},
                      said),
              0);
    EXPECT_TRUE(said.contains(QStringLiteral("There is no profile \"No Body\"")))
        << said.toStdString();
    ASSERT_EQ(command(QStringLiteral("--classroom-init"), {owner, QStringLiteral("tia teacher")},
                      said),
              0)
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\"Tia Teacher\" is the administrator.")))
        << said.toStdString();
    EXPECT_NE(PgServer::tryAs(machine, QStringLiteral("SELECT lorvanta.set_administrator(%1)")
                                           .arg(first))
                  .find("permission denied"),
              std::string::npos);
    const auto listed = c->listProfiles();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, teacher);  // listed first, as the login shows the administrator
    EXPECT_TRUE(listed[0].administrator);
    EXPECT_FALSE(listed[1].administrator);

    const std::string key = c->logIn(teacher, "T").value();
    c->clearAll(key);
    const long long after = c->addProfile("Eve", "Early", "", 3);
    EXPECT_EQ(failureOf([&] { c->students(c->logIn(after, "").value()); }),
              ServerError::Kind::NotAllowed);
    const auto students = c->students(c->logIn(teacher, "T").value());
    ASSERT_EQ(students.size(), 2u);
    EXPECT_EQ(students[0].name, "Tia Teacher");
}

// The server, not the client, says whose a row is: names and keys come from the profile, a
// row from the session it was written with; tokens are kept hashed and end.
TEST_F(ClassroomHardeningTest, TheServerSaysWhoseRowItIs) {
    // Another student's name, in another letter case, is taken.
    EXPECT_EQ(asMachine(QStringLiteral(
                  "SELECT coalesce(lorvanta.add_profile('ada', 'ADMIN', '', 1, NULL)::text, '-')")),
              "-");
    auto c = client();
    const std::string benToken = tokens["BEN BROWN"];
    ASSERT_EQ(c->addScore({"r1", benToken, "Quiz", "Food", "1/2", {}, {}, {}}), R::Stored);
    EXPECT_EQ(server().sql(QStringLiteral("SELECT t_name FROM lorvanta.scores"), database),
              "Ben Brown");
    EXPECT_EQ(c->addScore({"r2", "forged", "Quiz", "Food", "2/2", {}, {}, {}}), R::NoSession);
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) FROM lorvanta.sessions WHERE "
                                          "token_hash = '%1'")
                               .arg(QString::fromStdString(benToken)),
                           database),
              "0");
    // Renamed, Ben's rows are found under his new name only, also once another takes the old.
    ASSERT_TRUE(c->updateProfile(ben, "BENPW", "Benno", "Brown", "BENPW", 2));
    const long long other = c->addProfile("Ben", "Brown", "", 5);
    ASSERT_EQ(c->addScore({"r3", logIn(other, ""), "Quiz", "Food", "0/2", {}, {}, {}}),
              R::Stored);
    const std::string key = logIn(ada, "KEY");
    const auto benno = c->scores(key, 0, "Benno Brown", "Quiz");
    ASSERT_EQ(benno.size(), 1u);
    EXPECT_EQ(benno[0].textScore, "1/2");
    const auto newBen = c->scores(key, 0, "Ben Brown", "Quiz");
    ASSERT_EQ(newBen.size(), 1u);
    EXPECT_EQ(newBen[0].textScore, "0/2");
    // A session that ended writes nothing: the rows wait for the student's next login here.
    server().sql(QStringLiteral("UPDATE lorvanta.sessions SET expires = now() - interval '1 s'"),
                 database);
    addLocalScore(QStringLiteral("Benno Brown"), QStringLiteral("Quiz"), QStringLiteral("Home"),
                  QStringLiteral("2/2"));
    tokens = {{"BENNO BROWN", benToken}};
    const userdb::ForwardResult r = userdb::forwardScores(usersPath(), *c, tokens);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.waiting, 1);
    EXPECT_EQ(r.ended, std::vector<std::string>{"BENNO BROWN"});
}

// A student's own transaction left open after a wrong password holds up no other machine: the
// password is checked before anything is locked. The database's sessions get timeouts.
TEST_F(ClassroomHardeningTest, AWrongPasswordInAnOpenTransactionHoldsUpNobody) {
    test::PgSession student(machineConnection());
    student.exec(QStringLiteral("BEGIN; SELECT lorvanta.update_profile(%1, 'WRONG', 'Ben', "
                                "'Brown', '', 2, NULL)")
                     .arg(ben)
                     .toUtf8()
                     .constData());
    auto c = client();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(c->addScore({"r1", tokens["BEN BROWN"], "Quiz", "Food", "1/2", {}, {}, {}}),
              R::Stored);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_NO_THROW(c->clearAll(logIn(ada, "KEY")));
    student.exec("ROLLBACK");
    EXPECT_EQ(asMachine(QStringLiteral("SELECT current_setting('idle_in_transaction_session_"
                                       "timeout') || ' ' || current_setting('lock_timeout') || "
                                       "' ' || current_setting('statement_timeout')")),
              "1min 10s 30s");
}

// Every text a function takes has a bound; what is beyond it is refused, and a name put in by
// hand beyond it is listed cut.
TEST_F(ClassroomHardeningTest, EveryTextHasABound) {
    auto c = client();
    const std::string twenty(20, 'n');
    struct Case {
        std::string first, last, password;
        bool taken;
    };
    const Case cases[] = {
        {twenty, "Ok", "", true},
        {twenty + "n", "Ok", "", false},
        {"Ok", twenty + "n", "", false},
        {"Pw", "Ok", std::string(15, 'P'), true},
        {"Pw", "Long", std::string(16, 'P'), false},
        {"Huge", std::string(1 << 20, 'x'), "", false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.first.substr(0, 30) + " " + t.last.substr(0, 30));
        if (t.taken) {
            EXPECT_GT(c->addProfile(t.first, t.last, t.password, 1), 0);
        } else {
            EXPECT_EQ(failureOf([&] { c->addProfile(t.first, t.last, t.password, 1); }),
                      ServerError::Kind::Refused);
        }
    }
    EXPECT_EQ(failureOf([&] { c->updateProfile(ben, "BENPW", "Ben", twenty + "x", "", 2); }),
              ServerError::Kind::Refused);
    const std::string token = tokens["BEN BROWN"];
    EXPECT_EQ(c->addScore({"s1", token, "Quiz", std::string(201, 's'), {}, {}, {}, {}}),
              R::Refused);
    EXPECT_EQ(c->addScore({"s2", token, std::string(101, 'a'), "Food", {}, {}, {}, {}}),
              R::Refused);
    EXPECT_EQ(c->addScore({"s3", token, "Quiz", std::string(200, 's'), {}, {}, {}, {}}),
              R::Stored);
    EXPECT_EQ(c->addAnswer({"a1", token, std::string(261, 'f'), 1, true, "d", "t"}), R::Refused);
    server().sql(QStringLiteral("UPDATE lorvanta.profiles SET first_name = repeat('z', 1000000) "
                                "WHERE id = %1")
                     .arg(ben),
                 database);
    for (const auto& p : c->listProfiles()) {
        EXPECT_LE(p.firstName.size(), 20u);
    }
}

// A server that accepts connections and then says nothing: each call gives up within its limit
// as "cannot be reached", the windows are drawn meanwhile, and the review falls back to this
// machine's rows.
TEST_F(ClassroomHardeningTest, ASilentServerCountsAsUnreachableWithinTheCallLimit) {
    auto c = client();
    c->connect();
    userdb::resetCurrent();
    userdb::UserDatabase& db = userdb::current();
    db.readUsers();
    ASSERT_TRUE(db.passwordMatches(ben, QString(), QStringLiteral("benpw")));
    server().freeze();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf([&] { c->listProfiles(); }), ServerError::Kind::Unreachable);
    EXPECT_LT(clock.elapsed(), (userdb::kCallSeconds + 3) * 1000);
    // The window thread keeps running its events while the call waits.
    bool ticked = false;
    QTimer::singleShot(200, [&] { ticked = true; });
    clock.restart();
    EXPECT_FALSE(db.answersOf("Ben Brown").has_value());
    EXPECT_TRUE(ticked);
    EXPECT_LT(clock.elapsed(), (userdb::kCallSeconds + 8) * 1000);
    // Right after, the review does not wait again.
    clock.restart();
    EXPECT_FALSE(db.answersOf("Ben Brown").has_value());
    EXPECT_LT(clock.elapsed(), 1000);
    server().thaw();
    EXPECT_EQ(c->listProfiles().size(), 2u);
}

// A student renamed on another machine: the rows this machine still holds under the old name,
// written before the rename, go with the student at their next login here, not to a new
// student who took the old name since.
TEST_F(ClassroomHardeningTest, ARenameElsewhereCarriesTheRowsWaitingHere) {
    addLocalScore(QStringLiteral("Ben Brown"), QStringLiteral("Quiz"), QStringLiteral("Before"),
                  QStringLiteral("1/2"));
    localSql("INSERT INTO tblscores (tName, tActivity, tSubject, numberScore, nDate, nTime) "
             "VALUES ('Ben Brown', 'Quiz', 'After', 1, '2099-01-01', '10:00:00')");
    auto c = client();
    ASSERT_TRUE(c->updateProfile(ben, "BENPW", "Benno", "Brown", "BENPW", 2));
    c->addProfile("Ben", "Brown", "", 5);
    userdb::resetCurrent();
    userdb::UserDatabase& db = userdb::current();
    db.readUsers();
    ASSERT_TRUE(db.passwordMatches(ben, QString(), QStringLiteral("benpw")));
    const userdb::ForwardResult r =
        userdb::forwardScores(usersPath(), *c, userdb::sessionTokens());
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(r.waiting, 1);
    EXPECT_EQ(server().sql(QStringLiteral("SELECT t_name || ':' || t_subject FROM "
                                          "lorvanta.scores"),
                           database),
              "Benno Brown:Before");
}

// After five wrong passwords for a profile its checks wait, the right password too, from any
// connection; other profiles go on; each failure is logged for the teacher.
TEST_F(ClassroomHardeningTest, PasswordGuessesAreLimitedAndLogged) {
    auto c = client();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(c->checkPassword(ben, "GUESS" + std::to_string(i)));
    }
    std::string text;
    EXPECT_EQ(failureOf([&] { c->checkPassword(ben, "BENPW"); }, &text),
              ServerError::Kind::NotAllowed);
    EXPECT_NE(text.find("Too many wrong passwords"), std::string::npos) << text;
    EXPECT_EQ(failureOf([&] { client()->logIn(ben, "BENPW"); }), ServerError::Kind::NotAllowed);
    EXPECT_TRUE(c->checkPassword(ada, "KEY"));
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) || ' ' || count(client) FROM "
                                          "lorvanta.failed_checks WHERE profile_id = %1")
                               .arg(ben),
                           database),
              "5 5");
    // The wait passed, the student gets in again.
    server().sql(QStringLiteral("UPDATE lorvanta.failed_checks SET at = at - interval '31 s'"),
                 database);
    EXPECT_TRUE(c->checkPassword(ben, "BENPW"));
}

// Calls repeated after a broken connection give the first call's result, and pgcrypto is no
// tool of the machines.
TEST_F(ClassroomHardeningTest, RepeatedCallsGiveTheFirstResultAndPgcryptoIsOutOfReach) {
    const QString add =
        QStringLiteral("SELECT lorvanta.add_profile('Fay', 'Lin', 'PW', 1, 'request-1')");
    const std::string id = asMachine(add);
    EXPECT_EQ(asMachine(add), id);
    EXPECT_EQ(asMachine(QStringLiteral(
                  "SELECT coalesce(lorvanta.add_profile('Fay', 'Lin', 'PW', 1, 'other')::text, "
                  "'-')")),
              "-");
    const QString update = QStringLiteral(
        "SELECT lorvanta.update_profile(%1, 'PW', 'Fay', 'Lin', 'NEW', 1, 'request-2')")
                               .arg(QString::fromStdString(id));
    EXPECT_EQ(asMachine(update), "0");
    EXPECT_EQ(asMachine(update), "0");
    EXPECT_EQ(asMachine(QStringLiteral("SELECT lorvanta.update_profile(%1, 'PW', 'Fay', 'Lin', "
                                       "'NEW', 1, 'request-3')")
                            .arg(QString::fromStdString(id))),
              "1");
    EXPECT_NE(asMachine(QStringLiteral("SELECT lorvanta_crypto.gen_salt('bf')"))
                  .find("permission denied"),
              std::string::npos);
    EXPECT_EQ(asMachine(QStringLiteral("SELECT lorvanta.gen_salt('bf')")).rfind("error: ", 0), 0u);
}

// A pipe where the setting file should be is not waited on.
TEST_F(ClassroomHardeningTest, APipeNamedAsTheSettingFileDoesNotHoldUpTheStart) {
    const QString conf = path(QStringLiteral("config/classroom.conf"));
    ASSERT_TRUE(QFile::remove(conf));
    ASSERT_EQ(::mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        userdb::classroomConnection();
        done = true;
    });
    for (int i = 0; i < 50 && !done; ++i) {
        QThread::msleep(100);
    }
    EXPECT_TRUE(done.load());
    if (!done) {
        // Let the blocked reader go.
        const int fd = ::open(QFile::encodeName(conf).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    reader.join();
}

}  // namespace
}  // namespace lrv
