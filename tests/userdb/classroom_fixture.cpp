/*
 * Sets up classroom-mode tests. One PgServer, started by the first server() call, is shared by
 * every test through a file-scope pointer and destroyed by a global test environment after the
 * last test. Each SetUp loads captions, creates a fresh numbered database, builds its schema as
 * superuser, forgets earlier sessions, and points the classroom setting file at the machine role.
 * The helpers reach the server either as that role or as superuser, and read or write the
 * machine's Users.dat directly.
 */
#include "classroom_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <cstdio>

#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "userdb/classroom.h"
#include "userdb/classroom_commands.h"
#include "userdb/forwarding.h"

namespace lrv::test {

namespace {

// Stays null until server() first runs, so tests that never need PostgreSQL never start it.
std::unique_ptr<PgServer> g_server;
// Makes each database name unique in the run; the third SetUp, for example, creates "class3".
int g_databases = 0;

// Stops the server after the last test, while the application still runs.
class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { g_server.reset(); }
};

// gtest owns the environment it is given and calls its TearDown once after all tests; the variable
// only exists so that this call runs at static initialisation.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

PgServer& ClassroomTest::server() {
    // PostgreSQL roles belong to the whole server rather than one database, so they are created
    // once with the server; "machine" can log in and gets its rights through lorvanta_client.
    if (!g_server) {
        g_server = std::make_unique<PgServer>();
        g_server->sql(QStringLiteral("CREATE ROLE lorvanta_client NOLOGIN; "
                                     "CREATE ROLE machine LOGIN PASSWORD '%1' IN ROLE "
                                     "lorvanta_client")
                          .arg(kMachinePassword));
    }
    return *g_server;
}

void ClassroomTest::SetUp() {
    ProfilesTest::SetUp();
    // Indices 1 to 199 are filled with caption(n), so tests can compare the texts the windows show
    // against caption(n).
    Captions.redim(200);
    for (int n = 1; n <= 199; ++n) {
        Captions.set(n, caption(n));
    }
    // The module sits in the built program folder; this test's program folder borrows it.
    QFile::link(QStringLiteral(LRV_TEST_PROGRAM_DIR "/lib"), programDir + QStringLiteral("lib"));
    database = QStringLiteral("class%1").arg(++g_databases);
    server().sql(QStringLiteral("CREATE DATABASE %1").arg(database));
    // Builds the schema as superuser with no administrator named; makeAdministrator later calls
    // the same method with a name.
    client(server().superConnection(database))->initialise("");
    tokens.clear();
    // Together with clearing `tokens`, this keeps sessions from an earlier test out of this one.
    userdb::forgetSessions();
    useServer(machineConnection());
}

QString ClassroomTest::machineConnection() const {
    return server().tcpConnection(QStringLiteral("machine"), kMachinePassword, database);
}

void ClassroomTest::useServer(const QString& connection) {
    QFile file(path(QStringLiteral("config/classroom.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncate replaces any earlier setting, so the most recent useServer call wins.
    file.write("# the school's server\nserver = " + connection.toUtf8() + "\n");
}

std::unique_ptr<userdb::ClassroomServer> ClassroomTest::client(const QString& connection) const {
    return userdb::createClassroomServer(connection.isEmpty() ? machineConnection() : connection);
}

std::string ClassroomTest::logIn(long long id, const std::string& password) const {
    const std::optional<std::string> token = client()->logIn(id, password);
    EXPECT_TRUE(token.has_value()) << id;
    // On refusal the EXPECT above has already failed the test, and returning an empty token lets
    // the test carry on.
    return token.value_or(std::string());
}

void ClassroomTest::makeAdministrator(const QString& name) const {
    client(server().superConnection(database))->initialise(name.toStdString());
}

userdb::ServerError::Kind ClassroomTest::failureOf(const std::function<void()>& call,
                                                   std::string* text) {
    // Only userdb::ServerError is caught; any other exception passes through to the test.
    try {
        call();
    } catch (const userdb::ServerError& e) {
        if (text != nullptr) {
            *text = e.what();
        }
        return e.kind();
    }
    ADD_FAILURE() << "no failure";
    // Reached only when `call` returns normally; ADD_FAILURE has already marked the test, so this
    // value only satisfies the return type.
    return userdb::ServerError::Kind::Other;
}

int ClassroomTest::command(const QString& option, const QStringList& arguments, QString& output) {
    std::FILE* out = std::tmpfile();
    // Ordinary output and errors share one file, so `output` keeps them in the order they were
    // written.
    const int code = userdb::runClassroomCommand(option, arguments, out, out);
    // The file position sits at the end after writing, so it is rewound before reading back.
    std::rewind(out);
    QByteArray bytes;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    std::fclose(out);
    output = QString::fromLocal8Bit(bytes);
    return code;
}

void ClassroomTest::addLocalScore(const QString& name, const QString& activity,
                                  const QString& subject, const QString& textScore) {
    data::Connection cn(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    // Every row gets the same numberScore, date and time; the login tests check this date and time
    // in the refused-rows list.
    cn.execute(
        "INSERT INTO tblscores (tName, tActivity, tSubject, textScore, numberScore, nDate, nTime) "
        "VALUES (?, ?, ?, ?, 7, '2026-12-13', '10:11:12')",
        {name.toStdString(), activity.toStdString(), subject.toStdString(),
         textScore.toStdString()});
    cn.close();
}

long long ClassroomTest::serverScores(const QString& condition) const {
    // `condition` is pasted into the SQL as it is, and the default "true" counts every row.
    return std::stoll(server().sql(
        QStringLiteral("SELECT count(*) FROM lorvanta.scores WHERE ") + condition, database));
}

void ClassroomTest::forwardKilledAfter(int sends, int batchRows) {
    client()->connect();  // the module is loaded before the fork
    // The child inherits the loaded module, so it can call the server without loading it again.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto c = client();
        int sent = 0;
        userdb::forwardScores(
            usersPath(), *c, tokens,
            [&] {
                // The callback runs once per batch sent, so the child dies right after its
                // `sends`-th batch.
                if (++sent == sends) {
                    ::kill(::getpid(), SIGKILL);
                }
            },
            batchRows);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

long long ClassroomTest::localNumber(const std::string& sql) const {
    data::Connection cn(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    data::Recordset rs(cn, sql);
    // Only the first field of the first row is read.
    return rs.field(0).number();
}

}  // namespace lrv::test
