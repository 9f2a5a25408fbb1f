// The command line "--convert <file>...": one line per file, and an exit code that says whether
// every file was converted.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/command_line.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "legacy/converter.h"
#include "legacy/gui/legacy_hooks.h"
#include "legacy/jet_reader.h"
#include "legacy_files.h"
#include "support/unprivileged.h"

namespace lrv {
namespace {

using legacy::test::dataFile;

// Splits text at each '\n' into lines without the newline; a last piece with no newline is
// dropped. So "a\nb\n" gives {"a", "b"} and "a\nb" gives {"a"}. Each printed line ends in a
// newline, so the size counts printed lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        out.push_back(text.substr(start, end - start));
    }
    return out;
}

// Four inputs: an earlier-format subject, an earlier-format user database, a copy of that database
// under a name of unknown kind, and a file holding only the SQLite header text.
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
    // With only the header text, this file is not of the earlier format.
    legacy::test::writeBytes(plain, "SQLite format 3");

    testing::internal::CaptureStdout();
    const int code =
        runConvertCommand({QString::fromStdString(subject), QString::fromStdString(users),
                           QString::fromStdString(other), QString::fromStdString(plain)});
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());

    // The exit code is 1 because the third and fourth files fail, even though the first two
    // convert.
    EXPECT_EQ(code, 1);
    ASSERT_EQ(out.size(), 4u);
    // rfind at position 0 matches only at the start, so the line must begin with the path and ":
    // ". It must then end with the kept original's name.
    EXPECT_EQ(out[0].rfind(subject + ": ", 0), 0u);
    EXPECT_TRUE(out[0].ends_with(subject + ".jet4")) << out[0];
    EXPECT_TRUE(out[1].ends_with(users + ".jet4")) << out[1];
    EXPECT_NE(out[2].find("Notes.txt\" is not one of"), std::string::npos) << out[2];
    EXPECT_NE(out[3].find("is not a database of the earlier format"), std::string::npos) << out[3];
    EXPECT_FALSE(legacy::isJet4File(subject));
    EXPECT_FALSE(legacy::isJet4File(users));
    EXPECT_TRUE(legacy::isJet4File(other));  // an unknown kind is left alone

    testing::internal::CaptureStdout();
    // With no files there is nothing to fail: exit code 0 and no output.
    EXPECT_EQ(runConvertCommand({}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Each file that cannot be converted is said with the real cause: the open's error is kept.
TEST(ConvertCommand, SaysWhyAFileCannotBeOpened) {
    QTemporaryDir dir;
    const std::string missing = dir.filePath("Missing.ger").toStdString();
    const std::string loop = dir.filePath("Loop.ger").toStdString();
    const std::string through = dir.filePath("Through.ger").toStdString();
    const std::string folder = dir.filePath("Folder.ger").toStdString();
    // Loop.ger is a symbolic link to itself, so opening it fails with ELOOP. Through.ger points at
    // a missing file, and Folder.ger is a directory.
    std::filesystem::create_symlink("Loop.ger", loop);
    std::filesystem::create_symlink("Missing.ger", through);
    std::filesystem::create_directory(folder);
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {missing, "\"" + missing + "\" does not exist."},
        {through, "\"" + through + "\" does not exist."},
        {loop, std::strerror(ELOOP)},
        {folder, "is not a database of the earlier format"},
    };
    // Each case must print exactly one line, exit with code 1 and name its own cause. Only the
    // directory may be reported as not of the earlier format.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStdout();
        EXPECT_EQ(runConvertCommand({QString::fromStdString(c.path)}), 1);
        const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NE(out[0].find(c.says), std::string::npos) << out[0];
        if (c.path != folder) {
            EXPECT_EQ(out[0].find("not a database of the earlier format"), std::string::npos)
                << out[0];
        }
    }
}

// A file this account may not read: the reason is the system's, not the file's format.
TEST(ConvertCommand, SaysWhenAFileMayNotBeRead) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Family.ger").toStdString();
    // Below, the folder is made 0755 so another account can reach the file, and the file is made
    // mode 0 so that account cannot open it.
    std::filesystem::copy_file(dataFile("mdbreader_V2000_with-password.mdb"), path);
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    ::chmod(path.c_str(), 0);
    std::string said;
    {
        // The run happens as an unprivileged account only inside this scope; the output is kept in
        // said for the checks after it.
        test::Unprivileged nobody;
        ASSERT_TRUE(nobody.ok());
        testing::internal::CaptureStdout();
        EXPECT_EQ(runConvertCommand({QString::fromStdString(path)}), 1);
        said = testing::internal::GetCapturedStdout();
    }
    // The reported cause must be the system's permission error text, not a format complaint, and
    // the file must stay in the earlier format.
    EXPECT_NE(said.find(std::strerror(EACCES)), std::string::npos) << said;
    EXPECT_EQ(said.find("not a database"), std::string::npos) << said;
    EXPECT_TRUE(legacy::isJet4File(path));
}

// A name that is not UTF-8 names its file: the bytes of the command line are used as they are,
// and printed so.
TEST(ConvertCommand, ANameThatIsNotUtf8IsKeptAsGiven) {
    QTemporaryDir dir;
    // A path whose bytes are not valid UTF-8.
    const std::string path = dir.path().toStdString() + "/Fam\xe4lie\xff.ger";
    std::filesystem::copy_file(dataFile("mdbreader_V2000_with-password.mdb"), path);
    // argumentText turns raw bytes into a QString, and argumentBytes must give back the same
    // bytes; that round trip lets runConvertCommand open the real file.
    const QString argument = cli::argumentText(path.c_str());
    EXPECT_EQ(cli::argumentBytes(argument).toStdString(), path);

    testing::internal::CaptureStdout();
    const int code = runConvertCommand({argument});
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(code, 0);
    ASSERT_EQ(out.size(), 1u);
    // The printed line must start with the path's raw bytes, not a re-encoded form.
    EXPECT_EQ(out[0].rfind(path + ": ", 0), 0u) << out[0];
    EXPECT_TRUE(out[0].ends_with(path + ".jet4")) << out[0];
    EXPECT_FALSE(legacy::isJet4File(path));
    EXPECT_TRUE(legacy::isJet4File(path + ".jet4"));
}

// Arguments as text and back: UTF-8 reads as ever, any other byte comes back unchanged.
TEST(ConvertCommand, ArgumentsKeepTheirBytes) {
    const struct {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"Users.dat", true},
        {"Fam\xc3\xa4lie.ger", true},
        {"\xf0\x9f\x98\x80.ger", true},  // outside the first plane: a surrogate pair
        {"Fam\xe4lie.ger", false},
        {"\xc3", false},              // cut short
        {"\xed\xa0\x80", false},      // an encoded surrogate
        {"\xc0\xaf", false},          // an overlong slash
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
    };
    // Every case's bytes must come back unchanged. The text must equal QString::fromUtf8 exactly
    // for the cases marked as valid UTF-8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString text = cli::argumentText(c.bytes);
        EXPECT_EQ(cli::argumentBytes(text), QByteArray(c.bytes));
        EXPECT_EQ(text == QString::fromUtf8(c.bytes), c.utf8);
    }
}

// A user database that an earlier failure set aside is converted like Users.dat, in place.
TEST(ConvertCommand, AcceptsAUserDatabaseThatWasSetAside) {
    QTemporaryDir dir;
    // The set-aside name puts a marker and a stamp between "Users" and ".dat"; kindForFileName
    // still treats it as a user database.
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
    // tblUsers must be present after conversion and empty.
    EXPECT_EQ(users.recordCount(), 0);
}

}  // namespace
}  // namespace lrv
