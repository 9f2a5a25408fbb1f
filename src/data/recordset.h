#pragma once

#include <memory>
#include <string>

#include "data/connection.h"
#include "data/db_error.h"
#include "data/sql_value.h"

namespace lrv::data {

namespace detail {
struct RecordsetState;
struct LazyValue;
}  // namespace detail

// One column of the current row. Explicit accessors, no implicit conversions. A Field is a
// snapshot: it stays readable after the recordset moves on; only bytes() of a long binary
// value goes back to the file and so needs the connection to be open.
class Field {
public:
    const std::string& name() const { return m_name; }
    bool isNull() const;

    // Null reads as "" (as a null joined to an empty text does). Numbers read as their
    // decimal text, bytes as they are.
    std::string text() const;
    // Like text(), but a null throws DbError (errc::kMismatch).
    std::string textStrict() const;

    // Null reads as 0; a text must hold a whole number (else DbError errc::kMismatch); a
    // real is rounded to the nearest whole number.
    long long number() const;
    // Like number(), but a null throws DbError (errc::kMismatch).
    long long numberStrict() const;
    // Null reads as 0.0; texts as number().
    double real() const;
    // Null and 0 read as false, any other number as true; texts "True"/"False" (any case).
    bool boolean() const;

    // All bytes of the value, unchanged. A long binary column is read from the file only
    // now. Null reads as no bytes. Throws DbError when the connection is closed or the row
    // is gone.
    Bytes bytes() const;

private:
    friend class Recordset;
    friend struct detail::RecordsetState;
    std::string m_name;
    SqlValue m_value;
    std::shared_ptr<const detail::LazyValue> m_lazy;  // set for a long binary not read yet
};

// The rows of one SQL text on an open connection, fixed when it opens (keyset): the record
// count does not change under it but by its own addNew/remove.
//
// Rows come in stored order: when the text reads one table (not a view) and does not sort,
// the rows come in the order of the table's keys, whatever indexes exist. Such a recordset
// can be changed (addNew, setters, update, remove); any other (views, joins, expressions)
// is read-only and throws DbError (errc::kReadOnly) when written.
class Recordset {
public:
    // Throws DbError: SQL syntax, missing table or column, closed connection.
    Recordset(Connection& connection, const std::string& sql);
    // The same, with the text's "?" bound to the parameters in order (values users typed).
    Recordset(Connection& connection, const std::string& sql, const SqlParameters& parameters);
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    long recordCount() const;
    bool eof() const;  // past the last row, or no rows
    bool bof() const;  // before the first row, or no rows
    bool isOpen() const;
    bool isReadOnly() const;

    // Moving in an empty recordset, or next from past the end, throws DbError ("no current
    // row"). Moving saves pending changes first, as update() would.
    void moveFirst();
    void moveLast();
    void moveNext();

    int fieldCount() const;
    std::string fieldName(int position) const;  // throws DbError (errc::kRange)
    // The value of the current row (or, between addNew and update, the value set so far).
    // Names are matched without regard to ASCII case. Throws DbError: unknown name (errc::
    // kRange), position out of range (errc::kRange), no current row (errc::kError).
    Field field(const std::string& name) const;
    Field field(int position) const;
    // Where the field `name` stands; throws DbError (errc::kRange) for an unknown name.
    int position(const std::string& name) const;

    // Begins a new row; setters fill it, update() inserts it.
    void addNew();
    // Setters change the new row (after addNew) or the current row; update() stores them.
    // Only columns of this recordset can be set. Throws DbError.
    void setText(const std::string& column, const std::string& value);
    void setText(int position, const std::string& value);
    void setNumber(const std::string& column, long long value);
    void setNumber(int position, long long value);
    void setReal(const std::string& column, double value);
    void setBytes(const std::string& column, const Bytes& value);
    void setNull(const std::string& column);
    void setNull(int position);
    // After addNew: inserts the row; it becomes the current row (last in this recordset) and
    // its generated key is readable. Otherwise: stores the changes of the current row at
    // once. Without pending changes it does nothing. Throws DbError.
    void update();
    // Drops the pending new row or changes.
    void cancelUpdate();
    // Deletes the current row from the file at once. There is then no current row until
    // moveNext, which goes on with the row that followed it. Throws DbError.
    void remove();
    // Releases the recordset; pending changes are dropped. Idempotent.
    void close();

private:
    std::unique_ptr<detail::RecordsetState> m_state;
};

}  // namespace lrv::data
