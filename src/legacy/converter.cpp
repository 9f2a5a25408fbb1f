#include "legacy/converter.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "data/connection_string.h"
#include "legacy/jet_reader.h"

namespace lrv::legacy {
namespace fs = std::filesystem;
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string sqlName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

struct TargetColumn {
    std::string type;
    bool notNull = false;
};

struct StatementFreer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFreer>;

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        throw LegacyError("The converted database cannot be written: " + message + ".");
    }
    return Statement(statement);
}

// Columns of a table of the new file by lower-case name; empty when the table does not exist.
std::map<std::string, TargetColumn> targetColumns(sqlite3* db, const std::string& table) {
    std::map<std::string, TargetColumn> columns;
    Statement statement = prepare(db, "PRAGMA table_info(" + sqlName(table) + ")");
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 2));
        columns[lower(name ? name : "")] = {type ? type : "",
                                            sqlite3_column_int(statement.get(), 3) != 0};
    }
    return columns;
}

const char* declaredType(const JetColumn& column) {
    switch (column.kind) {
        case ValueKind::Integer:
            return "INTEGER";
        case ValueKind::Real:
            return "REAL";
        case ValueKind::Bytes:
            return "BLOB";
        case ValueKind::Text:
        case ValueKind::DateTime:
            return "TEXT";
    }
    return "TEXT";
}

// A table the kind's schema does not have gets the original's columns; a single whole-number
// key becomes the row key, so that the stored order is the key order as everywhere else.
void createTable(sqlite3* db, const JetTable& table) {
    int keyColumns = 0;
    for (const JetColumn& column : table.columns) {
        keyColumns += column.keyPosition > 0 ? 1 : 0;
    }
    std::string sql = "CREATE TABLE " + sqlName(table.name) + " (";
    for (size_t c = 0; c < table.columns.size(); ++c) {
        const JetColumn& column = table.columns[c];
        sql += (c > 0 ? ", " : "") + sqlName(column.name) + " " + declaredType(column);
        if (keyColumns == 1 && column.keyPosition > 0 && column.kind == ValueKind::Integer) {
            sql += " PRIMARY KEY AUTOINCREMENT";
        }
    }
    sql += ")";
    Statement statement = prepare(db, sql);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        throw LegacyError(
            "The converted database cannot be written: " + std::string(sqlite3_errmsg(db)) + ".");
    }
}

void addColumn(sqlite3* db, const std::string& table, const JetColumn& column) {
    Statement statement = prepare(db, "ALTER TABLE " + sqlName(table) + " ADD COLUMN " +
                                          sqlName(column.name) + " " + declaredType(column));
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        throw LegacyError(
            "The converted database cannot be written: " + std::string(sqlite3_errmsg(db)) + ".");
    }
}

// Results keep their date and time apart, as this program stores them.
std::string dateValue(const std::string& column, double days) {
    const std::string name = lower(column);
    if (name == "ndate") {
        return formatJetDateOnly(days);
    }
    if (name == "ntime") {
        return formatJetTimeOnly(days);
    }
    return formatJetDate(days);
}

void bindValue(sqlite3_stmt* statement, int index, const JetColumn& column, const JetValue& value,
               bool notNull) {
    if (value.isNull) {
        if (notNull && (column.kind == ValueKind::Text || column.kind == ValueKind::DateTime)) {
            sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
        } else {
            sqlite3_bind_null(statement, index);
        }
        return;
    }
    switch (column.kind) {
        case ValueKind::Integer:
            sqlite3_bind_int64(statement, index, value.integer);
            return;
        case ValueKind::Real:
            sqlite3_bind_double(statement, index, value.real);
            return;
        case ValueKind::DateTime: {
            const std::string text = dateValue(column.name, value.real);
            sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            return;
        }
        case ValueKind::Text:
            sqlite3_bind_text(statement, index, value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_STATIC);
            return;
        case ValueKind::Bytes:
            // An empty binary stays a binary, not null.
            sqlite3_bind_blob(statement, index, value.bytes.empty() ? "" : value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_STATIC);
            return;
    }
}

void writeTable(sqlite3* db, const JetTable& table) {
    if (lower(table.name) == "tblgate" || lower(table.name).rfind("sqlite_", 0) == 0) {
        throw LegacyError("The table \"" + table.name +
                          "\" cannot be converted: its name is "
                          "reserved in this program's format.");
    }
    if (table.columns.empty()) {
        return;
    }
    auto columns = targetColumns(db, table.name);
    // Where each column of the original goes: the column of the same name, except for the name
    // of a virtual subject, which is read by its position (the second column) whatever it was
    // called.
    std::vector<std::string> targets;
    for (const JetColumn& column : table.columns) {
        targets.push_back(column.name);
    }
    if (lower(table.name) == "tblparents" && !columns.empty() && targets.size() >= 2 &&
        columns.find(lower(targets[1])) == columns.end()) {
        const bool nameTaken =
            std::any_of(targets.begin(), targets.end(),
                        [](const std::string& name) { return lower(name) == "tparentname"; });
        if (!nameTaken) {
            targets[1] = "tParentName";
        }
    }
    if (columns.empty()) {
        createTable(db, table);
    } else {
        for (size_t c = 0; c < table.columns.size(); ++c) {
            if (columns.find(lower(targets[c])) == columns.end()) {
                addColumn(db, table.name, table.columns[c]);
            }
        }
    }
    columns = targetColumns(db, table.name);
    std::string names;
    std::string marks;
    for (size_t c = 0; c < table.columns.size(); ++c) {
        names += (c > 0 ? ", " : "") + sqlName(targets[c]);
        marks += c > 0 ? ", ?" : "?";
    }
    Statement insert = prepare(
        db, "INSERT INTO " + sqlName(table.name) + " (" + names + ") VALUES (" + marks + ")");
    for (const JetRow& row : table.rows) {
        sqlite3_reset(insert.get());
        sqlite3_clear_bindings(insert.get());
        for (size_t c = 0; c < table.columns.size(); ++c) {
            const JetColumn& column = table.columns[c];
            bindValue(insert.get(), static_cast<int>(c) + 1, column, row.values[c],
                      columns[lower(targets[c])].notNull);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            throw LegacyError("A row of the table \"" + table.name +
                              "\" cannot be converted: " + sqlite3_errmsg(db) + ".");
        }
    }
}

void flushToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw LegacyError("The converted database cannot be written to the disk.");
    }
    ::close(fd);
}

std::string temporaryName(const std::string& path) {
    const fs::path p(path);
    for (int n = 1;; ++n) {
        const fs::path candidate =
            p.parent_path() / ("." + p.filename().string() + ".converting-" +
                               std::to_string(::getpid()) + "-" + std::to_string(n));
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error))) {
            return candidate.string();
        }
    }
}

}  // namespace

std::optional<data::DatabaseKind> kindForFileName(const std::string& path,
                                                  const std::string& languageCode) {
    const std::string name = lower(fs::path(path).filename().string());
    const std::string extension = lower(fs::path(path).extension().string());
    if (name == lower(data::kUserDatabaseFileName)) {
        return data::DatabaseKind::User;
    }
    if (extension == "." + lower(languageCode)) {
        return data::DatabaseKind::InstalledSubject;
    }
    if (extension == ".v" + lower(languageCode)) {
        return data::DatabaseKind::VirtualSubject;
    }
    return std::nullopt;
}

std::string keptOriginalName(const std::string& path) {
    std::error_code error;
    std::string candidate = path + ".jet4";
    for (int n = 2; fs::exists(fs::symlink_status(candidate, error)); ++n) {
        candidate = path + ".jet4-" + std::to_string(n);
    }
    return candidate;
}

void writeTables(data::Connection& connection, const std::vector<JetTable>& tables) {
    data::Transaction transaction(connection);
    for (const JetTable& table : tables) {
        writeTable(connection.nativeHandle(), table);
    }
    transaction.commit();
}

std::string convertJet4File(const std::string& path, data::DatabaseKind kind,
                            const ConvertOptions& options) {
    if (!isJet4File(path)) {
        throw LegacyError("The file \"" + path + "\" is not a database of the earlier format.");
    }
    return installConverted(path, kind, readJetFileIsolated(path, options.readLimit));
}

std::string installConverted(const std::string& path, data::DatabaseKind kind,
                             const std::vector<JetTable>& tables) {
    const std::string temporary = temporaryName(path);
    std::error_code ignored;
    try {
        data::createDatabase(temporary, kind);
        data::Connection connection(data::makeConnectionString(temporary, data::passwordFor(kind)));
        // The new file is nobody's until it is renamed: write it without waiting for the disk
        // at every step, then flush it once before it takes the original's place.
        connection.execute("PRAGMA synchronous = OFF");
        writeTables(connection, tables);
        connection.close();
        flushToDisk(temporary);
    } catch (const std::exception& e) {
        fs::remove(temporary, ignored);
        throw LegacyError("The file \"" + path + "\" cannot be converted: " + e.what());
    }

    const std::string kept = keptOriginalName(path);
    std::error_code error;
    fs::rename(path, kept, error);
    if (error) {
        fs::remove(temporary, ignored);
        throw LegacyError("The file \"" + path + "\" cannot be converted: it cannot be renamed (" +
                          error.message() + ").");
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::rename(kept, path, ignored);
        fs::remove(temporary, ignored);
        throw LegacyError("The file \"" + path +
                          "\" cannot be converted: the converted file "
                          "cannot take its place (" +
                          error.message() + ").");
    }
    return kept;
}

}  // namespace lrv::legacy
