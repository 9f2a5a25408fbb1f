#include "data/sqlite_util.h"

#include <cerrno>
#include <cstring>
#include <type_traits>

namespace lrv::data::detail {

void ConnectionState::close() {
    if (db != nullptr) {
        // Recordsets keep no statements open, so the handle closes at once.
        sqlite3_close_v2(db);
        // Resetting db to null makes a second close do nothing and makes handle() throw kMisuse
        // from then on.
        db = nullptr;
    }
}

sqlite3* ConnectionState::handle() const {
    if (db == nullptr) {
        throw DbError(errc::kMisuse, "The connection to the database \"" + path + "\" is closed.");
    }
    return db;
}

// Each double quote inside the name is doubled, so a"b becomes "a""b" and cannot end the quoted
// name early.
std::string quoteName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

namespace {

// The largest signed 64-bit number, which is the highest key the engine can generate.
constexpr long long kLargestKey = 9223372036854775807LL;

// The system's words for the engine's last failed file access ("" when there was none). Only
// kept for errors of opening, reading and writing, so only told with them.
std::string systemCause(sqlite3* db) {
    const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
    return error != 0 ? std::string(std::strerror(error)) : std::string();
}

bool noRoom(sqlite3* db) {
    const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
    return error == ENOSPC || error == EDQUOT;
}

std::string withCause(const std::string& message, const std::string& cause) {
    // The cause is added in parentheses only when it is not empty and differs from the engine's
    // own message.
    return cause.empty() || cause == message ? message : message + " (" + cause + ")";
}

long long pragmaNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return -1;
    }
    Statement statement(raw);
    return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int64(raw, 0) : -1;
}

// The table whose generated keys are used up, when `statement` adds a row to it.
std::string tableOutOfKeys(sqlite3* db, sqlite3_stmt* statement) {
    const char* text = statement != nullptr ? sqlite3_sql(statement) : nullptr;
    sqlite3_stmt* raw = nullptr;
    // sqlite_sequence holds the largest key handed out for each AUTOINCREMENT table. A table whose
    // entry has reached kLargestKey can take no more generated keys. Without the statement's text
    // there is nothing to match, so an empty name comes back.
    if (text == nullptr || sqlite3_prepare_v2(db, "SELECT name FROM sqlite_sequence WHERE seq >= ?",
                                              -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return {};
    }
    Statement query(raw);
    sqlite3_bind_int64(raw, 1, kLargestKey);
    const std::string sql = text;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        // Among the tables that are out of keys, the first whose name occurs in the statement's
        // SQL text is chosen. For example, an INSERT INTO tblscores names tblscores once tblscores
        // reaches the limit.
        if (name != nullptr && sql.find(name) != std::string::npos) {
            return name;
        }
    }
    return {};
}

// The engine says "full" for three causes: no room on the disk, the database's own size limit,
// and a table whose generated keys have reached the largest number. Only the first is a full disk.
DbError fullError(sqlite3* db, sqlite3_stmt* statement, const std::string& path) {
    // The causes are tried in order: used-up keys, then the page limit, then the disk. With no
    // handle, only the disk message is left.
    if (db != nullptr) {
        if (const std::string table = tableOutOfKeys(db, statement); !table.empty()) {
            return DbError(errc::kConstraint, "No more rows can be added to the table \"" + table +
                                                  "\" of the database \"" + path +
                                                  "\": its key numbers are used up (the largest, " +
                                                  std::to_string(kLargestKey) + ", is taken).");
        }
        const long long pages = pragmaNumber(db, "PRAGMA page_count");
        const long long limit = pragmaNumber(db, "PRAGMA max_page_count");
        if (pages > 0 && limit > 0 && pages >= limit) {
            return DbError(errc::kConstraint, "The database \"" + path +
                                                  "\" has reached its largest size; nothing "
                                                  "more can be stored in it.");
        }
    }
    return DbError(errc::kFull, "No room is left on the disk for the database \"" + path +
                                    "\"; the change was not stored.");
}

}  // namespace

DbError engineError(sqlite3* db, int rc, const std::string& path) {
    return engineError(db, nullptr, rc, path);
}

DbError engineError(sqlite3* db, sqlite3_stmt* statement, int rc, const std::string& path) {
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Masking with 0xff keeps the primary code of an extended one. For example, SQLITE_IOERR_WRITE
    // (778) becomes SQLITE_IOERR (10), and SQLITE_CONSTRAINT_UNIQUE (2067) becomes
    // SQLITE_CONSTRAINT (19).
    switch (rc & 0xff) {
        case SQLITE_BUSY:
            return DbError(errc::kBusy, "The database \"" + path +
                                            "\" is in use by another program. Please try again.");
        case SQLITE_LOCKED:
            // A conflict inside this process (a table in use by another statement), not a lock
            // of another program.
            return DbError(errc::kBusy,
                           "The database \"" + path +
                               "\" is in use by another task of this program: " + message + ".");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return DbError(errc::kCorrupt,
                           "The database \"" + path + "\" is damaged or is not a database.");
        case SQLITE_READONLY:
            return DbError(errc::kReadOnly,
                           "The database \"" + path + "\" cannot be changed: " + message + ".");
        case SQLITE_FULL:
            return fullError(db, statement, path);
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            // A failed file access for lack of room is reported as a full disk. The null handle
            // skips the key and size checks, which belong only to SQLITE_FULL.
            if (noRoom(db)) {
                return fullError(nullptr, nullptr, path);
            }
            return DbError(rc & 0xff, "The database \"" + path + "\" cannot be read or written: " +
                                          withCause(message, systemCause(db)) + ".");
        case SQLITE_CONSTRAINT:
            return DbError(errc::kConstraint, "The change cannot be stored in the database \"" +
                                                  path + "\": " + message + ".");
        default:
            return DbError(rc & 0xff, "Error in the database \"" + path + "\": " + message + ".");
    }
}

Statement prepare(sqlite3* db, const std::string& sql, const std::string& path, const char** tail) {
    sqlite3_stmt* raw = nullptr;
    // When tail is given, it receives the point in sql where the first statement ends, so a text
    // of several statements can be prepared one at a time. An empty text succeeds with a null
    // statement.
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, tail);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        throw engineError(db, rc, path);
    }
    return statement;
}

void bindAll(sqlite3_stmt* statement, const SqlParameters& parameters, const std::string& path) {
    int expected = sqlite3_bind_parameter_count(statement);
    // The count must match exactly. "a = ? AND b = ?" with one value throws kRange, saying it
    // takes 2 values but 1 were given.
    if (expected != static_cast<int>(parameters.size())) {
        throw DbError(errc::kRange, "The query on the database \"" + path + "\" takes " +
                                        std::to_string(expected) + " values, but " +
                                        std::to_string(parameters.size()) + " were given.");
    }
    for (int i = 0; i < expected; ++i) {
        // The engine counts parameters from 1, while the vector counts from 0.
        int index = i + 1;
        int rc = std::visit(
            [&](const auto& value) -> int {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    return sqlite3_bind_null(statement, index);
                } else if constexpr (std::is_same_v<T, long long>) {
                    return sqlite3_bind_int64(statement, index, value);
                } else if constexpr (std::is_same_v<T, double>) {
                    return sqlite3_bind_double(statement, index, value);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    // The length is passed, so a text with zero bytes inside is bound whole.
                    // SQLITE_TRANSIENT makes the engine take its own copy of the bytes.
                    return sqlite3_bind_text64(statement, index, value.data(), value.size(),
                                               SQLITE_TRANSIENT, SQLITE_UTF8);
                } else {
                    // An empty vector has no data pointer; zeroblob keeps it a 0-byte blob.
                    if (value.empty()) {
                        return sqlite3_bind_zeroblob(statement, index, 0);
                    }
                    return sqlite3_bind_blob64(statement, index, value.data(), value.size(),
                                               SQLITE_TRANSIENT);
                }
            },
            parameters[static_cast<std::size_t>(i)]);
        if (rc != SQLITE_OK) {
            throw engineError(sqlite3_db_handle(statement), rc, path);
        }
    }
}

void runToEnd(sqlite3* db, sqlite3_stmt* statement, const std::string& path) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    // SQLITE_DONE is the only success. Any other code becomes a DbError that carries the
    // statement, so a table that is out of keys can be named.
    if (rc != SQLITE_DONE) {
        throw engineError(db, statement, rc, path);
    }
}

SqlValue columnValue(sqlite3_stmt* statement, int column) {
    // Each value is copied out of the engine, so it outlives the next step. The column's storage
    // class picks the alternative, and SQLITE_NULL falls to the default, nullptr.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return static_cast<long long>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_TEXT: {
            const auto* text = sqlite3_column_text(statement, column);
            // The size is read after the text, so it counts the bytes of the text form.
            int size = sqlite3_column_bytes(statement, column);
            return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        }
        case SQLITE_BLOB: {
            const auto* data =
                static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
            int size = sqlite3_column_bytes(statement, column);
            // A zero-length blob can come back as a null pointer, which reads as no bytes.
            return data == nullptr ? Bytes() : Bytes(data, data + size);
        }
        default:
            return nullptr;
    }
}

}  // namespace lrv::data::detail
