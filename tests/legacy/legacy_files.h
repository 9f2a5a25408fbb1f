#pragma once
// The public earlier-format test files and small helpers around them.

#include <string>
#include <vector>

#include "legacy/jet_table.h"

namespace lrv::legacy::test {

inline std::string dataFile(const std::string& name) {
    return std::string(LRV_LEGACY_TEST_DATA) + "/" + name;
}

std::string fileBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

const JetTable& tableNamed(const std::vector<JetTable>& tables, const std::string& name);
size_t columnNamed(const JetTable& table, const std::string& name);
// The texts of one column, row by row ("" for null).
std::vector<std::string> columnTexts(const JetTable& table, const std::string& column);

// A copy of the file with the multi-page binary's chain of pages pointing back to its first page,
// which makes the reader collect it for ever.
std::string loopingCopy();

// A copy of the file with two columns of one name (its table definition's "data3" renamed
// "data1"): read whole, it cannot be stored in this format.
std::string duplicateColumnCopy();

}  // namespace lrv::legacy::test
