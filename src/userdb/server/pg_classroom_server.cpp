// The classroom server over libpq. Built as the shared module liblrv-classroom.so, so that the
// program links libpq only when a school uses classroom mode.

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "userdb/server/classroom_schema.h"
#include "userdb/server/classroom_server.h"

namespace lrv::userdb {

namespace {

using Kind = ServerError::Kind;

// The upgrades after version 1, in order: [i] brings version i + 1 to i + 2.
const char* const kUpgrades[] = {kClassroomUpgradeTo2Sql, kClassroomUpgradeTo3Sql};
// The number of upgrade scripts must match the schema version: with version 3 there are two
// scripts, one for 1 to 2 and one for 2 to 3, and createOrUpgrade indexes them as kUpgrades[v -
// 1].
static_assert(std::size(kUpgrades) == kClassroomSchemaVersion - 1);

// Lets a Result own a PGresult, so that every result is cleared when it is replaced or goes out of
// scope, also when an exception leaves the method.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A parameter: text, or SQL null.
using Param = std::optional<std::string>;

// Drops trailing newlines and spaces, as libpq's error messages end in a newline that would break
// the sentences built from them.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// A text array literal of `values` for one parameter: each element quoted, with '"' and '\'
// escaped, and an absent value as NULL.
std::string arrayOf(const std::vector<Param>& values) {
    // The comma goes before every element after the first: "{" has size 1, so any element already
    // added makes the size larger. For example, {"a", null, "x\"y"} gives {"a",NULL,"x\"y"}.
    std::string text = "{";
    for (const Param& v : values) {
        if (text.size() > 1) {
            text += ',';
        }
        if (!v) {
            text += "NULL";
            continue;
        }
        text += '"';
        for (const char c : *v) {
            if (c == '"' || c == '\\') {
                text += '\\';
            }
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

// The parameters of one call per row turned into one array per parameter, for a call of the
// form "SELECT f(...) FROM unnest($1::text[], ...) WITH ORDINALITY".
std::vector<Param> columnsOf(const std::vector<std::vector<Param>>& rows) {
    std::vector<Param> arrays;
    // The first row gives the number of columns; no rows gives no arrays. For example, rows
    // {"t1","k1"} and {"t2",null} become the two parameters {"t1","t2"} and {"k1",NULL}.
    for (std::size_t column = 0; !rows.empty() && column < rows.front().size(); ++column) {
        std::vector<Param> values;
        for (const std::vector<Param>& row : rows) {
            values.push_back(row[column]);
        }
        arrays.emplace_back(arrayOf(values));
    }
    return arrays;
}

// A key naming one call, so that the server knows the call again when it is repeated after
// a broken connection.
std::string requestKey() {
    // Four random 32-bit values, each written as eight hex digits, give a key of 32 characters.
    std::random_device random;
    std::string key;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
        key += part;
    }
    return key;
}

// A call the server did not answer in time: the connection is given up, not tried again.
class Silent : public ServerError {
public:
    using ServerError::ServerError;
};

// An SQL null reads as the empty string, so callers that must tell null from empty text test
// PQgetisnull themselves.
std::string valueOf(const PGresult* r, int row, int column) {
    return PQgetisnull(r, row, column) ? std::string() : std::string(PQgetvalue(r, row, column));
}

// One connection per object, opened lazily by call() and opened again once when it breaks. Every
// classroom operation is a function in the schema "lorvanta", called with text parameters and read
// back in text form.
class PgClassroomServer final : public ClassroomServer {
public:
    explicit PgClassroomServer(std::string connection) : m_connection(std::move(connection)) {}
    // m_conn is null after any failed open or a silent server, so only a live or broken handle is
    // finished here.
    ~PgClassroomServer() override {
        if (m_conn != nullptr) {
            PQfinish(m_conn);
        }
    }

    std::string describe() const override {
        // The parts of the connection string that say where, read as libpq reads them.
        char* error = nullptr;
        // The string is parsed as libpq parses it in open(), where it is expanded as the dbname
        // value. When it cannot be parsed, the whole string is shown in quotes and libpq's error
        // text is freed unread.
        PQconninfoOption* options = PQconninfoParse(m_connection.c_str(), &error);
        if (options == nullptr) {
            PQfreemem(error);
            return "\"" + m_connection + "\"";
        }
        std::string host, hostaddr, port, db, service;
        for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
            const std::string value = o->val != nullptr ? o->val : "";
            const std::string key = o->keyword;
            if (key == "host")
                host = value;
            else if (key == "hostaddr")
                hostaddr = value;
            else if (key == "port")
                port = value;
            else if (key == "dbname")
                db = value;
            else if (key == "service")
                service = value;
        }
        PQconninfoFree(options);
        std::string text;
        if (!service.empty()) {
            text = "service \"" + service + "\"";
        }
        // The host name is preferred over the numeric address. For example, "host=db port=5433
        // dbname=school" reads as "db:5433, database school".
        const std::string where = !host.empty() ? host : hostaddr;
        if (!where.empty()) {
            text += (text.empty() ? "" : ", ") + where + (port.empty() ? "" : ":" + port);
        }
        if (!db.empty()) {
            text += (text.empty() ? "" : ", ") + std::string("database ") + db;
        }
        // Nothing given means that libpq's defaults decide where the connection goes.
        return text.empty() ? std::string("the default server") : text;
    }

    // Opens the connection and checks the schema version at once, so that a missing or wrong
    // schema shows before the first real call.
    void connect() override { open(true); }

    std::vector<ServerProfile> listProfiles() override {
        const Result r = call("SELECT * FROM lorvanta.list_profiles()", {});
        std::vector<ServerProfile> profiles;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            // The columns are read by position: id, two text columns, an integer and a boolean,
            // with "t" being the text form of true.
            profiles.push_back({std::stoll(valueOf(r.get(), i, 0)), valueOf(r.get(), i, 1),
                                valueOf(r.get(), i, 2), std::atoi(PQgetvalue(r.get(), i, 3)),
                                valueOf(r.get(), i, 4) == "t"});
        }
        return profiles;
    }

    bool checkPassword(long long id, const std::string& typed) override {
        const Result r =
            call("SELECT lorvanta.check_password($1, $2)", {std::to_string(id), typed});
        // A null or false answer both give false.
        return valueOf(r.get(), 0, 0) == "t";
    }

    std::optional<std::string> logIn(long long id, const std::string& typed) override {
        const Result r = call("SELECT lorvanta.log_in($1, $2)", {std::to_string(id), typed});
        // A null answer means that the login was refused; otherwise the column holds the text the
        // function returned.
        if (PQgetisnull(r.get(), 0, 0)) {
            return std::nullopt;
        }
        return valueOf(r.get(), 0, 0);
    }

    long long addProfile(const std::string& first, const std::string& last,
                         const std::string& password, int face) override {
        // The request key lets the server recognise this call when call() repeats it after a
        // reconnect, so that a profile is not added twice.
        const Result r = call("SELECT lorvanta.add_profile($1, $2, $3, $4, $5)",
                              {first, last, password, std::to_string(face), requestKey()});
        if (PQgetisnull(r.get(), 0, 0)) {
            throw ServerError(Kind::DuplicateName, "A profile of that name exists.");
        }
        return std::stoll(valueOf(r.get(), 0, 0));
    }

    bool updateProfile(long long id, const std::string& oldPassword, const std::string& first,
                       const std::string& last, const std::string& password,
                       int face) override {
        const Result r = call("SELECT lorvanta.update_profile($1, $2, $3, $4, $5, $6, $7)",
                              {std::to_string(id), oldPassword, first, last, password,
                               std::to_string(face), requestKey()});
        // Status "2" is a name clash and "0" a success; any other status returns false.
        const std::string status = valueOf(r.get(), 0, 0);
        if (status == "2") {
            throw ServerError(Kind::DuplicateName, "A profile of that name exists.");
        }
        return status == "0";
    }

    std::vector<FormerName> formerNames(const std::string& token) override {
        // The rename time comes back as whole seconds since the epoch, rounded down.
        const Result r = call(
            "SELECT name, floor(extract(epoch FROM renamed))::bigint FROM "
            "lorvanta.former_names($1)",
            {token});
        std::vector<FormerName> names;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            names.push_back({valueOf(r.get(), i, 0), std::stoll(valueOf(r.get(), i, 1))});
        }
        return names;
    }

    // A batch of one; front() exists because addRows throws unless it gets exactly one result per
    // row.
    AddScoreResult addScore(const ServerScore& s) override { return addScores({s}).front(); }

    AddScoreResult addAnswer(const ServerAnswer& a) override { return addAnswers({a}).front(); }

    std::vector<AddScoreResult> addScores(const std::vector<ServerScore>& scores) override {
        std::vector<std::vector<Param>> rows;
        for (const ServerScore& s : scores) {
            // The order here must match the columns of unnest in the statement below; absent
            // optional values go as NULL array elements.
            rows.push_back({s.token, s.rowKey, s.activity, s.subject, s.textScore, s.numberScore,
                            s.date, s.time});
        }
        // WITH ORDINALITY numbers the unnested rows, and ORDER BY i returns the results in the
        // order of `scores`.
        return addRows(
            "SELECT lorvanta.add_score(tk, k, a, s, t, num, d, tm) FROM unnest($1::text[], "
            "$2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[], "
            "$8::text[]) WITH ORDINALITY AS r(tk, k, a, s, t, num, d, tm, i) ORDER BY i",
            rows);
    }

    std::vector<AddScoreResult> addAnswers(const std::vector<ServerAnswer>& answers) override {
        std::vector<std::vector<Param>> rows;
        for (const ServerAnswer& a : answers) {
            // The phrase and the right flag are sent as text and cast back to bigint and boolean
            // in the statement.
            rows.push_back({a.token, a.rowKey, a.subjectFile, std::to_string(a.phrase),
                            std::string(a.right ? "true" : "false"), a.date, a.time});
        }
        return addRows(
            "SELECT lorvanta.add_answer(tk, k, f, p::bigint, r::boolean, d, tm) FROM "
            "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], "
            "$7::text[]) WITH ORDINALITY AS x(tk, k, f, p, r, d, tm, i) ORDER BY i",
            rows);
    }

    std::vector<ServerAnswerLine> studentAnswers(const std::string& token) override {
        const Result r = call("SELECT * FROM lorvanta.student_answers($1)", {token});
        std::vector<ServerAnswerLine> lines;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            // Column 2 is a boolean in text form, and column 1 must not be null, as stoll throws
            // on empty text.
            lines.push_back({valueOf(r.get(), i, 0), std::stoll(valueOf(r.get(), i, 1)),
                             valueOf(r.get(), i, 2) == "t", valueOf(r.get(), i, 3),
                             valueOf(r.get(), i, 4)});
        }
        return lines;
    }

    std::vector<ServerStudent> students(const std::string& adminToken) override {
        const Result r = call("SELECT * FROM lorvanta.admin_students($1)", {adminToken});
        std::vector<ServerStudent> list;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            // atoi reads a null column, which libpq returns as empty text, as 0.
            list.push_back({std::stoll(valueOf(r.get(), i, 0)), valueOf(r.get(), i, 1),
                            std::atoi(PQgetvalue(r.get(), i, 2))});
        }
        return list;
    }

    std::vector<std::string> names(const std::string& adminToken, int what) override {
        const Result r = call("SELECT * FROM lorvanta.admin_names($1, $2)",
                              {adminToken, std::to_string(what)});
        std::vector<std::string> list;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            list.push_back(valueOf(r.get(), i, 0));
        }
        return list;
    }

    std::vector<ServerScoreLine> scores(const std::string& adminToken, int view,
                                        const std::string& parent,
                                        const std::string& node) override {
        const Result r = call("SELECT * FROM lorvanta.admin_scores($1, $2, $3, $4)",
                              {adminToken, std::to_string(view), parent, node});
        std::vector<ServerScoreLine> lines;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            // Column 2 is the only one kept as absent when null; the other columns read null as
            // empty text.
            ServerScoreLine line{valueOf(r.get(), i, 0), valueOf(r.get(), i, 1), std::nullopt,
                                 valueOf(r.get(), i, 3), valueOf(r.get(), i, 4)};
            if (!PQgetisnull(r.get(), i, 2)) {
                line.numberScore = valueOf(r.get(), i, 2);
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }

    std::string clearAll(const std::string& adminToken) override {
        const Result r = call("SELECT lorvanta.admin_clear($1)", {adminToken});
        // Returns the function's text answer as it is, or empty text for null.
        return valueOf(r.get(), 0, 0);
    }

    std::vector<std::string> initialise(const std::string& administrator) override {
        // Opened without the version check, because the schema may not exist yet or may still be
        // of an older version.
        open(false);
        std::vector<std::string> done;
        Result r = exec("SELECT to_regnamespace('lorvanta') IS NOT NULL", {});
        const bool exists = valueOf(r.get(), 0, 0) == "t";
        // A new install counts as version 1, so that after the base schema every upgrade runs. A
        // schema whose version cannot be read counts as 0 and is refused below.
        const int from = exists ? storedVersion() : 1;
        if (exists && (from < 1 || from > kClassroomSchemaVersion)) {
            throw ServerError(Kind::Schema, "The classroom data on " + describe() +
                                                " is of version " + std::to_string(from) +
                                                "; this program works with version " +
                                                std::to_string(kClassroomSchemaVersion) +
                                                " and changes nothing there.");
        }
        // Creation, upgrade and the naming of the administrator form one transaction: a failure at
        // any step, such as an unknown administrator, leaves nothing created or changed.
        exec("BEGIN", {});
        try {
            if (exists && from == kClassroomSchemaVersion) {
                done.push_back("The classroom schema \"lorvanta\" of version " +
                               std::to_string(kClassroomSchemaVersion) + " exists already on " +
                               describe() + "; nothing was changed.");
            } else {
                createOrUpgrade(exists, from, done);
            }
            if (!administrator.empty()) {
                // Matches the typed name by its case-folded key with the same collation as the
                // schema. Zero matches, or more than one, throw and roll everything back.
                r = exec(
                    "SELECT lorvanta.set_administrator(id), first_name || ' ' || last_name "
                    "FROM lorvanta.profiles WHERE name_key = upper($1::text COLLATE " +
                        foldCollation() + ")",
                    {administrator});
                if (PQntuples(r.get()) != 1) {
                    throw ServerError(Kind::Other, "There is no profile \"" + administrator +
                                                       "\" on " + describe() +
                                                       ": make it at a machine's login first.");
                }
                done.push_back("\"" + valueOf(r.get(), 0, 1) + "\" is the administrator.");
            }
            exec("COMMIT", {});
        } catch (...) {
            if (m_conn != nullptr) {
                // PQexec is used directly so that the rollback cannot throw over the original
                // exception. It is skipped when a silent server has already closed the connection.
                PQclear(PQexec(m_conn, "ROLLBACK"));
            }
            throw;
        }
        return done;
    }

private:
    // Runs inside the transaction begun by initialise(), so the role, schemas, extension and
    // timeouts all come or go together.
    void createOrUpgrade(bool exists, int from, std::vector<std::string>& done) {
        if (!exists) {
            // The role is created only when missing, since roles belong to the whole cluster and
            // may exist from another database.
            const Result r = exec("SELECT 1 FROM pg_roles WHERE rolname = 'lorvanta_client'", {});
            if (PQntuples(r.get()) == 0) {
                exec("CREATE ROLE lorvanta_client NOLOGIN", {});
                done.push_back(
                    "Created the role \"lorvanta_client\" (no login): grant it to the role the "
                    "machines log in with.");
            }
            exec("CREATE SCHEMA lorvanta", {});
        } else {
            // One upgrade at a time; a second machine upgrading at once waits here.
            exec("LOCK TABLE lorvanta.settings IN EXCLUSIVE MODE", {});
            // The version is read again after the lock is held. If another machine committed an
            // upgrade while this one waited, the number differs from `from` and this attempt
            // stops.
            if (storedVersion() != from) {
                throw ServerError(Kind::Other, "Another upgrade ran at the same time.");
            }
        }
        // pgcrypto in a schema of its own that no client role may use: its functions are for
        // the classroom functions, not for the machines.
        exec("CREATE SCHEMA IF NOT EXISTS lorvanta_crypto; "
             "REVOKE ALL ON SCHEMA lorvanta_crypto FROM PUBLIC",
             {});
        const Result r = exec(
            "SELECT extnamespace::regnamespace::text FROM pg_extension WHERE extname = 'pgcrypto'",
            {});
        // pgcrypto is installed in lorvanta_crypto when absent and moved there from "lorvanta". In
        // any other schema it stays where it is, and execSchema uses whatever schema it is in.
        if (PQntuples(r.get()) == 0) {
            exec("CREATE EXTENSION pgcrypto WITH SCHEMA lorvanta_crypto", {});
        } else if (valueOf(r.get(), 0, 0) == "lorvanta") {
            exec("ALTER EXTENSION pgcrypto SET SCHEMA lorvanta_crypto", {});
        }
        if (!exists) {
            execSchema(kClassroomSchemaSql);
        }
        // For example, from version 2 with version 3 current, only kUpgrades[1] runs; from a new
        // install with version 3, kUpgrades[0] and kUpgrades[1] run after the base schema.
        for (int v = from; v < kClassroomSchemaVersion; ++v) {
            execSchema(kUpgrades[v - 1]);
        }
        // The password functions of the versions before named pgcrypto's schema of then.
        execSchema(kClassroomCryptoSql);
        // Defaults for every session of this database; this program sets shorter ones itself.
        exec("DO $$ BEGIN "
             "EXECUTE format('ALTER DATABASE %I SET statement_timeout = ''30s''', "
             "current_database()); "
             "EXECUTE format('ALTER DATABASE %I SET lock_timeout = ''10s''', current_database()); "
             "EXECUTE format('ALTER DATABASE %I SET idle_in_transaction_session_timeout = "
             "''60s''', current_database()); END $$",
             {});
        // The lines pushed to `done` are the report initialise() returns to its caller.
        if (exists) {
            done.push_back("Upgraded the schema \"lorvanta\" on " + describe() +
                           " from version " + std::to_string(from) + " to version " +
                           std::to_string(kClassroomSchemaVersion) + ".");
        } else {
            done.push_back("Created the schema \"lorvanta\" (version " +
                           std::to_string(kClassroomSchemaVersion) +
                           "): tables profiles, scores and answers, readable by no client role.");
        }
        done.push_back("Granted \"lorvanta_client\" the use of the classroom functions only.");
        done.push_back(
            "Set for every session of this database: statement_timeout 30s, lock_timeout 10s, "
            "idle_in_transaction_session_timeout 60s.");
    }

    // The collation that folds letter case for every alphabet, as the login does; "C" when the
    // server has none (then only ASCII letters fold).
    std::string foldCollation() {
        // The collation name is returned quoted, ready to follow COLLATE in SQL.
        const Result r =
            exec("SELECT count(*) FROM pg_collation WHERE collname = 'und-x-icu'", {});
        return valueOf(r.get(), 0, 0) != "0" ? "\"und-x-icu\"" : "\"C\"";
    }

    // One statement for all `rows`: a single transaction and a single round trip.
    std::vector<AddScoreResult> addRows(const std::string& sql,
                                        const std::vector<std::vector<Param>>& rows) {
        // An empty batch makes no round trip and returns no results.
        if (rows.empty()) {
            return {};
        }
        const Result r = call(sql, columnsOf(rows));
        std::vector<AddScoreResult> results;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            results.push_back(addResult(valueOf(r.get(), i, 0)));
        }
        // Each row must give exactly one status; callers such as addScore rely on this.
        if (results.size() != rows.size()) {
            throw ServerError(Kind::Other, "The server answered " + std::to_string(results.size()) +
                                               " rows for " + std::to_string(rows.size()) + ".");
        }
        return results;
    }

    // "-1" means no session and "-2" refused; "1" means stored, and any other status reads as
    // already there.
    static AddScoreResult addResult(const std::string& status) {
        if (status == "-1") {
            return AddScoreResult::NoSession;
        }
        if (status == "-2") {
            return AddScoreResult::Refused;
        }
        return status == "1" ? AddScoreResult::Stored : AddScoreResult::AlreadyThere;
    }

    // Runs `sql` with the schema of pgcrypto in place of "@crypto@" and the folding collation
    // in place of "@fold@".
    void execSchema(std::string sql) {
        // Called only after createOrUpgrade has installed or found pgcrypto, so the query gives
        // its schema name, quoted as an identifier where needed.
        const Result r = exec(
            "SELECT quote_ident(extnamespace::regnamespace::text) FROM pg_extension "
            "WHERE extname = 'pgcrypto'",
            {});
        const std::string crypto = valueOf(r.get(), 0, 0);
        for (std::size_t at = sql.find("@crypto@"); at != std::string::npos;
             at = sql.find("@crypto@", at)) {
            // Eight is the length of "@crypto@"; the search resumes where the replacement starts.
            sql.replace(at, 8, crypto);
        }
        const std::string fold = "COLLATE " + foldCollation();
        for (std::size_t at = sql.find("@fold@"); at != std::string::npos;
             at = sql.find("@fold@", at)) {
            // Six is the length of "@fold@".
            sql.replace(at, 6, fold);
        }
        // Without parameters, exec sends the script as one query, so a script of many statements
        // runs in order and stops at its first error.
        exec(sql, {});
    }

    // The version the schema holds; 0 when it cannot be read.
    int storedVersion() {
        const Result r =
            exec("SELECT value::integer FROM lorvanta.settings WHERE name = 'schema_version'", {});
        // atoi gives 0 for text that is not a number as well, and 0 is outside every valid
        // version.
        return PQntuples(r.get()) == 1 ? std::atoi(PQgetvalue(r.get(), 0, 0)) : 0;
    }

    void open(bool checkSchema) {
        // A live connection is kept; a broken one is closed before a new one is made.
        if (m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK) {
            return;
        }
        if (m_conn != nullptr) {
            PQfinish(m_conn);
            m_conn = nullptr;
        }
        // Defaults first: what the connection string or service says wins. Keepalives and the
        // TCP user timeout notice a server or network gone silent while a call waits.
        const std::string timeout = std::to_string(kCallSeconds * 1000);
        // Both arrays end in nullptr, as libpq requires. The timeout for tcp_user_timeout is in
        // milliseconds.
        const char* keys[] = {"connect_timeout",    "application_name", "keepalives",
                              "keepalives_idle",    "keepalives_interval",
                              "keepalives_count",   "tcp_user_timeout", "dbname",
                              nullptr};
        const char* values[] = {"5", "lorvanta", "1", "5", "2", "3", timeout.c_str(),
                                m_connection.c_str(), nullptr};
        // The last argument 1 expands the dbname value as a full connection string. Because dbname
        // comes last, what it says overrides the defaults listed before it.
        m_conn = PQconnectdbParams(keys, values, 1);
        if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) {
            const std::string cause =
                m_conn != nullptr ? trimmed(PQerrorMessage(m_conn)) : "out of memory";
            if (m_conn != nullptr) {
                PQfinish(m_conn);
                m_conn = nullptr;
            }
            throw ServerError(Kind::Unreachable, cause);
        }
        // The server's notices (a restart announced, say) are nothing for the student.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        // A failure in the session settings or the version check closes the connection again, so
        // that the next open() starts afresh instead of finding a live connection that was never
        // checked.
        try {
            // The server ends what this program leaves waiting, whatever the database says.
            exec("SET statement_timeout = '" + std::to_string(kStatementSeconds) +
                     "s'; SET lock_timeout = '5s'; SET idle_in_transaction_session_timeout = "
                     "'10s'",
                 {});
            if (checkSchema) {
                // Throws Kind::Schema when the schema is missing, of another version, or not
                // usable by this role.
                checkVersion();
            }
        } catch (...) {
            PQfinish(m_conn);
            m_conn = nullptr;
            throw;
        }
    }

    void checkVersion() {
        try {
            const Result r = exec("SELECT lorvanta.schema_version()", {});
            // The version function's answer, compared as a number with the version this program
            // was built for.
            const int version = std::atoi(PQgetvalue(r.get(), 0, 0));
            if (version != kClassroomSchemaVersion) {
                throw ServerError(Kind::Schema, "The classroom data on " + describe() +
                                                    " is of version " + std::to_string(version) +
                                                    "; this program works with version " +
                                                    std::to_string(kClassroomSchemaVersion) + ".");
            }
        } catch (const ServerError& e) {
            // Errors that already have a kind, such as Schema from the check above or Unreachable,
            // pass on unchanged; only Kind::Other is read by its SQLSTATE.
            if (e.kind() != Kind::Other) {
                throw;
            }
            // 3F000 is an unknown schema and 42883 an unknown function: both mean the schema was
            // never set up on this server.
            if (m_lastCode == "3F000" || m_lastCode == "42883") {
                throw ServerError(Kind::Schema, "The server " + describe() +
                                                    " holds no classroom data yet; set it up with "
                                                    "\"lorvanta --classroom-init\".");
            }
            // 42501 is insufficient privilege: the schema exists, but this login role lacks
            // lorvanta_client.
            if (m_lastCode == "42501") {
                throw ServerError(Kind::Schema,
                                  "The role of this machine may not use the "
                                  "classroom functions on " +
                                      describe() + "; grant it the role \"lorvanta_client\".");
            }
            // Any other failure here leaves the connection unusable for classroom calls, so it is
            // reported as an unreachable server.
            throw ServerError(Kind::Unreachable, e.what());
        }
    }

    // Waits up to the call's deadline for the socket to be readable; false when it was not.
    bool waitForAnswer(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            // The time left is measured again on each pass, so repeated interruptions never
            // stretch the wait past the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd fd{PQsocket(m_conn), POLLIN, 0};
            const int n = ::poll(&fd, 1, static_cast<int>(left.count()));
            if (n > 0) {
                return true;
            }
            // An interrupted poll (EINTR) simply waits again with the time that is left.
            if (n < 0 && errno != EINTR) {
                return true;  // PQconsumeInput reports what is wrong
            }
        }
    }

    // Gives up a connection whose server does not answer: closing it is all that is sure to
    // return at once (a cancel request would wait for the same silent server).
    [[noreturn]] void silent() {
        // Closing here makes call() open a new connection on the next operation; Silent is not
        // retried within the current one.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw Silent(Kind::Unreachable, "The server " + describe() + " did not answer within " +
                                            std::to_string(kCallSeconds) + " seconds.");
    }

    // Runs `sql` without blocking past kCallSeconds. It returns the result on success and
    // otherwise throws a ServerError whose kind comes from the SQLSTATE, with m_lastCode kept for
    // callers such as checkVersion.
    Result exec(const std::string& sql, const std::vector<Param>& params) {
        std::vector<const char*> values;
        for (const Param& p : params) {
            // An absent parameter is passed as a null pointer, which libpq sends as SQL null.
            values.push_back(p ? p->c_str() : nullptr);
        }
        // Cleared first, so that a code from an earlier failure is never read after this call.
        m_lastCode.clear();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kCallSeconds);
        // Without parameters several statements may run at once (the schema).
        const int sent =
            values.empty() ? PQsendQuery(m_conn, sql.c_str())
                           : PQsendQueryParams(m_conn, sql.c_str(), static_cast<int>(values.size()),
                                               nullptr, values.data(), nullptr, nullptr, 0);
        if (sent == 0) {
            throw ServerError(Kind::Unreachable, trimmed(PQerrorMessage(m_conn)));
        }
        // The last result, or the first error (the statements after an error do not run).
        Result r;
        for (;;) {
            while (PQisBusy(m_conn) != 0) {
                if (!waitForAnswer(deadline)) {
                    silent();
                }
                // On a read error the wait stops; the following PQgetResult then reports the
                // failure.
                if (PQconsumeInput(m_conn) == 0) {
                    break;
                }
            }
            Result next(PQgetResult(m_conn));
            if (!next) {
                break;
            }
            const ExecStatusType status = PQresultStatus(next.get());
            // r is replaced only while it holds a success, so it ends as the first error or as the
            // last result. For example, with results OK, error and OK, r keeps the error.
            if (!r || (PQresultStatus(r.get()) == PGRES_COMMAND_OK ||
                       PQresultStatus(r.get()) == PGRES_TUPLES_OK)) {
                r = std::move(next);
            }
            // After an error on a dead connection no more results can come, so the loop stops
            // instead of waiting.
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
                PQstatus(m_conn) != CONNECTION_OK) {
                break;
            }
        }
        // No result at all is treated as a failure, whose text comes from the connection.
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return r;
        }
        const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        m_lastCode = state != nullptr ? state : "";
        const std::string text =
            trimmed(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(m_conn));
        // A broken connection is reported as Kind::Unreachable whatever the SQLSTATE, which is
        // what makes call() reconnect and try again.
        if (PQstatus(m_conn) != CONNECTION_OK) {
            throw ServerError(Kind::Unreachable, text);
        }
        // The server's own sentence, without "ERROR:" and the lines of context after it.
        const char* primary = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const std::string said = primary != nullptr ? primary : text;
        // 28P01 is a wrong password and 28000 an invalid authorisation.
        if (m_lastCode == "28P01" || m_lastCode == "28000") {
            throw ServerError(Kind::NotAllowed, said);
        }
        // 55P03 is lock_not_available, which the session's lock_timeout raises.
        if (m_lastCode == "55P03") {
            throw ServerError(Kind::Busy, said);
        }
        // Data the server does not take (class 22: too long, not valid text, a NUL) and rows
        // too large for an index.
        if (m_lastCode.rfind("22", 0) == 0 || m_lastCode == "54000") {
            throw ServerError(Kind::Refused, said);
        }
        throw ServerError(Kind::Other, said);
    }

    // One call of a classroom function. A connection that broke (the server restarted) is
    // made again once; every call is safe to repeat. A server that stayed silent is not asked
    // again in the same call.
    Result call(const std::string& sql, const std::vector<Param>& params) {
        // Opening also checks the schema; a failure there is thrown at once, without the retry
        // below.
        open(true);
        try {
            return exec(sql, params);
        } catch (const Silent&) {
            throw;
        } catch (const ServerError& e) {
            // Only a broken connection is retried. Errors in the SQL itself, refusals and a busy
            // lock would fail the same way a second time.
            if (e.kind() != Kind::Unreachable) {
                throw;
            }
        }
        // Closed before reopening, because open() would return at once if libpq still reported the
        // old handle as OK.
        PQfinish(m_conn);
        m_conn = nullptr;
        open(true);
        // The second attempt has no retry; whatever it throws reaches the caller.
        return exec(sql, params);
    }

    // The connection string as given, used both to connect and to describe the server.
    std::string m_connection;
    // Null whenever no connection is open; every failed open, silent server and retry sets it back
    // to null.
    PGconn* m_conn = nullptr;
    std::string m_lastCode;  // the SQLSTATE of the last failed statement
};

}  // namespace

}  // namespace lrv::userdb

// Exported with C linkage and default visibility, so that the program can find this function by
// name in the shared module. The caller owns the returned object, and a null connection string
// counts as empty.
extern "C" __attribute__((visibility("default"))) lrv::userdb::ClassroomServer*
lrv_create_classroom_server(const char* connection) {
    return new lrv::userdb::PgClassroomServer(connection != nullptr ? connection : "");
}
