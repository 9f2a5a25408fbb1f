/*
 * Reads every user table of a Jet 4.0 file with libmdb, as the loadable module whose entry hands
 * the result back encoded. readJetFileWithMdb opens the file and reads its catalogue. It also
 * scans the raw pages itself (readMovedRows) to learn which rows edits have moved, since the home
 * of each row decides its place when a table has no key. readTable binds a buffer to each column
 * and fetches row by row. It turns each column into a JetValue with readValue and finally sorts
 * the rows. A failure becomes a LegacyError naming the file or table, and the entry passes on its
 * text.
 */
#include "legacy/mdb_module/mdb_module.h"

#include "legacy/jet_reader.h"

// glib before libmdb: its header opens an extern "C" block around glib's own C++ parts.
#include <glib.h>
#include <mdbtools.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

namespace lrv::legacy {
namespace {

constexpr size_t kPageSize = 4096;  // pages of a Jet 4.0 file
// The first byte of a page that holds rows.
constexpr std::uint8_t kDataPage = 0x01;
constexpr std::uint16_t kRowDeleted = 0x8000;  // also set on the target of a moved row
constexpr std::uint16_t kRowPointer = 0x4000;  // the slot holds the address of a moved row
// The low 13 bits of a slot entry give the row's offset within its page; the two flags sit in the
// top bits.
constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
// Bound texts are cut at the bind size, so it is chosen far above any text of the course; a
// text that fills it is refused rather than stored cut. Binaries need at least 4096 bytes.
constexpr size_t kBindSize = 256 * 1024;
// The buffer size for columns that are neither text nor memo.
constexpr size_t kSmallBindSize = 8192;
constexpr int kMaxMoves = 16;  // a moved row moved again; more is a damaged file

using PageSlot = std::pair<std::uint32_t, std::uint32_t>;

std::uint16_t get16(const unsigned char* p) {
    // Page fields are little-endian.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// For each table (by its definition page): where each moved row lives -> the slot pointing to it.
std::map<std::uint32_t, std::map<PageSlot, PageSlot>> readMovedRows(const std::string& path) {
    std::map<std::uint32_t, std::map<PageSlot, PageSlot>> moved;
    // The file is read with a stream of its own, separate from libmdb's handle, one whole page at
    // a time. A short last page ends the loop.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> page(kPageSize);
    for (std::uint32_t number = 0;
         in.read(reinterpret_cast<char*>(page.data()), kPageSize) && in.gcount() == kPageSize;
         ++number) {
        if (page[0] != kDataPage) {
            continue;
        }
        // Bytes 4..7 give the definition page of the table that owns this page, so moves are kept
        // per table.
        const std::uint32_t tdef = page[4] | (page[5] << 8) | (page[6] << 16) |
                                   (static_cast<std::uint32_t>(page[7]) << 24);
        // Bytes 12..13 count the slots, whose two-byte entries start at byte 14. The bound on the
        // loop stops a damaged count at the page's end.
        const std::uint16_t count = get16(&page[12]);
        for (std::uint32_t slot = 0; slot < count && 14 + 2 * slot + 1 < kPageSize; ++slot) {
            const std::uint16_t offset = get16(&page[14 + 2 * slot]);
            // Only live slots that point elsewhere are kept.
            if ((offset & kRowPointer) == 0 || (offset & kRowDeleted) != 0) {
                continue;
            }
            const size_t start = offset & kRowOffsetMask;
            if (start + 4 > kPageSize) {
                continue;
            }
            // The pointer is one byte of row number followed by three bytes of page number.
            const std::uint32_t targetRow = page[start];
            const std::uint32_t targetPage =
                page[start + 1] | (page[start + 2] << 8) | (page[start + 3] << 16);
            // The map is keyed by where the moved row now lives, so a row fetched there can be
            // traced back to the slot that points to it.
            moved[tdef][{targetPage, targetRow}] = {number, slot};
        }
    }
    return moved;
}

// Follows the pointers back from where a row was fetched to the slot the scan meets first; a row
// never moved is its own home. For example, a row fetched at (9, 2) that is pointed to from (5, 0)
// has the home (5, 0).
PageSlot homeOf(PageSlot where, const std::map<PageSlot, PageSlot>& moved) {
    // There are at most kMaxMoves steps, so pointers that form a loop in a damaged file still end.
    for (int i = 0; i < kMaxMoves; ++i) {
        const auto it = moved.find(where);
        if (it == moved.end()) {
            break;
        }
        where = it->second;
    }
    return where;
}

// Types not named here, text and memo among them, travel as text.
ValueKind kindOf(int type) {
    switch (type) {
        case MDB_BOOL:
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return ValueKind::Integer;
        case MDB_MONEY:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC:
            return ValueKind::Real;
        case MDB_DATETIME:
            return ValueKind::DateTime;
        case MDB_BINARY:
        case MDB_OLE:
            return ValueKind::Bytes;
        default:
            return ValueKind::Text;
    }
}

// Deleters, so that the handle and the table definition are released on every path, throws
// included.
struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

template <typename T>
T readRaw(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::string tableError(const std::string& table, const std::string& what) {
    return "The table \"" + table + "\" " + what;
}

// One row's values from the bound buffers and the page the row was read from.
JetValue readValue(MdbHandle* mdb, MdbColumn* col, const std::vector<char>& bound, int boundLength,
                   const std::string& tableName, size_t fileSize) {
    JetValue v;
    const int type = col->col_type;
    if (type == MDB_BOOL) {
        v.isNull = false;
        // With boolean output set to numbers (readJetFileWithMdb), a set flag binds as "1" and
        // anything else counts as 0. A flag is never null.
        v.integer = std::strcmp(bound.data(), "1") == 0 ? 1 : 0;
        return v;
    }
    if (type == MDB_OLE) {
        // A bound length of zero or less means there is no value, so the result is null.
        if (boundLength <= 0) {
            return v;
        }
        // The stored length comes first; a damaged one must not make the reader allocate.
        const std::uint32_t length =
            readRaw<std::uint32_t>(reinterpret_cast<const unsigned char*>(bound.data())) &
            0x3FFFFFFF;
        if (length > fileSize) {
            throw LegacyError(tableError(tableName, "holds a binary value longer than the file."));
        }
        size_t size = 0;
        void* data = mdb_ole_read_full(mdb, col, &size);
        // A null result is an error only when a length was stored; otherwise the value is empty
        // bytes.
        if (data == nullptr && length > 0) {
            throw LegacyError(tableError(tableName, "holds a binary value that cannot be read."));
        }
        v.isNull = false;
        v.bytes.assign(static_cast<const char*>(data), size);
        g_free(data);
        // The size is compared after g_free, so the buffer is released also when this throws.
        if (size != length) {
            throw LegacyError(tableError(tableName, "holds a damaged binary value."));
        }
        return v;
    }
    // Decimal and replication-id columns are fixed in the file but are taken from their bound text
    // below.
    const bool fixed = col->is_fixed != 0 && type != MDB_NUMERIC && type != MDB_REPID;
    if (fixed) {
        const int length = col->cur_value_len;
        if (length <= 0) {
            return v;
        }
        const int start = col->cur_value_start;
        // The value is read straight from libmdb's page buffer, so its start and length must lie
        // within one page.
        if (start < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > kPageSize) {
            throw LegacyError(tableError(tableName, "holds a damaged row."));
        }
        const unsigned char* p = mdb->pg_buf + start;
        v.isNull = false;
        switch (type) {
            case MDB_BYTE:
                v.integer = p[0];
                return v;
            case MDB_INT:
                v.integer = readRaw<std::int16_t>(p);
                return v;
            case MDB_LONGINT:
                v.integer = readRaw<std::int32_t>(p);
                return v;
            case MDB_MONEY:
                // Currency is a 64-bit count of ten-thousandths: 123400 is 12.34.
                v.real = static_cast<double>(readRaw<std::int64_t>(p)) / 10000.0;
                return v;
            case MDB_FLOAT:
                v.real = readRaw<float>(p);
                return v;
            case MDB_DOUBLE:
            case MDB_DATETIME:
                v.real = readRaw<double>(p);
                return v;
            case MDB_BINARY:
                v.bytes.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
                return v;
            // The other fixed types go on to the text reading below.
            default:
                break;
        }
    }
    // A variable-length binary is taken from the page like a fixed one. One that does not lie
    // within the page reads as null.
    if (type == MDB_BINARY) {
        if (col->cur_value_len > 0 && col->cur_value_start >= 0 &&
            static_cast<size_t>(col->cur_value_start + col->cur_value_len) <= kPageSize) {
            v.isNull = false;
            v.bytes.assign(reinterpret_cast<const char*>(mdb->pg_buf + col->cur_value_start),
                           static_cast<size_t>(col->cur_value_len));
        }
        return v;
    }
    // Texts, memos, decimals and ids come as text. Empty and null read alike: null.
    const size_t length = std::strlen(bound.data());
    if (length == 0) {
        return v;
    }
    // A terminated buffer holds at most kBindSize - 1 bytes, so a text that long may have been cut
    // and is refused.
    if (length >= kBindSize - 1) {
        throw LegacyError(tableError(tableName, "holds a text too long to be read whole."));
    }
    v.isNull = false;
    if (type == MDB_NUMERIC) {
        // Decimals arrive as text and are parsed into a double.
        v.real = std::strtod(bound.data(), nullptr);
    } else {
        v.bytes.assign(bound.data(), length);
    }
    return v;
}

JetTable readTable(MdbHandle* mdb, MdbCatalogEntry* entry,
                   const std::map<PageSlot, PageSlot>& moved, size_t fileSize) {
    std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
    if (!table) {
        throw LegacyError(tableError(entry->object_name, "cannot be read."));
    }
    JetTable result;
    result.name = table->name;
    if (mdb_read_columns(table.get()) == nullptr) {
        throw LegacyError(tableError(result.name, "has columns that cannot be read."));
    }
    // Indices are read only to find the primary key, whose columns get positions 1, 2, ... in key
    // order.
    mdb_read_indices(table.get());
    const unsigned columnCount = table->num_cols;
    for (unsigned c = 0; c < columnCount; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        result.columns.push_back({col->name, kindOf(col->col_type), col->col_type, 0});
    }
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        if (index->index_type != 1) {  // the primary key
            continue;
        }
        for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
            // key_col_num counts columns from 1; numbers outside the table are skipped.
            const int column = index->key_col_num[k] - 1;
            if (column >= 0 && static_cast<unsigned>(column) < columnCount) {
                result.columns[static_cast<size_t>(column)].keyPosition = static_cast<int>(k) + 1;
            }
        }
        // Only the first primary-key index is used.
        break;
    }

    // Only texts need the whole bind size; other values are short texts or the binary's header
    // and the pieces read through it.
    std::vector<std::vector<char>> buffers;
    for (unsigned c = 0; c < columnCount; ++c) {
        const int type = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c))->col_type;
        const bool text = type == MDB_TEXT || type == MDB_MEMO;
        buffers.emplace_back(text ? kBindSize : kSmallBindSize, '\0');
    }
    // lengths receives each column's bound length at every fetch; readValue uses it only for long
    // binaries.
    std::vector<int> lengths(columnCount, 0);
    for (unsigned c = 0; c < columnCount; ++c) {
        // libmdb numbers columns from 1 and writes into these buffers at each fetch. So neither
        // buffers nor lengths may be resized while the table is in use.
        mdb_bind_column(table.get(), static_cast<int>(c) + 1, buffers[c].data(), &lengths[c]);
    }
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        JetRow row;
        const PageSlot home =
            homeOf({table->cur_phys_pg, table->cur_row > 0 ? table->cur_row - 1 : 0}, moved);
        row.homePage = home.first;
        row.homeSlot = home.second;
        // Fixed values are taken from the row's page before a long value reads other pages.
        row.values.resize(columnCount);
        for (unsigned c = 0; c < columnCount; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            if (col->col_type != MDB_OLE) {
                row.values[c] = readValue(mdb, col, buffers[c], lengths[c], result.name, fileSize);
            }
        }
        // This second pass reads the long binaries, in column order.
        for (unsigned c = 0; c < columnCount; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            if (col->col_type == MDB_OLE) {
                row.values[c] = readValue(mdb, col, buffers[c], lengths[c], result.name, fileSize);
            }
        }
        result.rows.push_back(std::move(row));
    }
    // Sorting gives rows in key order, or in scan order by home page and slot when the table has
    // no key.
    sortRows(result);
    return result;
}

}  // namespace

std::vector<JetTable> readJetFileWithMdb(const std::string& path) {
    if (!isJet4File(path)) {
        throw LegacyError("The file \"" + path + "\" is not a database of the earlier format.");
    }
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!mdb) {
        throw LegacyError("The file \"" + path + "\" cannot be opened.");
    }
    // Texts are bound up to kBindSize, the size of readTable's text buffers.
    mdb_set_bind_size(mdb.get(), kBindSize);
    mdb_set_boolean_fmt_numbers(mdb.get());
    if (mdb_read_catalog(mdb.get(), MDB_TABLE) == nullptr) {
        throw LegacyError("The list of tables of \"" + path + "\" cannot be read.");
    }
    // The file's size bounds the stored length of a binary in readValue.
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    const size_t fileSize = static_cast<size_t>(probe.tellg());
    // Moved rows are found once per file and handed to each table by its definition page; a table
    // with none gets the empty map.
    const auto moved = readMovedRows(path);
    const std::map<PageSlot, PageSlot> none;
    std::vector<JetTable> tables;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // Only user tables are read; system tables and other objects are left out.
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) {
            continue;
        }
        const auto it = moved.find(static_cast<std::uint32_t>(entry->table_pg));
        tables.push_back(
            readTable(mdb.get(), entry, it != moved.end() ? it->second : none, fileSize));
    }
    return tables;
}

}  // namespace lrv::legacy

// The module's exported entry, with the ReadJetFileEntry signature. No exception leaves it: a
// LegacyError's sentence, or a general one for anything else, goes to *error and false is
// returned.
extern "C" bool lrvReadJetFile(const char* path, std::string* encoded, std::string* error) {
    try {
        *encoded = lrv::legacy::encodeTables(lrv::legacy::readJetFileWithMdb(path));
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = std::string("The file \"") + path + "\" cannot be read.";
    }
    return false;
}
