// The classroom server over libpq. Built as the shared module liblrv-classroom.so, so that the
// program links libpq only when a school uses classroom mode.

#include <libpq-fe.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "userdb/server/classroom_schema.h"
#include "userdb/server/classroom_server.h"

namespace lrv::userdb {

namespace {

using Kind = ServerError::Kind;

// The upgrades after version 1, in order: [i] brings version i + 1 to i + 2.
const char* const kUpgrades[] = {kClassroomUpgradeTo2Sql};
static_assert(std::size(kUpgrades) == kClassroomSchemaVersion - 1);

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A parameter: text, or SQL null.
using Param = std::optional<std::string>;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// A text array literal of `values` for one parameter: each element quoted, with '"' and '\'
// escaped, and an absent value as NULL.
std::string arrayOf(const std::vector<Param>& values) {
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
    for (std::size_t column = 0; !rows.empty() && column < rows.front().size(); ++column) {
        std::vector<Param> values;
        for (const std::vector<Param>& row : rows) {
            values.push_back(row[column]);
        }
        arrays.emplace_back(arrayOf(values));
    }
    return arrays;
}

std::string valueOf(const PGresult* r, int row, int column) {
    return PQgetisnull(r, row, column) ? std::string() : std::string(PQgetvalue(r, row, column));
}

class PgClassroomServer final : public ClassroomServer {
public:
    explicit PgClassroomServer(std::string connection) : m_connection(std::move(connection)) {}
    ~PgClassroomServer() override {
        if (m_conn != nullptr) {
            PQfinish(m_conn);
        }
    }

    std::string describe() const override {
        // The parts of the connection string that say where, read as libpq reads them.
        char* error = nullptr;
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
        const std::string where = !host.empty() ? host : hostaddr;
        if (!where.empty()) {
            text += (text.empty() ? "" : ", ") + where + (port.empty() ? "" : ":" + port);
        }
        if (!db.empty()) {
            text += (text.empty() ? "" : ", ") + std::string("database ") + db;
        }
        return text.empty() ? std::string("the default server") : text;
    }

    void connect() override { open(true); }

    std::vector<ServerProfile> listProfiles() override {
        const Result r = call("SELECT * FROM lorvanta.list_profiles()", {});
        std::vector<ServerProfile> profiles;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            profiles.push_back({std::stoll(valueOf(r.get(), i, 0)), valueOf(r.get(), i, 1),
                                valueOf(r.get(), i, 2), std::atoi(PQgetvalue(r.get(), i, 3))});
        }
        return profiles;
    }

    bool checkPassword(long long id, const std::string& typed) override {
        const Result r =
            call("SELECT lorvanta.check_password($1, $2)", {std::to_string(id), typed});
        return valueOf(r.get(), 0, 0) == "t";
    }

    long long addProfile(const std::string& first, const std::string& last,
                         const std::string& nameKey, const std::string& password,
                         int face) override {
        const Result r = call("SELECT lorvanta.add_profile($1, $2, $3, $4, $5)",
                              {first, last, nameKey, password, std::to_string(face)});
        if (PQgetisnull(r.get(), 0, 0)) {
            throw ServerError(Kind::DuplicateName, "A profile of that name exists.");
        }
        return std::stoll(valueOf(r.get(), 0, 0));
    }

    bool updateProfile(long long id, const std::string& oldPassword, const std::string& first,
                       const std::string& last, const std::string& nameKey,
                       const std::string& password, int face) override {
        const Result r = call("SELECT lorvanta.update_profile($1, $2, $3, $4, $5, $6, $7)",
                              {std::to_string(id), oldPassword, first, last, nameKey, password,
                               std::to_string(face)});
        const std::string status = valueOf(r.get(), 0, 0);
        if (status == "2") {
            throw ServerError(Kind::DuplicateName, "A profile of that name exists.");
        }
        return status == "0";
    }

    AddScoreResult addScore(const ServerScore& s) override { return addScores({s}).front(); }

    AddScoreResult addAnswer(const ServerAnswer& a) override { return addAnswers({a}).front(); }

    std::vector<AddScoreResult> addScores(const std::vector<ServerScore>& scores) override {
        std::vector<std::vector<Param>> rows;
        for (const ServerScore& s : scores) {
            rows.push_back({s.rowKey, s.nameKey, s.name, s.activity, s.subject, s.textScore,
                            s.numberScore, s.date, s.time});
        }
        return addRows(
            "SELECT lorvanta.add_score(k, n, nm, a, s, t, num, d, tm) FROM unnest($1::text[], "
            "$2::text[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[], "
            "$8::text[], $9::text[]) WITH ORDINALITY AS r(k, n, nm, a, s, t, num, d, tm, i) "
            "ORDER BY i",
            rows);
    }

    std::vector<AddScoreResult> addAnswers(const std::vector<ServerAnswer>& answers) override {
        std::vector<std::vector<Param>> rows;
        for (const ServerAnswer& a : answers) {
            rows.push_back({a.rowKey, a.nameKey, a.name, a.subjectFile, std::to_string(a.phrase),
                            std::string(a.right ? "true" : "false"), a.date, a.time});
        }
        return addRows(
            "SELECT lorvanta.add_answer(k, n, nm, f, p::bigint, r::boolean, d, tm) FROM "
            "unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[], "
            "$7::text[], $8::text[]) WITH ORDINALITY AS x(k, n, nm, f, p, r, d, tm, i) "
            "ORDER BY i",
            rows);
    }

    std::vector<ServerAnswerLine> studentAnswers(const std::string& nameKey,
                                                 const std::string& password) override {
        const Result r =
            call("SELECT * FROM lorvanta.student_answers($1, $2)", {nameKey, password});
        std::vector<ServerAnswerLine> lines;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            lines.push_back({valueOf(r.get(), i, 0), std::stoll(valueOf(r.get(), i, 1)),
                             valueOf(r.get(), i, 2) == "t", valueOf(r.get(), i, 3),
                             valueOf(r.get(), i, 4)});
        }
        return lines;
    }

    std::vector<ServerStudent> students(const std::string& adminPassword) override {
        const Result r = call("SELECT * FROM lorvanta.admin_students($1)", {adminPassword});
        std::vector<ServerStudent> list;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            list.push_back({std::stoll(valueOf(r.get(), i, 0)), valueOf(r.get(), i, 1),
                            std::atoi(PQgetvalue(r.get(), i, 2))});
        }
        return list;
    }

    std::vector<std::string> names(const std::string& adminPassword, int what) override {
        const Result r = call("SELECT * FROM lorvanta.admin_names($1, $2)",
                              {adminPassword, std::to_string(what)});
        std::vector<std::string> list;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            list.push_back(valueOf(r.get(), i, 0));
        }
        return list;
    }

    std::vector<ServerScoreLine> scores(const std::string& adminPassword, int view,
                                        const std::string& parent,
                                        const std::string& node) override {
        const Result r = call("SELECT * FROM lorvanta.admin_scores($1, $2, $3, $4)",
                              {adminPassword, std::to_string(view), parent, node});
        std::vector<ServerScoreLine> lines;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            ServerScoreLine line{valueOf(r.get(), i, 0), valueOf(r.get(), i, 1), std::nullopt,
                                 valueOf(r.get(), i, 3), valueOf(r.get(), i, 4)};
            if (!PQgetisnull(r.get(), i, 2)) {
                line.numberScore = valueOf(r.get(), i, 2);
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }

    std::string clearAll(const std::string& adminPassword) override {
        const Result r = call("SELECT lorvanta.admin_clear($1)", {adminPassword});
        return valueOf(r.get(), 0, 0);
    }

    std::vector<std::string> initialise() override {
        open(false);
        std::vector<std::string> done;
        Result r = exec("SELECT to_regnamespace('lorvanta') IS NOT NULL", {});
        const bool exists = valueOf(r.get(), 0, 0) == "t";
        const int from = exists ? storedVersion() : 1;
        if (exists && (from < 1 || from > kClassroomSchemaVersion)) {
            throw ServerError(Kind::Schema, "The classroom data on " + describe() +
                                                " is of version " + std::to_string(from) +
                                                "; this program works with version " +
                                                std::to_string(kClassroomSchemaVersion) +
                                                " and changes nothing there.");
        }
        if (exists && from == kClassroomSchemaVersion) {
            done.push_back("The classroom schema \"lorvanta\" of version " +
                           std::to_string(kClassroomSchemaVersion) + " exists already on " +
                           describe() + "; nothing was changed.");
            return done;
        }
        exec("BEGIN", {});
        try {
            if (!exists) {
                r = exec("SELECT 1 FROM pg_roles WHERE rolname = 'lorvanta_client'", {});
                if (PQntuples(r.get()) == 0) {
                    exec("CREATE ROLE lorvanta_client NOLOGIN", {});
                    done.push_back(
                        "Created the role \"lorvanta_client\" (no login): grant it to the "
                        "role the machines log in with.");
                }
                exec("CREATE SCHEMA lorvanta", {});
                exec("CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA lorvanta", {});
                execSchema(kClassroomSchemaSql);
            } else {
                // One upgrade at a time; a second machine upgrading at once waits here.
                exec("LOCK TABLE lorvanta.settings IN EXCLUSIVE MODE", {});
                if (storedVersion() != from) {
                    throw ServerError(Kind::Other, "Another upgrade ran at the same time.");
                }
            }
            for (int v = from; v < kClassroomSchemaVersion; ++v) {
                execSchema(kUpgrades[v - 1]);
            }
            exec("COMMIT", {});
        } catch (...) {
            PQexec(m_conn, "ROLLBACK");
            throw;
        }
        if (exists) {
            done.push_back("Upgraded the schema \"lorvanta\" on " + describe() + " from version " +
                           std::to_string(from) + " to version " +
                           std::to_string(kClassroomSchemaVersion) +
                           ": added the table answers and its functions.");
        } else {
            done.push_back("Created the schema \"lorvanta\" (version " +
                           std::to_string(kClassroomSchemaVersion) +
                           "): tables profiles, scores and answers, readable by no client role.");
        }
        done.push_back("Granted \"lorvanta_client\" the use of the classroom functions only.");
        return done;
    }

private:
    // One statement for all `rows`: a single transaction and a single round trip.
    std::vector<AddScoreResult> addRows(const std::string& sql,
                                        const std::vector<std::vector<Param>>& rows) {
        if (rows.empty()) {
            return {};
        }
        const Result r = call(sql, columnsOf(rows));
        std::vector<AddScoreResult> results;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            results.push_back(addResult(valueOf(r.get(), i, 0)));
        }
        if (results.size() != rows.size()) {
            throw ServerError(Kind::Other, "The server answered " + std::to_string(results.size()) +
                                               " rows for " + std::to_string(rows.size()) + ".");
        }
        return results;
    }

    static AddScoreResult addResult(const std::string& status) {
        if (status == "-1") {
            return AddScoreResult::UnknownProfile;
        }
        return status == "1" ? AddScoreResult::Stored : AddScoreResult::AlreadyThere;
    }

    // Runs `sql` with the schema of pgcrypto in place of "@crypto@".
    void execSchema(std::string sql) {
        const Result r = exec(
            "SELECT quote_ident(extnamespace::regnamespace::text) FROM pg_extension "
            "WHERE extname = 'pgcrypto'",
            {});
        const std::string crypto = valueOf(r.get(), 0, 0);
        for (std::size_t at = sql.find("@crypto@"); at != std::string::npos;
             at = sql.find("@crypto@", at)) {
            sql.replace(at, 8, crypto);
        }
        exec(sql, {});
    }

    // The version the schema holds; 0 when it cannot be read.
    int storedVersion() {
        const Result r =
            exec("SELECT value::integer FROM lorvanta.settings WHERE name = 'schema_version'", {});
        return PQntuples(r.get()) == 1 ? std::atoi(PQgetvalue(r.get(), 0, 0)) : 0;
    }

    void open(bool checkSchema) {
        if (m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK) {
            return;
        }
        if (m_conn != nullptr) {
            PQfinish(m_conn);
            m_conn = nullptr;
        }
        // Defaults first: what the connection string or service says wins.
        const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {"5", "lorvanta", m_connection.c_str(), nullptr};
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
        if (checkSchema) {
            try {
                checkVersion();
            } catch (...) {
                PQfinish(m_conn);
                m_conn = nullptr;
                throw;
            }
        }
    }

    void checkVersion() {
        Result r(PQexec(m_conn, "SELECT lorvanta.schema_version()"));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
            const std::string code = state != nullptr ? state : "";
            if (code == "3F000" || code == "42883") {
                throw ServerError(Kind::Schema, "The server " + describe() +
                                                    " holds no classroom data yet; set it up with "
                                                    "\"lorvanta --classroom-init\".");
            }
            if (code == "42501") {
                throw ServerError(Kind::Schema,
                                  "The role of this machine may not use the "
                                  "classroom functions on " +
                                      describe() + "; grant it the role \"lorvanta_client\".");
            }
            throw ServerError(Kind::Unreachable, trimmed(PQresultErrorMessage(r.get())));
        }
        const int version = std::atoi(PQgetvalue(r.get(), 0, 0));
        if (version != kClassroomSchemaVersion) {
            throw ServerError(Kind::Schema, "The classroom data on " + describe() +
                                                " is of version " + std::to_string(version) +
                                                "; this program works with version " +
                                                std::to_string(kClassroomSchemaVersion) + ".");
        }
    }

    Result exec(const std::string& sql, const std::vector<Param>& params) {
        std::vector<const char*> values;
        for (const Param& p : params) {
            values.push_back(p ? p->c_str() : nullptr);
        }
        // Without parameters several statements may run at once (the schema).
        Result r(values.empty() ? PQexec(m_conn, sql.c_str())
                                : PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()),
                                               nullptr, values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return r;
        }
        const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state != nullptr ? state : "";
        const std::string text =
            trimmed(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(m_conn));
        if (PQstatus(m_conn) != CONNECTION_OK) {
            throw ServerError(Kind::Unreachable, text);
        }
        if (code == "28P01") {
            throw ServerError(Kind::NotAllowed, text);
        }
        if (code == "55P03") {
            throw ServerError(Kind::Busy, text);
        }
        throw ServerError(Kind::Other, text);
    }

    // One call of a classroom function. A connection that broke (the server restarted) is
    // made again once; every call is safe to repeat.
    Result call(const std::string& sql, const std::vector<Param>& params) {
        open(true);
        try {
            return exec(sql, params);
        } catch (const ServerError& e) {
            if (e.kind() != Kind::Unreachable) {
                throw;
            }
        }
        PQfinish(m_conn);
        m_conn = nullptr;
        open(true);
        return exec(sql, params);
    }

    std::string m_connection;
    PGconn* m_conn = nullptr;
};

}  // namespace

}  // namespace lrv::userdb

extern "C" __attribute__((visibility("default"))) lrv::userdb::ClassroomServer*
lrv_create_classroom_server(const char* connection) {
    return new lrv::userdb::PgClassroomServer(connection != nullptr ? connection : "");
}
