#pragma once
// The contents of an earlier-format (Jet 4.0) database as plain values, independent of the reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lrv::legacy {

// How a column's values travel and are stored.
enum class ValueKind : std::uint8_t {
    Integer = 1,   // whole numbers and flags
    Real = 2,      // floating point, currency, decimal
    Text = 3,      // UTF-8
    Bytes = 4,     // binaries, byte for byte
    DateTime = 5,  // days since 1899-12-30 with the time as the fraction (Real holds it)
};

struct JetValue {
    bool isNull = true;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  // text (UTF-8) or binary
};

struct JetColumn {
    std::string name;
    ValueKind kind = ValueKind::Text;
    int jetType = 0;      // the column type number of the earlier format, for the record
    int keyPosition = 0;  // 1.. within the primary key, 0 when not part of it
};

struct JetRow {
    std::vector<JetValue> values;
    // Where the table scan of the earlier engine meets the row: the page and slot of its home,
    // which for a row moved by an edit is the slot that points to it.
    std::uint32_t homePage = 0;
    std::uint32_t homeSlot = 0;
};

struct JetTable {
    std::string name;
    std::vector<JetColumn> columns;
    std::vector<JetRow> rows;
};

// Rows in key order: by the primary key when the table has one, otherwise in the order the
// earlier engine scanned them (home page, then slot). Stable.
void sortRows(JetTable& table);

// "YYYY-MM-DD", "HH:MM:SS" or "YYYY-MM-DD HH:MM:SS" for a date value of the earlier format: a
// value without a time gives the date alone, one on day zero (1899-12-30) the time alone.
std::string formatJetDate(double days);
std::string formatJetDateOnly(double days);
std::string formatJetTimeOnly(double days);

}  // namespace lrv::legacy
