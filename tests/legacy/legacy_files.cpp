/*
 * Reads and writes whole files as raw bytes, finds tables and columns by name in what the legacy
 * reader returns, and builds two altered copies of public test databases. The lookups throw
 * std::runtime_error on a missing name, so a test fails right at the lookup. The copy builders
 * patch fixed offsets in memory and return the bytes, which a caller stores with writeBytes.
 */
#include "legacy_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lrv::legacy::test {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps every byte as stored, and the empty braces form the end iterator, so the
    // whole stream is read.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // trunc drops any longer earlier content, so the file ends up holding exactly these bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const JetTable& tableNamed(const std::vector<JetTable>& tables, const std::string& name) {
    for (const JetTable& t : tables) {
        if (t.name == name) {
            return t;
        }
    }
    throw std::runtime_error("no table " + name);
}

size_t columnNamed(const JetTable& table, const std::string& name) {
    for (size_t c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].name == name) {
            return c;
        }
    }
    throw std::runtime_error("no column " + name);
}

std::vector<std::string> columnTexts(const JetTable& table, const std::string& column) {
    const size_t c = columnNamed(table, column);
    std::vector<std::string> texts;
    for (const JetRow& row : table.rows) {
        // Null and empty text both give "", so the result cannot tell them apart; c indexes each
        // row's values in column order.
        texts.push_back(row.values[c].isNull ? "" : row.values[c].bytes);
    }
    return texts;
}

std::string loopingCopy() {
    std::string bytes = fileBytes(dataFile("jackcess_test2V2000.mdb"));
    // The binary's first part lies in row 0 of page 53; its first four bytes name the next part.
    constexpr size_t kPage = 53 * 4096;
    // Takes the little-endian 16-bit value at page offsets 14 and 15, keeps its low 13 bits and
    // adds it to the page start. For example, bytes 0x00 and 0x0F give 0x0F00, so row = kPage +
    // 3840.
    const size_t row = kPage + ((static_cast<unsigned char>(bytes[kPage + 14]) |
                                 (static_cast<unsigned char>(bytes[kPage + 15]) << 8)) &
                                0x1FFF);
    // These four bytes now name page 53 itself, which is the page the chain starts on.
    bytes[row] = 0;
    bytes[row + 1] = 53;
    bytes[row + 2] = 0;
    bytes[row + 3] = 0;
    return bytes;
}

std::string duplicateColumnCopy() {
    std::string bytes = fileBytes(dataFile("jackcess_overflowTestV2000.mdb"));
    // Table1's definition is page 24; its column names follow as length and UTF-16 text.
    constexpr size_t kThirdColumnDigit = 24 * 4096 + 0x136;
    // Checks that the ten bytes starting 8 before the digit read "data3" in UTF-16LE, so the patch
    // lands only on the expected name.
    if (bytes.compare(kThirdColumnDigit - 8, 10,
                      std::string("d\0a\0t\0a\0"
                                  "3\0",
                                  10)) != 0) {
        throw std::runtime_error("the test file changed");
    }
    // Turns "data3" into "data1", which gives the table two columns of that name.
    bytes[kThirdColumnDigit] = '1';
    return bytes;
}

}  // namespace lrv::legacy::test
