// The tables of an earlier-format file as bytes on the pipe between the reading child and the
// program, and back.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "legacy/jet_reader.h"

namespace lrv::legacy {
namespace {

template <typename T>
T readRaw(const unsigned char* p) {
    // memcpy rather than a pointer cast: a value may start at any byte of the stream, so no
    // alignment can be assumed.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Numbers are written in the host's byte order, with no padding. decodeTables reads them back the
// same way, so both ends must share byte order and width.
void put32(std::string& out, std::uint32_t v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void put64(std::string& out, std::uint64_t v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// A text is a 32-bit length followed by its bytes, with no terminator, so it may hold zero bytes.
void putText(std::string& out, const std::string& s) {
    put32(out, static_cast<std::uint32_t>(s.size()));
    out += s;
}

// A cursor over the received stream. m_s is a reference, so the string must outlive the Input.
class Input {
public:
    explicit Input(const std::string& s) : m_s(s) {}
    const char* take(size_t n) {
        // The test is written as n > size - at rather than at + n > size. A huge n read from a
        // damaged stream therefore cannot wrap around, and m_at never passes the size, so the
        // subtraction never goes below zero.
        if (n > m_s.size() - m_at) {
            throw LegacyError("The reader of the earlier format gave an incomplete answer.");
        }
        const char* p = m_s.data() + m_at;
        m_at += n;
        return p;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(*take(1)); }
    std::uint32_t u32() {
        return readRaw<std::uint32_t>(reinterpret_cast<const unsigned char*>(take(4)));
    }
    std::uint64_t u64() {
        return readRaw<std::uint64_t>(reinterpret_cast<const unsigned char*>(take(8)));
    }
    std::string text() {
        const std::uint32_t n = u32();
        // take(n) checks the length against what is left before any string is built, so a damaged
        // length throws instead of reading past the end.
        return std::string(take(n), n);
    }
    bool done() const { return m_at == m_s.size(); }

private:
    const std::string& m_s;
    size_t m_at = 0;
};

}  // namespace

// The layout is the table count, then for each table its name and column count. Each column gives
// its name, one kind byte, its type and its key position. Then come a 64-bit row count and, for
// each row, its home page and slot and one value per entry of row.values. For example, a non-null
// value takes 1 + 8 + 8 + 4 bytes plus its bytes, so the integer 7 takes 21; a null takes 1.
std::string encodeTables(const std::vector<JetTable>& tables) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(tables.size()));
    for (const JetTable& table : tables) {
        putText(out, table.name);
        put32(out, static_cast<std::uint32_t>(table.columns.size()));
        for (const JetColumn& column : table.columns) {
            putText(out, column.name);
            out += static_cast<char>(column.kind);
            put32(out, static_cast<std::uint32_t>(column.jetType));
            put32(out, static_cast<std::uint32_t>(column.keyPosition));
        }
        put64(out, table.rows.size());
        for (const JetRow& row : table.rows) {
            put32(out, row.homePage);
            put32(out, row.homeSlot);
            for (const JetValue& v : row.values) {
                // Every value carries all three fields whatever its column's kind, so neither side
                // needs the kind to find where the next value starts.
                out += static_cast<char>(v.isNull ? 0 : 1);
                if (v.isNull) {
                    continue;
                }
                put64(out, static_cast<std::uint64_t>(v.integer));
                std::uint64_t bits = 0;
                // The double travels as its bits, so infinities and NaN come back as they went.
                std::memcpy(&bits, &v.real, sizeof bits);
                put64(out, bits);
                putText(out, v.bytes);
            }
        }
    }
    return out;
}

std::vector<JetTable> decodeTables(const std::string& stream) {
    Input in(stream);
    std::vector<JetTable> tables;
    const std::uint32_t count = in.u32();
    for (std::uint32_t t = 0; t < count; ++t) {
        JetTable table;
        table.name = in.text();
        const std::uint32_t columns = in.u32();
        for (std::uint32_t c = 0; c < columns; ++c) {
            JetColumn column;
            column.name = in.text();
            const std::uint8_t kind = in.u8();
            // Only the five ValueKind numbers are accepted, so a damaged byte cannot become a kind
            // the rest of the program does not know.
            if (kind < 1 || kind > 5) {
                throw LegacyError("The reader of the earlier format gave a malformed answer.");
            }
            column.kind = static_cast<ValueKind>(kind);
            column.jetType = static_cast<int>(in.u32());
            column.keyPosition = static_cast<int>(in.u32());
            table.columns.push_back(std::move(column));
        }
        // Rows are added one at a time, with no reserve from the count. A huge count from a
        // damaged stream therefore ends in take()'s throw once the bytes run out, not in one large
        // allocation.
        const std::uint64_t rows = in.u64();
        for (std::uint64_t r = 0; r < rows; ++r) {
            JetRow row;
            row.homePage = in.u32();
            row.homeSlot = in.u32();
            // The decoder takes the column count as the width of each row. The encoder writes one
            // value per entry of row.values, so the two must match.
            row.values.resize(columns);
            for (JetValue& v : row.values) {
                v.isNull = in.u8() == 0;
                if (v.isNull) {
                    continue;
                }
                v.integer = static_cast<std::int64_t>(in.u64());
                const std::uint64_t bits = in.u64();
                std::memcpy(&v.real, &bits, sizeof bits);
                v.bytes = in.text();
            }
            table.rows.push_back(std::move(row));
        }
        tables.push_back(std::move(table));
    }
    // Bytes left over after the last table also make the stream malformed.
    if (!in.done()) {
        throw LegacyError("The reader of the earlier format gave a malformed answer.");
    }
    return tables;
}

}  // namespace lrv::legacy
