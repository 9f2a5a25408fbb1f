#pragma once

// Internal to the data layer: the shared connection state and small helpers over the engine.

#include <sqlite3.h>

#include <memory>
#include <string>

#include "data/db_error.h"
#include "data/sql_value.h"

namespace lrv::data::detail {

struct ConnectionState {
    sqlite3* db = nullptr;
    std::string path;

    ~ConnectionState() { close(); }
    bool isOpen() const { return db != nullptr; }
    void close();
    // The handle; throws DbError (errc::kMisuse) when the connection was closed.
    sqlite3* handle() const;
};

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// "name" with inner quotes doubled: for names of our own tables and columns.
std::string quoteName(const std::string& name);

// A DbError for the engine's result code rc, with a text for the user naming the file and the
// real cause. `statement` (when given) is the one that failed: it tells a table whose keys are
// used up from a full disk.
DbError engineError(sqlite3* db, int rc, const std::string& path);
DbError engineError(sqlite3* db, sqlite3_stmt* statement, int rc, const std::string& path);

// Prepares one statement; throws engineError. `tail` (optional) receives the rest of the text.
Statement prepare(sqlite3* db, const std::string& sql, const std::string& path,
                  const char** tail = nullptr);

// Binds parameters to ?1..?n; throws DbError when their number differs from the statement's.
void bindAll(sqlite3_stmt* statement, const SqlParameters& parameters, const std::string& path);

// Steps a statement to its end, ignoring rows; throws engineError.
void runToEnd(sqlite3* db, sqlite3_stmt* statement, const std::string& path);

// The value of a result column.
SqlValue columnValue(sqlite3_stmt* statement, int column);

}  // namespace lrv::data::detail
