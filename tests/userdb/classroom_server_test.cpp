// The classroom schema on a real server: setting it up, who may read what, passwords, names
// from two machines at once, clearing, and the messages of a server that cannot be used.

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <cstdio>
#include <mutex>
#include <thread>

#include "classroom_fixture.h"
#include "userdb/classroom.h"
#include "userdb/classroom_commands.h"
#include "userdb/server/classroom_schema.h"

namespace lrv {
namespace {

using test::PgServer;
using userdb::ServerError;

// Runs the classroom schema against a live PostgreSQL server through the ClassroomTest fixture,
// which supplies server(), client(), the command runner and helpers such as logIn,
// makeAdministrator, machineConnection and serverScores. Each test reaches the server two ways:
// through the ClassroomServer client and through direct SQL, either as superuser or as the machine
// role, so it can check what the client cannot see. Some tests create extra databases named from
// the fixture's database with a prefix (fresh_, old_, other_, empty_) to hold a new, old, newer or
// missing schema. failureOf runs a call and returns the ServerError kind, and optionally its
// message, for matching. The fixture class adds nothing of its own.
class ClassroomServerTest : public test::ClassroomTest {
protected:
};

TEST_F(ClassroomServerTest, InitSaysWhatItDidAndASecondRunChangesNothing) {
    // A database made here starts without the schema, so the first run has something to create and
    // report.
    server().sql(QStringLiteral("CREATE DATABASE fresh_%1").arg(database));
    const QString connection = server().superConnection(QStringLiteral("fresh_") + database);
    QString output;
    ASSERT_EQ(command(QStringLiteral("--classroom-init"), {connection}, output), 0)
        << output.toStdString();
    // Exit code 0 alone would not tell a first run from a repeat; the report text is what is
    // checked.
    EXPECT_TRUE(output.contains(QStringLiteral("Created the schema \"lorvanta\" (version 3)")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("lorvanta_client")));
    // The second run also exits 0, so only its report shows that it found everything in place.
    ASSERT_EQ(command(QStringLiteral("--classroom-init"), {connection}, output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("nothing was changed"))) << output.toStdString();
    // A wrong number of arguments says how the command is used.
    EXPECT_EQ(command(QStringLiteral("--classroom-init"), {}, output), 2);
    EXPECT_TRUE(output.contains(QStringLiteral("usage:")));
}

TEST_F(ClassroomServerTest, InitUpgradesAServerOfTheFirstVersionAndRefusesANewerOne) {
    const QString old = QStringLiteral("old_") + database;
    server().sql(QStringLiteral("CREATE DATABASE %1").arg(old));
    // The version-1 script has a @crypto@ placeholder for the schema holding pgcrypto; here it is
    // lorvanta, where the extension is created in the same batch below.
    QString firstVersion = QString::fromUtf8(userdb::kClassroomSchemaSql);
    firstVersion.replace(QStringLiteral("@crypto@"), QStringLiteral("lorvanta"));
    // One batch builds a version-1 server by hand: the schema, pgcrypto inside it, the old script,
    // and one profile whose password is KEY.
    server().sql(QStringLiteral("CREATE SCHEMA lorvanta; "
                                "CREATE EXTENSION pgcrypto WITH SCHEMA lorvanta; ") +
                     firstVersion +
                     QStringLiteral("SELECT lorvanta.add_profile('Ada', 'Admin', 'ADA ADMIN', "
                                    "'KEY', 1);"),
                 old);
    const QString machine =
        server().tcpConnection(QStringLiteral("machine"), kMachinePassword, old);
    std::string text;
    // Before the upgrade the client refuses the old schema with a Schema error naming its version,
    // instead of reading it.
    EXPECT_EQ(failureOf([&] { client(machine)->listProfiles(); }, &text),
              ServerError::Kind::Schema);
    EXPECT_NE(text.find("is of version 1"), std::string::npos) << text;

    QString output;
    // Init on the old database must report the step from version 1 to version 3 and exit 0.
    ASSERT_EQ(command(QStringLiteral("--classroom-init"), {server().superConnection(old)}, output),
              0)
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("from version 1 to version 3")))
        << output.toStdString();
    // After the upgrade the profile made under version 1 is still listed as administrator, its
    // password still checks, and its session can store and read answers.
    auto c = client(machine);
    // The profile of a server set up before stays its administrator.
    const auto listed = c->listProfiles();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].administrator);
    EXPECT_TRUE(c->checkPassword(1, "KEY"));
    // value_or("") turns a failed login into an empty token, so the following checks fail instead
    // of reading an empty optional.
    const std::string token = c->logIn(1, "KEY").value_or("");
    EXPECT_EQ(c->addAnswer({"k", token, "food.sub", 1, true, "2026-12-10", "09:00:00"}),
              userdb::AddScoreResult::Stored);
    EXPECT_EQ(c->studentAnswers(token).size(), 1u);
    EXPECT_EQ(c->students(token).size(), 1u);
    ASSERT_EQ(command(QStringLiteral("--classroom-init"), {server().superConnection(old)}, output),
              0);
    EXPECT_TRUE(output.contains(QStringLiteral("nothing was changed"))) << output.toStdString();

    // A server newer than this program is left as it is.
    server().sql(
        QStringLiteral("UPDATE lorvanta.settings SET value = '4' WHERE name = 'schema_version'"),
        old);
    // Setting schema_version to 4 by hand makes the server newer than the program; init must fail,
    // name version 4, and leave the data alone, so the one stored answer is still counted.
    EXPECT_NE(command(QStringLiteral("--classroom-init"), {server().superConnection(old)}, output),
              0);
    EXPECT_TRUE(output.contains(QStringLiteral("is of version 4"))) << output.toStdString();
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) FROM lorvanta.answers"), old), "1");
}

TEST_F(ClassroomServerTest, TheMachinesRoleReadsNoTableAndNoScoresWithoutTheAdministrator) {
    auto c = client();
    const long long ada = c->addProfile("Ada", "Admin", "KEY", 3);
    const long long ben = c->addProfile("Ben", "Brown", "", 4);
    ASSERT_GT(ben, 0);
    makeAdministrator(QStringLiteral("Ada Admin"));
    const std::string benToken = logIn(ben, "");
    userdb::ServerScore score{"k1", benToken, "Quiz", "Greetings", "8/10", {}, {}, {}};
    ASSERT_EQ(c->addScore(score), userdb::AddScoreResult::Stored);

    const QString as = machineConnection();
    // Each statement runs as the machine role and must fail with permission denied: reading
    // password hashes, scores or settings, changing scores, and calling the password and
    // administrator checks directly.
    for (const char* sql :
         {"SELECT password_hash FROM lorvanta.profiles", "SELECT * FROM lorvanta.scores",
          "SELECT * FROM lorvanta.settings", "UPDATE lorvanta.scores SET text_score = 'x'",
          "SELECT lorvanta.password_ok(NULL, '')", "SELECT lorvanta.admin_check('KEY')"}) {
        const std::string error = PgServer::tryAs(as, QString::fromLatin1(sql));
        EXPECT_NE(error.find("permission denied"), std::string::npos) << sql << ": " << error;
    }
    // The list has names and faces, nothing of the password.
    std::string listed;
    // tryAs returns an empty string on success and writes the result into listed; each row is id,
    // first name, last name, the fourth addProfile argument and the administrator flag.
    EXPECT_EQ(PgServer::tryAs(as,
                              QStringLiteral("SELECT string_agg(l::text, ';') FROM "
                                             "lorvanta.list_profiles() l"),
                              &listed),
              "");
    // Ids 1 and 2 rely on these being the first profiles made in this database.
    EXPECT_EQ(listed, "(1,Ada,Admin,3,t);(2,Ben,Brown,4,f)");
    // Scores need the administrator's session; a student's is not enough.
    EXPECT_EQ(failureOf([&] { c->scores(benToken, 0, "Ben Brown", "Quiz"); }),
              ServerError::Kind::NotAllowed);
    // An empty token counts as no session.
    EXPECT_EQ(failureOf([&] { c->students(""); }), ServerError::Kind::NotAllowed);
    // clearAll takes a session token, so the administrator's raw password is refused as well.
    EXPECT_EQ(failureOf([&] { c->clearAll("KEY"); }), ServerError::Kind::NotAllowed);
    // Only Ada's session, made administrator above, returns Ben's score line.
    const auto lines = c->scores(logIn(ada, "KEY"), 0, "Ben Brown", "Quiz");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "Greetings");
    EXPECT_EQ(lines[0].textScore, "8/10");
}

TEST_F(ClassroomServerTest, PasswordsAreSaltedHashesComparedAsTheLoginCompares) {
    auto c = client();
    // Both profiles get the same folded password, so equal hashes would mean no salt.
    const long long a = c->addProfile("Ana", "Ruiz", userdb::folded(QStringLiteral("Straße")), 1);
    const long long b = c->addProfile("Bo", "Lee", userdb::folded(QStringLiteral("Straße")), 1);
    const std::string hashA = server().sql(
        QStringLiteral("SELECT password_hash FROM lorvanta.profiles WHERE id = %1").arg(a),
        database);
    const std::string hashB = server().sql(
        QStringLiteral("SELECT password_hash FROM lorvanta.profiles WHERE id = %1").arg(b),
        database);
    // The $2a$ prefix is the bcrypt form, so the stored value is a hash and not the password.
    EXPECT_EQ(hashA.rfind("$2a$", 0), 0u) << hashA;
    EXPECT_NE(hashA, hashB);  // salted
    EXPECT_EQ(hashA.find("STRASSE"), std::string::npos);
    struct Case {
        const char* typed;
        bool right;
    };
    // straße, STRASSE and Strasse all pass once folded, so folding ignores case and treats ß as
    // ss; a trailing space, an empty box and a single s are not folded away.
    for (const Case& t : {Case{"straße", true}, Case{"STRASSE", true}, Case{"Strasse", true},
                          Case{"straße ", false}, Case{"", false}, Case{"strase", false}}) {
        EXPECT_EQ(c->checkPassword(a, userdb::folded(QString::fromUtf8(t.typed))), t.right)
            << t.typed;
    }
    // A profile without a password takes an empty box only; an unknown key nothing.
    const long long open = c->addProfile("Cy", "Open", "", 2);
    EXPECT_TRUE(c->checkPassword(open, ""));
    EXPECT_FALSE(c->checkPassword(open, "X"));
    // Id 999 belongs to no profile, so even the empty password fails.
    EXPECT_FALSE(c->checkPassword(999, ""));
    // Editing needs the old password; a wrong one changes nothing.
    EXPECT_FALSE(c->updateProfile(a, "WRONG", "Eve", "Ruiz", "", 5));
    // The old password must be given folded, as the login folds it; the new one, NEU, then checks.
    EXPECT_TRUE(c->updateProfile(a, userdb::folded(QStringLiteral("strasse")), "Ana", "Ruiz",
                                 "NEU", 6));
    EXPECT_TRUE(c->checkPassword(a, "NEU"));
    // Renaming Ana to Bo Lee, the name of an existing profile, throws ServerError rather than
    // returning false.
    EXPECT_THROW(c->updateProfile(a, "NEU", "Bo", "Lee", "NEU", 6), ServerError);
}

TEST_F(ClassroomServerTest, TheSameNameFromTwoMachinesAtOnceSucceedsOnce) {
    // Each round uses a new last name, so every round races for a name not yet taken.
    for (int round = 0; round < 5; ++round) {
        const std::string last = "Kim" + std::to_string(round);
        auto first = client();
        auto second = client();
        // Both clients connect before the threads start, so connection setup does not separate the
        // two inserts in time.
        first->connect();
        second->connect();
        int made = 0;
        int refused = 0;
        std::mutex m;
        auto make = [&](userdb::ClassroomServer& c) {
            try {
                c.addProfile("Pat", last, "", 1);
                // The mutex guards made and refused, which both threads update.
                std::lock_guard lock(m);
                ++made;
            } catch (const ServerError& e) {
                std::lock_guard lock(m);
                // Any other error kind adds 100, so the check on refused fails plainly instead of
                // passing by chance.
                refused += e.kind() == ServerError::Kind::DuplicateName ? 1 : 100;
            }
        };
        std::thread one([&] { make(*first); });
        std::thread two([&] { make(*second); });
        one.join();
        two.join();
        EXPECT_EQ(made, 1);
        EXPECT_EQ(refused, 1);
    }
}

TEST_F(ClassroomServerTest, AScoreNeedsASessionAndIsStoredOnce) {
    auto c = client();
    const long long ada = c->addProfile("Ada", "Admin", "", 1);
    userdb::ServerScore s{"key-1", "", "Quiz", "Food", {}, "5", {}, {}};
    // An empty token is answered with NoSession, not an exception.
    EXPECT_EQ(c->addScore(s), userdb::AddScoreResult::NoSession);
    s.token = logIn(ada, "");
    EXPECT_EQ(c->addScore(s), userdb::AddScoreResult::Stored);
    // The same row key sent again gives AlreadyThere, and the server still holds one row.
    EXPECT_EQ(c->addScore(s), userdb::AddScoreResult::AlreadyThere);
    EXPECT_EQ(serverScores(), 1);
}

// Rows sent together travel as arrays: each value arrives as it was (none, the word NULL, empty,
// quotes, backslashes, braces, commas), and each row gets its own result in order, a row repeated
// within the batch included.
TEST_F(ClassroomServerTest, ABatchOfScoresArrivesRowByRowAsItWasSent) {
    auto c = client();
    const std::string ada = logIn(c->addProfile("Ada", "Admin", "", 1), "");
    using Opt = std::optional<std::string>;
    // b1 carries the literal word NULL, an empty date and braces; b2 has an unknown token; b3
    // mixes backslashes, quotes, commas and braces; the last row repeats b1 within the same batch.
    const std::vector<userdb::ServerScore> rows = {
        {"b1", ada, "Quiz", "Food", Opt(), "NULL", "", "{a,b}"},
        {"b2", "no-such-token", "Quiz", "Food", Opt(), "1", Opt(), Opt()},
        {"b3", ada, "Qu\\iz", "F\"o,o}d", "x\"y\\z", Opt(), "2026-12-13", "a, b"},
        {"b1", ada, "Quiz", "Food", Opt(), "NULL", "", "{a,b}"},
    };
    using R = userdb::AddScoreResult;
    // One result per row in order: b2's NoSession does not stop b3, and the repeat of b1 gives
    // AlreadyThere.
    EXPECT_EQ(c->addScores(rows),
              (std::vector<R>{R::Stored, R::NoSession, R::Stored, R::AlreadyThere}));
    // A dash marks a null, so b1 shows no text score, the word NULL as number score and an empty
    // date as three different values; b2 was never stored.
    EXPECT_EQ(server().sql(
                  QStringLiteral("SELECT string_agg(concat_ws('|', row_key, t_activity, t_subject, "
                                 "coalesce(text_score, '-'), coalesce(number_score, '-'), "
                                 "coalesce(n_date, '-'), coalesce(n_time, '-')), ';' ORDER BY id) "
                                 "FROM lorvanta.scores"),
                  database),
              "b1|Quiz|Food|-|NULL||{a,b};b3|Qu\\iz|F\"o,o}d|x\"y\\z|-|2026-12-13|a, b");
    // An empty batch gives an empty result list.
    EXPECT_TRUE(c->addScores({}).empty());
}

TEST_F(ClassroomServerTest, NamesWithQuotesAndSqlTextAreStoredAsTheyAre) {
    auto c = client();
    // Both names hold quotes, SQL text, $$ and a backslash, so they break any query that pastes
    // them in.
    const std::string first = "O'N'); DROP x; --";
    const std::string last = "\"Robert\" $$ \\";
    const long long id = c->addProfile(first, last, "", 1);
    makeAdministrator(QString::fromStdString(first + " " + last));
    const auto listed = c->listProfiles();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, id);
    EXPECT_EQ(listed[0].firstName, first);
    EXPECT_EQ(listed[0].lastName, last);
    const std::string token = logIn(id, "");
    userdb::ServerScore s{"q", token, "Quiz'--", "Sub'ject", {}, "1", {}, {}};
    EXPECT_EQ(c->addScore(s), userdb::AddScoreResult::Stored);
    // Dollar quoting with the tag $x$ lets the condition hold the name as it is; the name contains
    // $$ but not $x$.
    EXPECT_EQ(
        serverScores(QStringLiteral("t_name = %1")
                         .arg(QStringLiteral("$x$") + QString::fromStdString(first + " " + last) +
                              QStringLiteral("$x$"))),
        1);
    // The name and subject with quotes are also accepted as query arguments, and the activity
    // comes back as stored.
    const auto lines = c->scores(token, 2, "Sub'ject", first + " " + last);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "Quiz'--");
}

TEST_F(ClassroomServerTest, ClearingKeepsADatedCopyAndIsRefusedWhileAMachineWrites) {
    auto c = client();
    const long long ada = c->addProfile("Ada", "Admin", "KEY", 1);
    makeAdministrator(QStringLiteral("Ada Admin"));
    const std::string key = logIn(ada, "KEY");
    userdb::ServerScore s{"k", key, "Quiz", "Food", {}, "5", {}, {}};
    c->addScore(s);
    // Another machine in the middle of writing a score holds the shared lock.
    test::PgSession writer(server().superConnection(database));
    writer.exec("BEGIN; SELECT pg_advisory_xact_lock_shared(hashtext('lorvanta.scores'))");
    std::string text;
    EXPECT_EQ(failureOf([&] { c->clearAll(key); }, &text), ServerError::Kind::Busy);
    EXPECT_NE(text.find("nothing was cleared"), std::string::npos) << text;
    EXPECT_EQ(serverScores(), 1);
    // COMMIT ends the transaction and releases its lock, so clearAll can go ahead.
    writer.exec("COMMIT");

    // clearAll returns the copy's name, cleared_ followed by year, month, day, hour, minute and
    // second joined by underscores.
    const std::string copy = c->clearAll(key);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^cleared_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d$"))
            .match(QString::fromStdString(copy))
            .hasMatch())
        << copy;
    EXPECT_EQ(serverScores(), 0);
    // The administrator's profile stays (it is the owner's to change), the others go.
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) FROM lorvanta.profiles"), database),
              "1");
    // The copy is made of tables named after the returned name with _scores and _profiles, holding
    // the cleared rows.
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) FROM lorvanta.%1_scores")
                               .arg(QString::fromStdString(copy)),
                           database),
              "1");
    EXPECT_EQ(server().sql(QStringLiteral("SELECT first_name FROM lorvanta.%1_profiles")
                               .arg(QString::fromStdString(copy)),
                           database),
              "Ada");
    // The copies are no more readable for the machines than the tables.
    EXPECT_NE(
        PgServer::tryAs(
            machineConnection(),
            QStringLiteral("SELECT * FROM lorvanta.%1_profiles").arg(QString::fromStdString(copy))),
        "");
}

TEST_F(ClassroomServerTest, AServerThatCannotBeUsedGivesAClearMessageAndDoesNothing) {
    auto c = client();
    c->addProfile("Ada", "Admin", "", 1);
    server().sql(QStringLiteral("CREATE DATABASE other_%1").arg(database));
    // initialise("") sets up the other_ database, whose version is then raised to 4; the empty_
    // database gets no schema at all.
    client(server().superConnection(QStringLiteral("other_") + database))->initialise("");
    server().sql(
        QStringLiteral("UPDATE lorvanta.settings SET value = '4' WHERE name = 'schema_version'"),
        QStringLiteral("other_") + database);
    server().sql(QStringLiteral("CREATE DATABASE empty_%1").arg(database));
    const int serverPort = server().port();
    struct Case {
        QString connection;
        ServerError::Kind kind;
        const char* says;
    };
    // Each case pairs a connection with the error kind and a fragment of its message: wrong
    // password, the reserved .invalid host name, SSL required, a port nobody listens on, a newer
    // schema, and no schema.
    const Case cases[] = {
        {server().tcpConnection(QStringLiteral("machine"), QStringLiteral("wrong"), database),
         ServerError::Kind::Unreachable, "password authentication failed"},
        {QStringLiteral("host=no-such-host.invalid port=%1 user=machine dbname=x").arg(serverPort),
         ServerError::Kind::Unreachable, "no-such-host.invalid"},
        {machineConnection() + QStringLiteral(" sslmode=require"), ServerError::Kind::Unreachable,
         "SSL"},
        {QStringLiteral("host=127.0.0.1 port=%1 user=machine").arg(PgServer::unusedPort()),
         ServerError::Kind::Unreachable, "Connection refused"},
        {server().tcpConnection(QStringLiteral("machine"), kMachinePassword,
                                QStringLiteral("other_") + database),
         ServerError::Kind::Schema, "is of version 4; this program works with version 3"},
        {server().tcpConnection(QStringLiteral("machine"), kMachinePassword,
                                QStringLiteral("empty_") + database),
         ServerError::Kind::Schema, "--classroom-init"},
    };
    for (const Case& t : cases) {
        auto bad = client(t.connection);
        std::string text;
        // addProfile is the probe, so each case also shows that no write gets through.
        EXPECT_EQ(failureOf([&] { bad->addProfile("Eve", "X", "", 1); }, &text), t.kind)
            << t.connection.toStdString();
        EXPECT_NE(text.find(t.says), std::string::npos)
            << t.connection.toStdString() << ": " << text;
    }
    // After every case the fixture's database still has only Ada, and the other_ database no
    // profile, so no Eve was stored.
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) FROM lorvanta.profiles"), database),
              "1");
    EXPECT_EQ(server().sql(QStringLiteral("SELECT count(*) FROM lorvanta.profiles"),
                           QStringLiteral("other_") + database),
              "0");
}

TEST_F(ClassroomServerTest, ARestartOfTheServerIsSurvivedWithoutAFailure) {
    auto c = client();
    c->addProfile("Ada", "Admin", "", 1);
    ASSERT_EQ(c->listProfiles().size(), 1u);
    // The same client is used across the restart, so its next call must reconnect instead of
    // failing.
    server().stopImmediately();
    server().start();
    EXPECT_EQ(c->listProfiles().size(), 1u);
    // describe() names the server's port.
    EXPECT_NE(c->describe().find(std::to_string(server().port())), std::string::npos);
}

}  // namespace
}  // namespace lrv
