#pragma once
// A fixture for classroom mode: one PostgreSQL server for the whole test program (started at
// the first test that needs it), a fresh database with the classroom schema for each test, the
// login role "machine" every student machine uses, and the login window's program and data
// folders with the classroom setting pointing at the test's database.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "../profiles/profiles_fixture.h"
#include "pg_server.h"
#include "userdb/forwarding.h"
#include "userdb/server/classroom_server.h"

namespace lrv::test {

class ClassroomTest : public ProfilesTest {
protected:
    void SetUp() override;

    static PgServer& server();
    // The role of the student machines over TCP, to this test's database.
    QString machineConnection() const;
    // Names `connection` in the system classroom file of this test.
    void useServer(const QString& connection);
    std::unique_ptr<userdb::ClassroomServer> client(const QString& connection = QString()) const;

    // Logs profile `id` in with `password` (folded) and returns its session token; fails the
    // test when the password is refused.
    std::string logIn(long long id, const std::string& password) const;
    // Makes the profile of `name` ("First Last") the administrator, as the owner does.
    void makeAdministrator(const QString& name) const;

    // The kind of server error `call` throws (its text into `text`); a test failure when none.
    static userdb::ServerError::Kind failureOf(const std::function<void()>& call,
                                               std::string* text = nullptr);

    // Runs a classroom command and returns its exit code; `output` gets its output and error text.
    static int command(const QString& option, const QStringList& arguments, QString& output);

    // Adds a score row to the machine's Users.dat as an activity does.
    void addLocalScore(const QString& name, const QString& activity, const QString& subject,
                       const QString& textScore);
    // Forwards the machine's Users.dat (with `tokens`) in a child process, `batchRows` rows a
    // batch, killed with
    // SIGKILL right after its `sends`-th batch reached the server (before anything is marked).
    void forwardKilledAfter(int sends, int batchRows);
    // The single number `sql` reads from the machine's Users.dat (a count).
    long long localNumber(const std::string& sql) const;
    // Superuser's count of rows of lorvanta.scores meeting `condition`.
    long long serverScores(const QString& condition = QStringLiteral("true")) const;

    QString database;
    // The sessions of the students logged in on the test's machine, by folded name.
    userdb::SessionTokens tokens;
    static inline const QString kMachinePassword = QStringLiteral("class-pass");
};

}  // namespace lrv::test
