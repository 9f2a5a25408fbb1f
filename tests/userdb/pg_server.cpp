/*
 * Runs a throwaway PostgreSQL cluster for the tests. The constructor makes a temporary folder,
 * writes the superuser's password file, runs initdb, picks a loopback port once and starts the
 * server with pg_ctl. Every tool call goes through run, which drops to the kNobody ids through
 * setpriv when the tests run as root. start and stopImmediately reuse the same folder and port, so
 * connection strings stay valid across a restart. sql and tryAs open a fresh libpq connection for
 * each call, while PgSession keeps one connection open for as long as it lives.
 */
#include "pg_server.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>
#include <vector>

namespace lrv::test {

namespace {

// The user and group id that run passes to setpriv and giveAway passes to chown, but only when the
// process runs as root.
constexpr int kNobody = 65534;

int boundPort(bool keepOpen, int* socketOut) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    // A failed socket, bind or getsockname each end in the same exception.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("no free port");
    }
    // getsockname reports the port in network byte order.
    const int port = ntohs(address.sin_port);
    if (keepOpen) {
        *socketOut = fd;
    } else {
        ::close(fd);
    }
    return port;
}

int freePort() {
    return boundPort(false, nullptr);
}

// Under root the folder and password file must belong to kNobody, since initdb and the server run
// as that user and must write the folder and read the file; a failed chown is ignored.
void giveAway(const QString& path) {
    if (::geteuid() == 0) {
        (void)::chown(QFile::encodeName(path).constData(), kNobody, kNobody);
    }
}

}  // namespace

// Called by every run. pg_config's folder is accepted only if it holds an executable initdb.
// Otherwise the subfolders of /usr/lib/postgresql are tried in reversed name order, so "16" comes
// before "15". It throws when neither way finds initdb.
QString PgServer::binFolder() {
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    // A pg_config that is missing, slow past 10 s or failing falls through to the folder scan.
    if (config.waitForFinished(10000) && config.exitCode() == 0) {
        const QString folder = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (QFileInfo(folder + QStringLiteral("/initdb")).isExecutable()) {
            return folder;
        }
    }
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& v : versions) {
        const QString folder = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        if (QFileInfo(folder + QStringLiteral("/initdb")).isExecutable()) {
            return folder;
        }
    }
    throw std::runtime_error(
        "The PostgreSQL server programs (initdb, pg_ctl) were not found: "
        "install the packages of scripts/install-deps.");
}

// As root, "tool args" becomes "setpriv --reuid=… --regid=… --clear-groups -- /bin/folder/tool
// args", because the PostgreSQL server refuses to run as root. A timeout of 120 s, a crash or a
// nonzero exit code throws with the tool's output.
void PgServer::run(const QString& tool, const QStringList& arguments) const {
    QString program = binFolder() + QLatin1Char('/') + tool;
    QStringList args = arguments;
    if (::geteuid() == 0) {
        args.prepend(program);
        args = QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                           QStringLiteral("--regid=%1").arg(kNobody),
                           QStringLiteral("--clear-groups"), QStringLiteral("--")} +
               args;
        program = QStringLiteral("setpriv");
    }
    QProcess process;
    // With both channels merged, the readAll in the exception holds stderr as well as stdout.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_folder);
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error(
            (tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()))
                .toStdString());
    }
}

PgServer::PgServer(bool durable) : m_durable(durable) {
    // A short path: the socket's full name must fit in about 100 characters.
    QByteArray pattern("/tmp/lrvpg-XXXXXX");
    // mkdtemp fills in the X's in place, so pattern then holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    m_folder = QString::fromLocal8Bit(pattern);
    giveAway(m_folder);
    const QString passwordFile = m_folder + QStringLiteral("/pw");
    QFile pw(passwordFile);
    if (!pw.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write the password file");
    }
    // initdb reads this password for "postgres" through --pwfile; only TCP logins ask for it,
    // since the local socket trusts the superuser.
    pw.write("superpass\n");
    pw.close();
    giveAway(passwordFile);
    run(QStringLiteral("initdb"),
        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-U"),
         QStringLiteral("postgres"), QStringLiteral("--auth-local=trust"),
         QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("--pwfile=") + passwordFile,
         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
         QStringLiteral("--no-sync")});
    // The port is chosen once, so start after stopImmediately listens on the same port.
    m_port = freePort();
    start();
}

// -k puts the socket in m_folder, which is why superConnection can use that folder as its host.
// fsync stays off unless the server is durable. -w makes pg_ctl return only when the server
// accepts connections.
void PgServer::start() {
    const QString options = QStringLiteral(
                                "-k %1 -p %2 -c listen_addresses=127.0.0.1 -c fsync=%3 "
                                "-c max_connections=120 -c shared_buffers=16MB")
                                .arg(m_folder)
                                .arg(m_port)
                                .arg(m_durable ? QStringLiteral("on") : QStringLiteral("off"));
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-l"),
         m_folder + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-o"), options,
         QStringLiteral("start")});
}

// Immediate mode stops without a checkpoint, as a crash would. pg_ctl fails, and run throws, when
// the server is not running.
void PgServer::stopImmediately() {
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"),
         QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

namespace {

// The postmaster and its children.
std::vector<pid_t> serverProcesses(const QString& folder) {
    // Without a postmaster.pid (a stopped server) the list is empty, so freeze and thaw do
    // nothing.
    QFile pidFile(folder + QStringLiteral("/data/postmaster.pid"));
    std::vector<pid_t> pids;
    if (!pidFile.open(QIODevice::ReadOnly)) {
        return pids;
    }
    const pid_t master = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
    pids.push_back(master);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold blanks, the part after ")" does not.
        const QString line = QString::fromLatin1(stat.readAll());
        // For "123 (postgres: checkpointer) S 100 …" the text after ") " splits into ["S", "100",
        // …], so after[1] is the parent pid 100.
        const QStringList after =
            line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        // Only direct children of the postmaster are taken.
        if (after.size() > 1 && after[1].toInt() == master) {
            pids.push_back(pid);
        }
    }
    return pids;
}

}  // namespace

void PgServer::freeze() {
    for (const pid_t pid : serverProcesses(m_folder)) {
        ::kill(pid, SIGSTOP);
    }
}

void PgServer::thaw() {
    for (const pid_t pid : serverProcesses(m_folder)) {
        ::kill(pid, SIGCONT);
    }
}

// A server that is already stopped makes stopImmediately throw; that is swallowed so the folder is
// removed either way.
PgServer::~PgServer() {
    try {
        stopImmediately();
    } catch (const std::exception&) {
        // Already stopped.
    }
    QDir(m_folder).removeRecursively();
}

// A host that is a folder path makes libpq use the Unix socket there, where the superuser is
// trusted without a password.
QString PgServer::superConnection(const QString& database) const {
    return QStringLiteral("host=%1 port=%2 user=postgres dbname=%3")
        .arg(m_folder)
        .arg(m_port)
        .arg(database);
}

// The multi-argument arg fills %2 to %4 in one pass, so a '%' inside the user or password is not
// read as a placeholder.
QString PgServer::tcpConnection(const QString& user, const QString& password,
                                const QString& database) const {
    return QStringLiteral("host=127.0.0.1 port=%1 user=%2 password=%3 dbname=%4")
        .arg(m_port)
        .arg(user, password, database);
}

// Opens and closes its own connection on each call. A failed connection and a failed statement
// each return libpq's message. value is set only on success, to "" when the result has no row or
// no column.
std::string PgServer::tryAs(const QString& connection, const QString& statement,
                            std::string* value) {
    PGconn* conn = PQconnectdb(connection.toUtf8().constData());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        PGresult* r = PQexec(conn, statement.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            error = PQresultErrorMessage(r);
        } else if (value != nullptr) {
            *value = PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        }
        PQclear(r);
    }
    PQfinish(conn);
    return error;
}

std::string PgServer::sql(const QString& statement, const QString& database) const {
    std::string value;
    const std::string error = tryAs(superConnection(database), statement, &value);
    if (!error.empty()) {
        throw std::runtime_error(error);
    }
    return value;
}

// The static socket stays bound for the whole process but never listens, so a connection there is
// refused at once; every call returns the same port.
int PgServer::unusedPort() {
    // Bound but never listening: a connection there is refused at once.
    static int fd = -1;
    static const int port = boundPort(true, &fd);
    return port;
}

PgSession::PgSession(const QString& connection)
    : m_conn(PQconnectdb(connection.toUtf8().constData())) {
    if (PQstatus(m_conn) != CONNECTION_OK) {
        throw std::runtime_error(PQerrorMessage(m_conn));
    }
}

PgSession::~PgSession() {
    PQfinish(m_conn);
}

void PgSession::exec(const char* sql) {
    PGresult* r = PQexec(m_conn, sql);
    const ExecStatusType status = PQresultStatus(r);
    // The message is copied before PQclear frees the result it points into.
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(error);
    }
}

}  // namespace lrv::test
