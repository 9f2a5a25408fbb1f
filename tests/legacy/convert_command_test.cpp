// The command line "--convert <file>...": one line per file, and an exit code that says whether
// every file was converted.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "legacy/gui/legacy_hooks.h"
#include "legacy/jet_reader.h"
#include "legacy_files.h"

namespace lrv {
namespace {

using legacy::test::dataFile;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        out.push_back(text.substr(start, end - start));
    }
    return out;
}

TEST(ConvertCommand, PrintsOneLinePerFileAndFailsWhenOneFails) {
    QTemporaryDir dir;
    const std::string subject = dir.filePath("Family.ger").toStdString();
    const std::string users = dir.filePath("Users.dat").toStdString();
    const std::string other = dir.filePath("Notes.txt").toStdString();
    const std::string plain = dir.filePath("Plain.ger").toStdString();
    for (const auto& [from, to] : {std::pair{"jackcess_testUnicodeCompV2003.mdb", subject},
                                   {"mdbreader_V2000_with-password.mdb", users},
                                   {"mdbreader_V2000_with-password.mdb", other}}) {
        std::filesystem::copy_file(dataFile(from), to);
    }
    legacy::test::writeBytes(plain, "SQLite format 3");

    testing::internal::CaptureStdout();
    const int code =
        runConvertCommand({QString::fromStdString(subject), QString::fromStdString(users),
                           QString::fromStdString(other), QString::fromStdString(plain)});
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(code, 1);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].rfind(subject + ": ", 0), 0u);
    EXPECT_TRUE(out[0].ends_with(subject + ".jet4")) << out[0];
    EXPECT_TRUE(out[1].ends_with(users + ".jet4")) << out[1];
    EXPECT_NE(out[2].find("Notes.txt\" is not one of"), std::string::npos) << out[2];
    EXPECT_NE(out[3].find("is not a database of the earlier format"), std::string::npos) << out[3];
    EXPECT_FALSE(legacy::isJet4File(subject));
    EXPECT_FALSE(legacy::isJet4File(users));
    EXPECT_TRUE(legacy::isJet4File(other));  // an unknown kind is left alone

    testing::internal::CaptureStdout();
    EXPECT_EQ(runConvertCommand({}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A user database that an earlier failure set aside is converted like Users.dat, in place.
TEST(ConvertCommand, AcceptsAUserDatabaseThatWasSetAside) {
    QTemporaryDir dir;
    const std::string aside =
        dir.filePath("Users.unreadable-2026-01-31_10-00-00.dat").toStdString();
    std::filesystem::copy_file(dataFile("mdbreader_V2000_with-password.mdb"), aside);

    testing::internal::CaptureStdout();
    const int code = runConvertCommand({QString::fromStdString(aside)});
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(code, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].ends_with(aside + ".jet4")) << out[0];
    EXPECT_FALSE(legacy::isJet4File(aside));
    // With the user database's gate.
    data::Connection connection(data::makeConnectionString(aside, data::kTemplatePassword));
    data::Recordset users(connection, "Select * from tblUsers");
    EXPECT_EQ(users.recordCount(), 0);
}

}  // namespace
}  // namespace lrv
