#pragma once
// A PostgreSQL server of the test's own: a cluster made by initdb in a temporary folder,
// started by pg_ctl with its socket in that folder and a free port on 127.0.0.1 (as an
// ordinary user when the tests run as root, since the server refuses root), stopped and
// removed at the end. The local socket trusts the superuser "postgres"; TCP asks for passwords.

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

struct pg_conn;

namespace lrv::test {

class PgServer {
public:
    // Throws std::runtime_error with the tools' output when the server cannot be made. The
    // tests' server skips flushing to disk; a `durable` one flushes each commit as a school's
    // server does (for the benchmark).
    explicit PgServer(bool durable = false);
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // pg_ctl stop -m immediate (as a crash would), and start again on the same port.
    void stopImmediately();
    void start();
    // Stops every process of the server with SIGSTOP (a server that hangs: connections are
    // accepted by the system, nothing answers), and lets them go on again.
    void freeze();
    void thaw();

    int port() const { return m_port; }
    QString folder() const { return m_folder; }
    // The superuser over the socket, to `database`.
    QString superConnection(const QString& database = QStringLiteral("postgres")) const;
    // A login role over TCP.
    QString tcpConnection(const QString& user, const QString& password,
                          const QString& database) const;

    // Runs SQL as the superuser; returns the first value of the last result ("" when none).
    // Throws std::runtime_error with the server's message.
    std::string sql(const QString& statement,
                    const QString& database = QStringLiteral("postgres")) const;
    // Runs SQL over `connection`; the error message when it failed, "" when it worked; `value`
    // gets the first value of the result.
    static std::string tryAs(const QString& connection, const QString& statement,
                             std::string* value = nullptr);

    // A port on 127.0.0.1 where nothing listens.
    static int unusedPort();
    // The folder of initdb and pg_ctl.
    static QString binFolder();

private:
    void run(const QString& tool, const QStringList& arguments) const;

    QString m_folder;
    int m_port = 0;
    bool m_durable = false;
};

// One open connection, for a transaction held while the test does something else.
class PgSession {
public:
    explicit PgSession(const QString& connection);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;
    // Throws std::runtime_error with the server's message.
    void exec(const char* sql);

private:
    ::pg_conn* m_conn;
};

}  // namespace lrv::test
