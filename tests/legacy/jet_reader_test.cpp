// Reading the public earlier-format test files through the isolated reader.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "legacy/child_reader.h"
#include "legacy/jet_reader.h"

namespace lrv::legacy {
namespace {

std::string dataFile(const std::string& name) {
    return std::string(LRV_LEGACY_TEST_DATA) + "/" + name;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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

TEST(JetReader, Dump) {
    for (const char* f : {"jackcess_delTestV2000.mdb", "jackcess_overflowTestV2000.mdb",
                          "jackcess_testUnicodeCompV2003.mdb", "mdbreader_V2000_with-password.mdb"}) {
        for (const JetTable& t : readJetFileIsolated(dataFile(f))) {
            std::printf("%s %s\n", f, t.name.c_str());
            for (const JetRow& r : t.rows) {
                std::printf("  (%u,%u)", r.homePage, r.homeSlot);
                for (const JetValue& v : r.values) {
                    std::printf(" [%s|%lld|%s]", v.isNull ? "null" : "", (long long)v.integer, v.bytes.c_str());
                }
                std::printf("\n");
            }
        }
    }
}

TEST(JetReader, MultiPageBinaryEqualsItsBytes) {
    const auto tables = readJetFileIsolated(dataFile("jackcess_test2V2000.mdb"));
    const JetTable& projects = tableNamed(tables, "MSP_PROJECTS");
    ASSERT_EQ(projects.rows.size(), 1u);
    const JetValue& value = projects.rows[0].values[columnNamed(projects, "RESERVED_BINARY_DATA")];
    const std::string expected = fileBytes(dataFile("jackcess_test2BinData.dat"));
    ASSERT_EQ(expected.size(), 22970u);
    EXPECT_FALSE(value.isNull);
    EXPECT_EQ(value.bytes.size(), expected.size());
    EXPECT_TRUE(value.bytes == expected);
}

}  // namespace
}  // namespace lrv::legacy
