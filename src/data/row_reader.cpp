/*
 * Steps one prepared statement forward through its rows and reads each value straight from the
 * engine, without copying. The constructor prepares the text and binds the parameters. next()
 * steps the statement and keeps two flags in State: onRow says whether a row is current, and done
 * says the end was reached. Every value accessor gets the statement through State::current, which
 * checks the connection, then the position, then the row.
 */
#include "data/row_reader.h"

#include <strings.h>

#include <charconv>
#include <cmath>

#include "data/sqlite_util.h"

namespace lrv::data {

struct RowReader::State {
    std::shared_ptr<detail::ConnectionState> connection;
    detail::Statement statement;
    bool onRow = false;
    bool done = false;

    // The checks run in a fixed order. handle() throws first when the connection was closed. Next,
    // a bad position gives kRange, and only after that a missing row gives kError. So position 5
    // of a 3-column query reports the range even before next().
    sqlite3_stmt* current(int position) const {
        connection->handle();
        const int count = sqlite3_column_count(statement.get());
        if (position < 0 || position >= count) {
            throw DbError(errc::kRange, "The query on the database \"" + connection->path +
                                            "\" has no field at position " +
                                            std::to_string(position) + " (it has " +
                                            std::to_string(count) + ").");
        }
        if (!onRow) {
            throw DbError(errc::kError,
                          "No current row in the database \"" + connection->path + "\".");
        }
        return statement.get();
    }
};

RowReader::RowReader(Connection& connection, const std::string& sql,
                     const SqlParameters& parameters)
    : m_state(std::make_unique<State>()) {
    m_state->connection = connection.state();
    sqlite3* db = m_state->connection->handle();
    m_state->statement = detail::prepare(db, sql, m_state->connection->path);
    detail::bindAll(m_state->statement.get(), parameters, m_state->connection->path);
}

RowReader::~RowReader() = default;

bool RowReader::next() {
    State& s = *m_state;
    sqlite3* db = s.connection->handle();
    // handle() has already run, so a closed connection throws even after the end. The done flag
    // keeps later calls from stepping the statement again.
    if (s.done) {
        return false;
    }
    const int rc = sqlite3_step(s.statement.get());
    if (rc == SQLITE_ROW) {
        s.onRow = true;
        return true;
    }
    // A failure also ends the reading, because the flags are set before the throw; next() returns
    // false afterwards.
    s.onRow = false;
    s.done = true;
    if (rc != SQLITE_DONE) {
        throw detail::engineError(db, s.statement.get(), rc, s.connection->path);
    }
    return false;
}

int RowReader::fieldCount() const {
    return sqlite3_column_count(m_state->statement.get());
}

int RowReader::position(const std::string& name) const {
    sqlite3_stmt* statement = m_state->statement.get();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (strcasecmp(sqlite3_column_name(statement, i), name.c_str()) == 0) {
            return i;
        }
    }
    throw DbError(errc::kRange, "The query on the database \"" + m_state->connection->path +
                                    "\" has no field named \"" + name + "\".");
}

std::string_view RowReader::text(int position) const {
    sqlite3_stmt* statement = m_state->current(position);
    // A null column gives a null pointer and so an empty view. The view points into the engine's
    // buffer and lasts only until the statement steps again.
    const auto* bytes = sqlite3_column_text(statement, position);
    const int size = sqlite3_column_bytes(statement, position);
    return bytes == nullptr ? std::string_view()
                            : std::string_view(reinterpret_cast<const char*>(bytes),
                                               static_cast<std::size_t>(size));
}

long long RowReader::number(int position) const {
    sqlite3_stmt* statement = m_state->current(position);
    switch (sqlite3_column_type(statement, position)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement, position);
        // Reals are rounded half away from zero, so 2.5 gives 3. Infinities, NaN and values beyond
        // about 9.2e18 fall through to the mismatch error, because they do not fit a long long.
        case SQLITE_FLOAT: {
            const double real = sqlite3_column_double(statement, position);
            if (std::isfinite(real) && std::fabs(real) < 9.2e18) {
                return std::llround(real);
            }
            break;
        }
        // A text or blob must consist of digits and nothing else: "42" gives 42. "4.2" leaves
        // characters unread, and " 42", "+42" and "" read nothing, so all three throw.
        default: {
            const std::string_view digits = text(position);
            long long whole = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), whole);
            if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
                return whole;
            }
            break;
        }
    }
    throw DbError(errc::kMismatch, std::string("The field \"") +
                                       sqlite3_column_name(statement, position) +
                                       "\" does not hold a whole number.");
}

bool RowReader::isNull(int position) const {
    return sqlite3_column_type(m_state->current(position), position) == SQLITE_NULL;
}

}  // namespace lrv::data
