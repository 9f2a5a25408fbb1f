/*
 * Implements Recordset and Field on the engine's C interface. Opening prepares the query under an
 * authorizer that records the tables it reads. A read-only query of exactly one table in a simple
 * SELECT shape is rewritten to fetch rowids; it becomes updatable and can read its values a page
 * at a time later. Any other query is stepped through in full and stays read-only. Edits gather
 * values by position until update writes them by rowid and rereads the row. A Field holds a copy
 * of one value and, for a long binary column, where to read the rest from the file.
 */
#include "data/recordset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "data/query_shape.h"
#include "data/sqlite_util.h"

namespace lrv::data {

namespace detail {

// A long binary value not read yet: where to find it.
struct LazyValue {
    // Shared, so that reading a value checks whether this connection is still open, even after the
    // recordset is closed.
    std::shared_ptr<ConnectionState> connection;
    std::string table;
    std::string column;
    long long rowid = 0;
};

namespace {

// Lower-cases byte by byte; table and column names, and the texts "true" and "false", are compared
// in this form.
std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// A null text never matches; the engine returns one as the declared type of an expression column.
bool containsNoCase(const char* text, const char* word) {
    return text != nullptr && lower(text).find(word) != std::string::npos;
}

struct Column {
    std::string name;    // as the query names it
    std::string origin;  // the table's column (updatable recordsets only)
    bool lazy = false;   // long binary: only its length is read when the recordset opens
};

struct Row {
    long long rowid = 0;
    std::vector<SqlValue> values;
    bool loaded = true;  // false: only the key is known yet
    bool gone = false;   // the row was deleted from the file before its values were read
};

// Rows whose values are read together when the first of them is needed.
constexpr std::size_t kPageRows = 256;

// The tables a statement reads, and whether a view stands between.
struct Reads {
    std::set<std::string> tables;
    bool throughView = false;
};

// Authorizer callback, called while a statement is prepared. Each column read reports its table,
// and a non-null last argument means the read comes through a view or trigger. It answers
// SQLITE_OK every time, so it only watches and never refuses.
int collectReads(void* data, int action, const char* table, const char*, const char*,
                 const char* viewOrTrigger) {
    auto* reads = static_cast<Reads*>(data);
    if (action == SQLITE_READ && table != nullptr) {
        // Lower-cased so that "Items" and "items" count as one table, and so they match the
        // lower-cased origin tables tested in openQuery.
        reads->tables.insert(lower(table));
        if (viewOrTrigger != nullptr) {
            reads->throughView = true;
        }
    }
    return SQLITE_OK;
}

}  // namespace

// The state behind one Recordset: its columns, its rows (keys and, once read, values), the cursor
// and any edit in progress. Every public call reaches it through checked, which throws once it is
// closed.
struct RecordsetState {
    std::shared_ptr<ConnectionState> connection;
    std::vector<Column> columns;
    std::unordered_map<std::string, int> positions;  // lower-case name -> first position
    // Values are read a page at a time when first needed, so that opening a recordset over a
    // large table costs its keys only.
    mutable std::vector<Row> rows;
    long cursor = 0;  // -1: before the first row; rows.size(): past the last
    bool open = true;
    bool readOnly = true;
    std::string table;       // the one table of an updatable recordset
    std::string rowSelect;   // its select list and FROM, for reading one row by rowid
    std::string pageSelect;  // rowid and the select list, up to the test of the rowids
    // Set by remove: the cursor already names the row that followed, so the next moveNext only
    // clears this flag instead of stepping.
    bool currentDeleted = false;
    enum class Edit { None, AddNew, Change } edit = Edit::None;
    // Values set and not stored yet, keyed by field position; update turns them into one INSERT or
    // UPDATE.
    std::map<int, SqlValue> pending;  // by position

    const std::string& path() const { return connection->path; }

    // Every engine call passes through here, so a closed recordset or a closed connection fails
    // with kMisuse before a stale handle is used.
    sqlite3* handle() const {
        if (!open) {
            throw DbError(errc::kMisuse, "The recordset is closed.");
        }
        if (!connection->isOpen()) {
            throw DbError(errc::kMisuse, "The connection to the database \"" + path() +
                                             "\" was closed: its rows can no longer be used.");
        }
        return connection->db;
    }

    void openQuery(const std::string& sql, const SqlParameters& parameters);
    bool openKeyset(sqlite3* db, const std::string& sql, sqlite3_stmt* original,
                    const SqlParameters& parameters);
    void openAsGiven(sqlite3* db, sqlite3_stmt* original, const SqlParameters& parameters);
    Row readRow(long long rowid) const;
    void loadPage(std::size_t index) const;

    int positionOf(const std::string& name) const {
        auto found = positions.find(lower(name));
        if (found == positions.end()) {
            throw DbError(errc::kRange, "The query on the database \"" + path() +
                                            "\" has no field named \"" + name + "\".");
        }
        return found->second;
    }
    void checkPosition(int position) const {
        if (position < 0 || position >= static_cast<int>(columns.size())) {
            throw DbError(errc::kRange, "The query on the database \"" + path() +
                                            "\" has no field at position " +
                                            std::to_string(position) + " (it has " +
                                            std::to_string(columns.size()) + ").");
        }
    }
    bool hasCurrent() const {
        return !currentDeleted && cursor >= 0 && cursor < static_cast<long>(rows.size());
    }
    // A deleted current row is reported first, so the user learns the row is gone rather than that
    // an end was reached.
    void requireCurrent() const {
        if (currentDeleted) {
            throw DbError(errc::kError, "The current row has been deleted.");
        }
        if (!hasCurrent()) {
            throw DbError(errc::kError, rows.empty()
                                            ? "There is no current row: the query returned no rows."
                                            : "There is no current row: the beginning or the end "
                                              "of the rows has been reached.");
        }
    }
    void requireWritable() const {
        if (readOnly) {
            throw DbError(errc::kReadOnly, "The rows of this query on the database \"" + path() +
                                               "\" cannot be changed (it reads a view, several "
                                               "tables or computed values).");
        }
    }
    void requireRows() const {
        if (rows.empty()) {
            throw DbError(errc::kError, "There is no current row: the query returned no rows.");
        }
    }

    const SqlValue& valueAt(int position) const;
    Field makeField(int position) const;
    void set(int position, SqlValue value);
    void update();
    void remove();
};

// The authorizer is installed only for the prepare, where it sees every table read. It is removed
// on both the success and the error path, so later statements on the connection run unwatched.
void RecordsetState::openQuery(const std::string& sql, const SqlParameters& parameters) {
    sqlite3* db = handle();
    Reads reads;
    sqlite3_set_authorizer(db, collectReads, &reads);
    const char* tail = nullptr;
    Statement original;
    try {
        original = prepare(db, sql, path(), &tail);
    } catch (...) {
        sqlite3_set_authorizer(db, nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    // An empty Statement means the text held no statement at all, such as only blanks or a
    // comment.
    if (!original) {
        throw DbError(errc::kError, "The query on the database \"" + path() + "\" is empty.");
    }
    // The engine compiles only the first statement. Anything other than blanks and ';' after it is
    // refused rather than dropped without notice.
    if (tail != nullptr && std::string(tail).find_first_not_of(" \t\r\n;") != std::string::npos) {
        throw DbError(errc::kError, "The query on the database \"" + path() +
                                        "\" holds more than one statement.");
    }
    // Bound on the original now: openAsGiven steps it as it is, and openKeyset binds the same list
    // again on its rewritten text.
    bindAll(original.get(), parameters, path());

    int count = sqlite3_column_count(original.get());
    for (int i = 0; i < count; ++i) {
        Column column;
        column.name = sqlite3_column_name(original.get(), i);
        positions.emplace(lower(column.name), i);
        columns.push_back(column);
    }

    // Updatable only when the statement writes nothing, reads exactly one table and no view, and
    // every result column comes straight from a column of that table in the main database. An
    // expression such as count(*) has no origin table and makes the whole query read-only.
    bool oneTable = count > 0 && sqlite3_stmt_readonly(original.get()) && !reads.throughView &&
                    reads.tables.size() == 1;
    for (int i = 0; oneTable && i < count; ++i) {
        const char* origin = sqlite3_column_table_name(original.get(), i);
        const char* database = sqlite3_column_database_name(original.get(), i);
        oneTable = origin != nullptr && database != nullptr && std::string(database) == "main" &&
                   reads.tables.count(lower(origin)) == 1;
    }
    // openKeyset may decline. The original statement has not been stepped yet, so openAsGiven can
    // still run it.
    if (oneTable && openKeyset(db, sql, original.get(), parameters)) {
        return;
    }
    openAsGiven(db, original.get(), parameters);
}

// One table: read its rowids and values in key order, long binaries by length only.
bool RecordsetState::openKeyset(sqlite3* db, const std::string& sql, sqlite3_stmt* original,
                                const SqlParameters& parameters) {
    // Rewrites the text around its top-level FROM. With "SELECT a, b FROM t WHERE x ORDER BY a
    // LIMIT 5", keys and values come from "SELECT rowid, a, b FROM t WHERE x ORDER BY a LIMIT 5"
    // (names quoted). With no ORDER BY and no LIMIT, only "SELECT rowid FROM t WHERE x" is run,
    // and its keys are sorted here.
    QueryShape shape = analyseQuery(sql);
    if (!shape.simpleSelect) {
        return false;
    }
    std::string items;
    // Worked on a copy, so columns keeps no origins or lazy flags when the rewrite is given up.
    std::vector<Column> described = columns;
    for (std::size_t i = 0; i < described.size(); ++i) {
        int index = static_cast<int>(i);
        // The table column behind each result column: with "SELECT a AS b" the field is named b,
        // but writes and lazy reads use a.
        described[i].origin = sqlite3_column_origin_name(original, index);
        // A column whose declared type contains "blob", in any case, reads only length(). That
        // length stands as its value, and makeField attaches where to read the content.
        described[i].lazy = containsNoCase(sqlite3_column_decltype(original, index), "blob");
        std::string name = quoteName(described[i].origin);
        items += ", " + (described[i].lazy ? "length(" + name + ")" : name);
    }
    // The text between FROM and LIMIT (source, WHERE, ORDER BY) and the LIMIT clause are copied as
    // written, so the placeholders in them keep their relative order.
    std::string from = sql.substr(shape.fromEnd, shape.limitStart - shape.fromEnd);
    std::string limit = sql.substr(shape.limitStart, shape.end - shape.limitStart);
    // Without a sort of its own the keys come in key order, and the values of a run of rows
    // can be read later by one range of keys: read the keys only now.
    const bool keysOnly = !shape.hasOrderBy;
    // Without a limit the keys may come in any order and are sorted here: the engine can then
    // read them from a small index instead of from every page of the table.
    const bool sortHere = keysOnly && limit.find_first_not_of(" \t\r\n;") == std::string::npos;
    std::string keyset = "SELECT rowid" + (keysOnly ? std::string() : items) + " FROM" + from +
                         (shape.hasOrderBy || sortHere ? "" : " ORDER BY rowid ") + limit;

    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, keyset.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;  // the text was not as simple as it looked: take it as given
    }
    Statement statement(raw);
    // The rewrite drops any placeholder in the select list, which changes the count. The query
    // then runs as given rather than with shifted parameters.
    if (sqlite3_bind_parameter_count(raw) != static_cast<int>(parameters.size())) {
        return false;
    }
    bindAll(raw, parameters, path());
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        Row row;
        row.rowid = sqlite3_column_int64(raw, 0);
        // Keys-only rows wait for loadPage. With an ORDER BY the values come with the keys, since
        // the rows are then not in key order.
        row.loaded = !keysOnly;
        if (!keysOnly) {
            row.values.reserve(described.size());
            for (std::size_t i = 0; i < described.size(); ++i) {
                row.values.push_back(columnValue(raw, static_cast<int>(i) + 1));
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        throw engineError(db, rc, path());
    }
    // loadPage relies on ascending keys within a page.
    if (sortHere) {
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return a.rowid < b.rowid; });
    }
    columns = std::move(described);
    // openQuery made every column come from one table, so column 0 names it.
    table = sqlite3_column_table_name(original, 0);
    // items starts with ", ", which substr(2) drops: ", a, b" becomes "a, b". readRow's values
    // therefore start at 0, while pageSelect's start at 1, after rowid.
    rowSelect = "SELECT " + items.substr(2) + " FROM " + quoteName(table);
    pageSelect = "SELECT rowid" + items + " FROM " + quoteName(table) + " WHERE rowid ";
    readOnly = false;
    return true;
}

// Steps the bound statement to its end and keeps every value. These rows keep rowid 0 and are
// loaded from the start, so loadPage never reads them.
void RecordsetState::openAsGiven(sqlite3* db, sqlite3_stmt* original,
                                 const SqlParameters& parameters) {
    (void)parameters;  // bound to `original` already
    int count = static_cast<int>(columns.size());
    int rc;
    while ((rc = sqlite3_step(original)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < count; ++i) {
            row.values.push_back(columnValue(original, i));
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        throw engineError(db, rc, path());
    }
    readOnly = true;
}

// Rereads one row after an insert or a change, so the recordset shows what the file holds,
// defaults included. A rowid with no row throws kError.
Row RecordsetState::readRow(long long rowid) const {
    sqlite3* db = handle();
    Statement statement = prepare(db, rowSelect + " WHERE rowid = ?", path());
    bindAll(statement.get(), {rowid}, path());
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) {
        throw DbError(errc::kError, "The row is no longer in the database \"" + path() + "\".");
    }
    if (rc != SQLITE_ROW) {
        throw engineError(db, rc, path());
    }
    Row row;
    row.rowid = rowid;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        row.values.push_back(columnValue(statement.get(), static_cast<int>(i)));
    }
    return row;
}

// Reads the values of the page of rows that holds `index` with one statement.
void RecordsetState::loadPage(std::size_t index) const {
    if (rows[index].loaded) {
        return;
    }
    // The page runs forward from index over at most kPageRows unloaded rows and stops at a loaded
    // one. For example, index 300 among 1000 unloaded rows reads rows 300 to 555.
    std::size_t begin = index;
    std::size_t end = index;
    while (end < rows.size() && end - begin < kPageRows && !rows[end].loaded) {
        ++end;
    }
    sqlite3* db = handle();
    // Keys close together are read by their range. Keys spread over a large table (the rows a
    // condition picked) are read by their list, so that the rows between are never read.
    const std::size_t count = end - begin;
    // Keys are ascending within a page. For example, 256 keys from 1000 to 1400 span 400, under
    // 512, and are read by BETWEEN. Keys from 1000 to 90000 are read by IN with 256 placeholders.
    // Rows in a range that the query's condition left out come back too and are passed over below.
    const bool dense =
        static_cast<unsigned long long>(rows[end - 1].rowid - rows[begin].rowid) < 2 * count;
    std::string sql = pageSelect;
    SqlParameters keys;
    if (dense) {
        sql += "BETWEEN ? AND ?";
        keys = {rows[begin].rowid, rows[end - 1].rowid};
    } else {
        sql += "IN (?";
        sql.reserve(sql.size() + 2 * count + 20);
        for (std::size_t i = begin; i < end; ++i) {
            keys.emplace_back(rows[i].rowid);
            if (i > begin) {
                sql += ",?";
            }
        }
        sql += ')';
    }
    // Sorted so that results and page rows can be merged in one forward pass.
    sql += " ORDER BY rowid";
    Statement statement = prepare(db, sql, path());
    bindAll(statement.get(), keys, path());
    std::size_t next = begin;
    int rc;
    // Merges the results with the page rows. A page row whose key is passed without a match was
    // deleted since the keys were read. A result key not on the page is skipped. Stepping stops
    // once every page row is settled.
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW && next < end) {
        const long long rowid = sqlite3_column_int64(statement.get(), 0);
        while (next < end && rows[next].rowid < rowid) {
            rows[next].loaded = true;  // not in the file any more
            rows[next].gone = true;
            ++next;
        }
        if (next < end && rows[next].rowid == rowid) {
            Row& row = rows[next++];
            row.values.reserve(columns.size());
            for (std::size_t i = 0; i < columns.size(); ++i) {
                row.values.push_back(columnValue(statement.get(), static_cast<int>(i) + 1));
            }
            row.loaded = true;
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        throw engineError(db, rc, path());
    }
    // Page rows beyond the last result are gone too.
    for (; next < end; ++next) {
        rows[next].loaded = true;
        rows[next].gone = true;
    }
}

// While editing, a pending value wins, and a new row shows null for every field not set, without
// needing a current row. Otherwise the current row's page is loaded on its first read.
const SqlValue& RecordsetState::valueAt(int position) const {
    static const SqlValue null = nullptr;
    // Called only for its checks on the recordset and the connection.
    handle();
    checkPosition(position);
    if (edit != Edit::None) {
        auto found = pending.find(position);
        if (found != pending.end()) {
            return found->second;
        }
        if (edit == Edit::AddNew) {
            return null;
        }
    }
    requireCurrent();
    loadPage(static_cast<std::size_t>(cursor));
    const Row& row = rows[static_cast<std::size_t>(cursor)];
    if (row.gone) {
        throw DbError(errc::kError, "The row is no longer in the database \"" + path() + "\".");
    }
    return row.values[static_cast<std::size_t>(position)];
}

// The Field takes a copy of the value. A stored, non-null long binary also gets a LazyValue with
// its table, column and rowid, so its content is read only if bytes or text is asked for. A
// pending or new-row value never gets one.
Field RecordsetState::makeField(int position) const {
    Field field;
    field.m_value = valueAt(position);
    field.m_name = columns[static_cast<std::size_t>(position)].name;
    if (edit == Edit::AddNew || (edit == Edit::Change && pending.count(position) > 0)) {
        return field;  // a value set but not stored yet, or the new row's
    }
    const Row& row = rows[static_cast<std::size_t>(cursor)];
    const Column& column = columns[static_cast<std::size_t>(position)];
    if (column.lazy && !std::holds_alternative<std::nullptr_t>(field.m_value)) {
        field.m_lazy = std::make_shared<const LazyValue>(
            LazyValue{connection, table, column.origin, row.rowid});
    }
    return field;
}

// The first set on a current row starts a Change edit; after addNew, the AddNew edit stays.
// Setting one position twice keeps the last value.
void RecordsetState::set(int position, SqlValue value) {
    handle();
    requireWritable();
    checkPosition(position);
    if (edit == Edit::None) {
        requireCurrent();
        edit = Edit::Change;
    }
    pending[position] = std::move(value);
}

// With no edit in progress nothing happens, which lets the move methods and addNew call it before
// leaving a row.
void RecordsetState::update() {
    sqlite3* db = handle();
    if (edit == Edit::None) {
        return;
    }
    // Several fields may name one column; the last value set wins.
    std::map<std::string, SqlValue> values;
    // The std::map orders the columns by name in the SQL. A Change edit always has at least one
    // value, since only set starts it.
    for (const auto& [index, value] : pending) {
        values[columns[static_cast<std::size_t>(index)].origin] = value;
    }
    SqlParameters parameters;
    std::string sql;
    if (edit == Edit::AddNew) {
        std::string names;
        std::string marks;
        for (const auto& [name, value] : values) {
            names += (names.empty() ? "" : ", ") + quoteName(name);
            marks += marks.empty() ? "?" : ", ?";
            parameters.push_back(value);
        }
        // A new row with nothing set is inserted with every column at its default.
        sql = "INSERT INTO " + quoteName(table) +
              (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")");
    } else {
        std::string assignments;
        for (const auto& [name, value] : values) {
            assignments += (assignments.empty() ? "" : ", ") + quoteName(name) + " = ?";
            parameters.push_back(value);
        }
        // The rowid goes last, to match the final placeholder of "WHERE rowid = ?".
        parameters.emplace_back(std::in_place_type<long long>,
                                rows[static_cast<std::size_t>(cursor)].rowid);
        sql = "UPDATE " + quoteName(table) + " SET " + assignments + " WHERE rowid = ?";
    }
    Statement statement = prepare(db, sql, path());
    bindAll(statement.get(), parameters, path());
    runToEnd(db, statement.get(), path());
    if (edit == Edit::AddNew) {
        // The new row goes at the end and becomes current, whatever order the query had.
        rows.push_back(readRow(sqlite3_last_insert_rowid(db)));
        cursor = static_cast<long>(rows.size()) - 1;
        currentDeleted = false;
    } else {
        // No row changed means no row had that rowid any more.
        if (sqlite3_changes(db) == 0) {
            throw DbError(errc::kError, "The row was deleted from the database \"" + path() +
                                            "\" by another program; the change is not stored.");
        }
        auto& row = rows[static_cast<std::size_t>(cursor)];
        row = readRow(row.rowid);
    }
    // An error before this point leaves the edit and its values in place.
    edit = Edit::None;
    pending.clear();
}

// Any edit is dropped first, even when the delete then fails for want of a current row.
void RecordsetState::remove() {
    sqlite3* db = handle();
    requireWritable();
    edit = Edit::None;
    pending.clear();
    requireCurrent();
    Statement statement =
        prepare(db, "DELETE FROM " + quoteName(table) + " WHERE rowid = ?", path());
    bindAll(statement.get(), {rows[static_cast<std::size_t>(cursor)].rowid}, path());
    runToEnd(db, statement.get(), path());
    // The position now names the row that followed; moveNext goes there.
    rows.erase(rows.begin() + cursor);
    currentDeleted = true;
}

// %.15g gives up to 15 significant digits: 0.1 prints "0.1", 2.5 prints "2.5" and 1e20 prints
// "1e+20".
std::string numberText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

}  // namespace detail

// ---- Field

namespace {

DbError nullError(const std::string& name) {
    return DbError(errc::kMismatch, "The field \"" + name + "\" holds no value (null).");
}

// A whole number written in a text (blanks around allowed); an empty text reads as 0.
long long parseWhole(const std::string& text, const std::string& name) {
    // Blanks and tabs at the ends are ignored. "12" gives 12. " 7.6 " fails as a whole number,
    // reads as a real and rounds to 8. "12abc" fails both and throws. The 9.2e18 bound keeps
    // llround within long long.
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return 0;
    }
    std::size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    long long whole = 0;
    auto [next, error] = std::from_chars(begin, end, whole);
    if (error == std::errc() && next == end) {
        return whole;
    }
    double real = 0;
    auto [realNext, realError] = std::from_chars(begin, end, real);
    if (realError == std::errc() && realNext == end && std::isfinite(real) &&
        std::fabs(real) < 9.2e18) {
        return std::llround(real);
    }
    throw DbError(errc::kMismatch,
                  "The field \"" + name + "\" holds \"" + text + "\", which is not a number.");
}

}  // namespace

bool Field::isNull() const {
    return std::holds_alternative<std::nullptr_t>(m_value);
}

// Takes one of three paths. A lazy column is read from the file at each call, and a binary value
// is returned as it is. Any other value becomes the bytes of its text, which is none for null.
Bytes Field::bytes() const {
    if (m_lazy) {
        const detail::LazyValue& lazy = *m_lazy;
        // The field can outlive its recordset, so the connection is checked here rather than
        // through the recordset.
        if (!lazy.connection->isOpen()) {
            throw DbError(errc::kMisuse, "The connection to the database \"" +
                                             lazy.connection->path +
                                             "\" was closed: the value of \"" + m_name +
                                             "\" can no longer be read.");
        }
        sqlite3* db = lazy.connection->db;
        // Read straight into the result: a query would copy the value into the engine's own
        // buffer first, and parse its text at every call.
        sqlite3_blob* blob = nullptr;
        // Opened read-only (flags 0) on the table in the main database.
        if (sqlite3_blob_open(db, "main", lazy.table.c_str(), lazy.column.c_str(), lazy.rowid, 0,
                              &blob) == SQLITE_OK) {
            const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> open(blob,
                                                                             sqlite3_blob_close);
            Bytes content(static_cast<std::size_t>(sqlite3_blob_bytes(blob)));
            // A zero-length value skips the read.
            const int rc = content.empty() ? SQLITE_OK
                                           : sqlite3_blob_read(blob, content.data(),
                                                               static_cast<int>(content.size()), 0);
            if (rc != SQLITE_OK) {
                throw detail::engineError(db, rc, lazy.connection->path);
            }
            return content;
        }
        // Not a text or binary value any more, or the row is gone: the query tells which.
        detail::Statement statement =
            detail::prepare(db,
                            "SELECT " + detail::quoteName(lazy.column) + " FROM " +
                                detail::quoteName(lazy.table) + " WHERE rowid = ?",
                            lazy.connection->path);
        detail::bindAll(statement.get(), {lazy.rowid}, lazy.connection->path);
        int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_DONE) {
            throw DbError(errc::kError, "The row of \"" + m_name +
                                            "\" is no longer in the database \"" +
                                            lazy.connection->path + "\".");
        }
        if (rc != SQLITE_ROW) {
            throw detail::engineError(db, rc, lazy.connection->path);
        }
        const auto* data =
            static_cast<const unsigned char*>(sqlite3_column_blob(statement.get(), 0));
        int size = sqlite3_column_bytes(statement.get(), 0);
        // A null or empty value gives no bytes.
        return data == nullptr ? Bytes() : Bytes(data, data + size);
    }
    if (const Bytes* value = std::get_if<Bytes>(&m_value)) {
        return *value;
    }
    std::string content = text();
    return Bytes(content.begin(), content.end());
}

// A lazy column is read as bytes and taken as text. Otherwise null gives "", integers and reals
// their decimal form, and binary values their bytes.
std::string Field::text() const {
    if (m_lazy) {
        Bytes content = bytes();
        return std::string(content.begin(), content.end());
    }
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return "";
            } else if constexpr (std::is_same_v<T, long long>) {
                return std::to_string(value);
            } else if constexpr (std::is_same_v<T, double>) {
                return detail::numberText(value);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return value;
            } else {
                return std::string(value.begin(), value.end());
            }
        },
        m_value);
}

// Like text, but a null throws kMismatch instead of reading as "".
std::string Field::textStrict() const {
    if (isNull()) {
        throw nullError(m_name);
    }
    return text();
}

long long Field::number() const {
    if (const long long* whole = std::get_if<long long>(&m_value)) {
        return *whole;
    }
    if (const double* real = std::get_if<double>(&m_value)) {
        if (!std::isfinite(*real) || std::fabs(*real) >= 9.2e18) {
            throw DbError(errc::kMismatch,
                          "The number in the field \"" + m_name + "\" is too large.");
        }
        return std::llround(*real);
    }
    if (isNull()) {
        return 0;
    }
    return parseWhole(text(), m_name);
}

// Like number, but a null throws.
long long Field::numberStrict() const {
    if (isNull()) {
        throw nullError(m_name);
    }
    return number();
}

// Text must hold one number once blanks are trimmed, such as "3.5" or "1e3". Blank text gives 0,
// and anything else throws kMismatch.
double Field::real() const {
    if (const double* value = std::get_if<double>(&m_value)) {
        return *value;
    }
    if (const long long* whole = std::get_if<long long>(&m_value)) {
        return static_cast<double>(*whole);
    }
    if (isNull()) {
        return 0.0;
    }
    std::string content = text();
    std::size_t first = content.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return 0.0;
    }
    std::size_t last = content.find_last_not_of(" \t");
    double value = 0;
    auto [next, error] = std::from_chars(content.data() + first, content.data() + last + 1, value);
    if (error != std::errc() || next != content.data() + last + 1) {
        throw DbError(errc::kMismatch, "The field \"" + m_name + "\" holds \"" + content +
                                           "\", which is not a number.");
    }
    return value;
}

// "true" and "false", in any case, give their value. Anything else is true when its real reading
// is not zero, so "1" and "-2" are true, and null and blank text are false; other text throws.
bool Field::boolean() const {
    if (const std::string* value = std::get_if<std::string>(&m_value)) {
        std::string folded = detail::lower(*value);
        if (folded == "true") {
            return true;
        }
        if (folded == "false") {
            return false;
        }
    }
    return real() != 0.0;
}

// ---- Recordset

Recordset::Recordset(Connection& connection, const std::string& sql)
    : Recordset(connection, sql, {}) {}

// The recordset shares the connection's state. The cursor starts on the first row, which for no
// rows is already past the end, so eof holds at once.
Recordset::Recordset(Connection& connection, const std::string& sql,
                     const SqlParameters& parameters)
    : m_state(std::make_unique<detail::RecordsetState>()) {
    m_state->connection = connection.state();
    m_state->openQuery(sql, parameters);
    m_state->cursor = 0;
}

// Defaulted here, where RecordsetState is a complete type, as the unique_ptr needs.
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

namespace {
// A moved-from Recordset has no state and reports closed; handle() adds the checks for a closed
// recordset or connection.
detail::RecordsetState& checked(const std::unique_ptr<detail::RecordsetState>& state) {
    if (!state) {
        throw DbError(errc::kMisuse, "The recordset is closed.");
    }
    state->handle();
    return *state;
}
}  // namespace

// Counts the keys read at open, plus rows added and minus rows removed here. Rows found gone from
// the file while loading still count.
long Recordset::recordCount() const {
    return static_cast<long>(checked(m_state).rows.size());
}

bool Recordset::eof() const {
    auto& state = checked(m_state);
    return state.rows.empty() || state.cursor >= static_cast<long>(state.rows.size());
}

bool Recordset::bof() const {
    auto& state = checked(m_state);
    return state.rows.empty() || state.cursor < 0;
}

// Unlike the other members, this never throws on a closed or moved-from recordset.
bool Recordset::isOpen() const {
    return m_state && m_state->open;
}

bool Recordset::isReadOnly() const {
    return checked(m_state).readOnly;
}

// update stores a pending edit before the cursor leaves its row; requireRows throws first when
// there are no rows.
void Recordset::moveFirst() {
    auto& state = checked(m_state);
    state.requireRows();
    update();
    state.currentDeleted = false;
    state.cursor = 0;
}

void Recordset::moveLast() {
    auto& state = checked(m_state);
    state.requireRows();
    update();
    state.currentDeleted = false;
    state.cursor = static_cast<long>(state.rows.size()) - 1;
}

// The cursor may reach rows.size(), where eof holds; one more moveNext throws.
void Recordset::moveNext() {
    auto& state = checked(m_state);
    if (state.currentDeleted) {
        state.currentDeleted = false;  // already on the row that followed the deleted one
        return;
    }
    state.requireRows();
    if (state.cursor >= static_cast<long>(state.rows.size())) {
        throw DbError(errc::kError,
                      "There is no current row: the end of the rows has been reached.");
    }
    update();
    ++state.cursor;
}

int Recordset::fieldCount() const {
    return static_cast<int>(checked(m_state).columns.size());
}

std::string Recordset::fieldName(int position) const {
    auto& state = checked(m_state);
    state.checkPosition(position);
    return state.columns[static_cast<std::size_t>(position)].name;
}

Field Recordset::field(const std::string& name) const {
    auto& state = checked(m_state);
    return state.makeField(state.positionOf(name));
}

Field Recordset::field(int position) const {
    return checked(m_state).makeField(position);
}

int Recordset::position(const std::string& name) const {
    return checked(m_state).positionOf(name);
}

// Any edit in progress is stored first. The new row then starts with nothing set and needs no
// current row.
void Recordset::addNew() {
    auto& state = checked(m_state);
    state.requireWritable();
    update();
    state.edit = detail::RecordsetState::Edit::AddNew;
    state.pending.clear();
}

void Recordset::setText(const std::string& column, const std::string& value) {
    auto& state = checked(m_state);
    state.set(state.positionOf(column), value);
}

void Recordset::setText(int position, const std::string& value) {
    checked(m_state).set(position, value);
}

void Recordset::setNumber(const std::string& column, long long value) {
    auto& state = checked(m_state);
    state.set(state.positionOf(column), value);
}

void Recordset::setNumber(int position, long long value) {
    checked(m_state).set(position, value);
}

void Recordset::setReal(const std::string& column, double value) {
    auto& state = checked(m_state);
    state.set(state.positionOf(column), value);
}

void Recordset::setBytes(const std::string& column, const Bytes& value) {
    auto& state = checked(m_state);
    state.set(state.positionOf(column), value);
}

void Recordset::setNull(const std::string& column) {
    auto& state = checked(m_state);
    state.set(state.positionOf(column), nullptr);
}

void Recordset::setNull(int position) {
    checked(m_state).set(position, nullptr);
}

void Recordset::update() {
    checked(m_state).update();
}

// Nothing reaches the file: after addNew no row was made, and after a change the row keeps its
// stored values.
void Recordset::cancelUpdate() {
    auto& state = checked(m_state);
    state.edit = detail::RecordsetState::Edit::None;
    state.pending.clear();
}

void Recordset::remove() {
    checked(m_state).remove();
}

// Marks the state closed and drops its rows, so later calls through checked throw kMisuse. Fields
// with a LazyValue keep their own reference to the connection.
void Recordset::close() {
    if (m_state) {
        m_state->open = false;
        m_state->rows.clear();
        m_state->pending.clear();
    }
}

}  // namespace lrv::data
