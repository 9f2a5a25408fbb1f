#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/connection.h"
#include "data/sql_value.h"

namespace lrv::data {

// The rows of one SQL text, read once from first to last and never fixed or copied: for long
// listings, where a recordset's keyset and its copies of every value cost more than reading
// the file. Name the columns the listing shows; a long binary named in the select list is read
// with its row.
class RowReader {
public:
    // Throws DbError: SQL syntax, missing table or column, closed connection, parameters.
    RowReader(Connection& connection, const std::string& sql, const SqlParameters& parameters = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the next row (the first, at the first call); false when there is none.
    // Throws DbError when the engine fails or the connection was closed.
    bool next();

    int fieldCount() const;
    // Where the column `name` stands (ASCII case ignored); throws DbError (errc::kRange).
    int position(const std::string& name) const;

    // Values of the current row. Null reads as "" and 0. text() is valid until next().
    // Throws DbError (errc::kRange) for a position out of range, (errc::kError) without a row.
    std::string_view text(int position) const;
    long long number(int position) const;
    bool isNull(int position) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace lrv::data
