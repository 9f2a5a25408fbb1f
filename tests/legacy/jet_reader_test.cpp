// Reading the public earlier-format test files through the isolated reader.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "legacy/child_reader.h"
#include "legacy/jet_reader.h"
#include "legacy_files.h"
#include "support/unprivileged.h"

namespace lrv::legacy {
namespace {

using test::columnNamed;
using test::columnTexts;
using test::dataFile;
using test::fileBytes;
using test::tableNamed;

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
    // Fixed values of the same row are read from its own page, before the binary's pages.
    const JetValue& id = projects.rows[0].values[columnNamed(projects, "PROJ_ID")];
    EXPECT_FALSE(id.isNull);
    EXPECT_EQ(projects.columns[columnNamed(projects, "PROJ_CREATION_DATE")].kind,
              ValueKind::DateTime);
}

// Each file with the rows it must give, in this order (column texts joined by "|").
struct FileCase {
    const char* file;
    const char* table;
    std::vector<const char*> columns;
    std::vector<std::string> rows;
};

std::string joinedRow(const JetTable& table, const JetRow& row,
                      const std::vector<const char*>& columns) {
    std::string out;
    for (const char* column : columns) {
        const JetValue& v = row.values[columnNamed(table, column)];
        if (column != columns.front()) {
            out += "|";
        }
        if (v.isNull) {
            continue;
        }
        out += table.columns[columnNamed(table, column)].kind == ValueKind::Integer
                   ? std::to_string(v.integer)
                   : v.bytes;
    }
    return out;
}

TEST(JetReader, RowsComeWholeAndInKeyOrder) {
    const FileCase cases[] = {
        // Compressed texts come out as UTF-8; the key orders the rows.
        {"jackcess_testUnicodeCompV2003.mdb",
         "Table",
         {"ID", "Unicode"},
         {"1|only ascii chars", "2|ääkkösiä", "3|Мир",
          "4|\xCF\xB0\xCE\xB1\xE1\xBD\xB6 \xCF\x84\xE1\xBD\xB9\xCF\x84' "
          "\xE1\xBC\x90\xCE\xB3\xE1\xBD\xBC "
          "\xCE\x9A\xE1\xBD\xBB\xCF\xB0\xCE\xBB\xCF\x89\xCF\x80\xCE\xB1",
          "5|漢字仮名交じり文",
          "6|3L9\x1D"
          "52\x02_AB(\xC2\xA5\x05!!V",
          "7|ümlaut"}},
        // Deleted rows are not read.
        {"jackcess_delTestV2000.mdb", "Table", {"a", "b"}, {"z|y", "v|u"}},
        // Rows 3 and 5 were moved to other pages by an edit; they keep their place.
        {"jackcess_overflowTestV2000.mdb",
         "Table1",
         {"data1", "data3"},
         {"row1col1|", "row2col1|row2col3", "|row3col3", "row4col1|row4col2", "|row5col2",
          "|row6col2", "row7col1|"}},
        // The database password is not needed to read.
        {"mdbreader_V2000_with-password.mdb",
         "Table1",
         {"ID", "Data"},
         {"1|One", "2|Two", "3|Three"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto tables = readJetFileIsolated(dataFile(c.file));
        const JetTable& table = tableNamed(tables, c.table);
        std::vector<std::string> rows;
        for (const JetRow& row : table.rows) {
            rows.push_back(joinedRow(table, row, c.columns));
        }
        if (std::string(c.file) == "jackcess_testUnicodeCompV2003.mdb") {
            ASSERT_EQ(rows.size(), 8u);  // the last row holds every Latin-1 letter
            EXPECT_NE(rows[7].find("ÀÁÂÃÄÅÆÇ"), std::string::npos);
            rows.pop_back();
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(JetReader, KeyOrderWinsOverStoredOrder) {
    JetTable table;
    table.columns = {{"k", ValueKind::Integer, 4, 1}, {"t", ValueKind::Text, 10, 0}};
    auto row = [](long long k, const char* t, std::uint32_t page) {
        JetRow r;
        r.values.resize(2);
        r.values[0].isNull = false;
        r.values[0].integer = k;
        r.values[1].isNull = false;
        r.values[1].bytes = t;
        r.homePage = page;
        return r;
    };
    table.rows = {row(3, "c", 1), row(1, "a", 2), row(2, "b", 3)};
    sortRows(table);
    EXPECT_EQ(test::columnTexts(table, "t"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(JetReader, OnlyJet4HeadersAreRecognised) {
    QTemporaryDir dir;
    const std::string jet = fileBytes(dataFile("mdbreader_V2000_with-password.mdb"));
    std::string jet3 = jet;
    jet3[0x14] = 0;  // the version before
    const struct {
        std::string bytes;
        bool jet4;
    } cases[] = {{jet, true},
                 {jet.substr(0, 0x15), true},  // the header alone is enough
                 {jet3, false},
                 {jet.substr(0, 0x14), false},
                 {jet.substr(0, 4), false},
                 {"SQLite format 3", false},
                 {std::string("SQLite format 3\0", 16) + std::string(84, '\0'), false},
                 {"x" + jet.substr(1), false},
                 {"", false}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir.filePath(QString::number(++n)).toStdString();
        test::writeBytes(path, c.bytes);
        EXPECT_EQ(isJet4File(path), c.jet4) << n;
    }
    EXPECT_FALSE(isJet4File(dir.filePath("missing").toStdString()));
    EXPECT_FALSE(isJet4File(dir.path().toStdString()));  // a folder
    // A named pipe among the subjects answers at once instead of waiting for a writer.
    const std::string pipe = dir.filePath("pipe.ger").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(isJet4File(pipe));
}

TEST(JetReader, AMissingReaderModuleIsSaidWithItsNameAndReason) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("old.ger").toStdString();
    test::writeBytes(path, fileBytes(dataFile("mdbreader_V2000_with-password.mdb")));
    const std::string missing = dir.filePath("no-reader.so").toStdString();
    setMdbModuleFiles({missing});
    std::string said;
    try {
        readJetFileIsolated(path);
    } catch (const LegacyError& e) {
        said = e.what();
    }
    setMdbModuleFiles({});
    EXPECT_NE(said.find("files of the earlier format"), std::string::npos) << said;
    EXPECT_NE(said.find(missing), std::string::npos) << said;
    EXPECT_NE(said.find("No such file"), std::string::npos) << said;
    // Found again where the build puts it.
    EXPECT_FALSE(readJetFileIsolated(path).empty());
}

TEST(JetReader, AReaderThatLoopsIsStoppedAndTheFileCountsAsUnreadable) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("loop.mdb").toStdString();
    test::writeBytes(path, test::loopingCopy());
    try {
        readJetFileIsolated(path, {std::chrono::seconds(1), std::chrono::seconds(60)});
        FAIL() << "a looping read must fail";
    } catch (const LegacyError& e) {
        EXPECT_NE(std::string(e.what()).find("loop.mdb"), std::string::npos);
        EXPECT_TRUE(e.unreadable()) << e.what();
    }
}

// Readers in the child's place, for each way a child can end.
std::vector<JetTable> hangingReader(const std::string&) {
    for (;;) {
        ::pause();
    }
}

std::vector<JetTable> spinningReader(const std::string&) {
    volatile unsigned long n = 0;
    for (;;) {
        n = n + 1;
    }
}

std::vector<JetTable> crashingReader(const std::string&) {
    std::abort();
}

std::vector<JetTable> killedReader(const std::string&) {
    ::raise(SIGKILL);
    return {};
}

std::vector<JetTable> refusingReader(const std::string&) {
    throw LegacyError("The table \"x\" holds a damaged row.");
}

TEST(JetReader, HowTheChildEndsTellsAPassingFailureFromAnUnreadableFile) {
    using Cause = LegacyError::Cause;
    using std::chrono::seconds;
    const struct {
        const char* name;
        ChildRead read;
        ReadLimits limits;
        Cause cause;
        const char* says;
    } cases[] = {
        // Waiting without using the processor: the machine or the disk, not the file.
        {"hangs",
         hangingReader,
         {seconds(20), seconds(1)},
         Cause::Passing,
         "was not read within 1 seconds"},
        {"spins",
         spinningReader,
         {seconds(1), seconds(30)},
         Cause::Unreadable,
         "1 seconds of processor time"},
        {"crashes", crashingReader, {}, Cause::Unreadable, "its reader crashed"},
        {"killed from outside", killedReader, {}, Cause::Passing, "stopped from outside"},
        {"refuses the file", refusingReader, {}, Cause::Unreadable, "holds a damaged row"},
    };
    const std::string path = dataFile("mdbreader_V2000_with-password.mdb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readJetFileIsolated(path, c.limits, c.read);
            ADD_FAILURE() << "no error";
        } catch (const LegacyError& e) {
            EXPECT_EQ(static_cast<int>(e.cause()), static_cast<int>(c.cause)) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// A reader that grows without end (as one caught in a damaged file's chain of pages does): it
// takes address space until the system refuses, then gives it back and says how much it had.
std::vector<JetTable> growingReader(const std::string&) {
    constexpr size_t kStep = size_t{64} << 20;
    std::vector<void*> taken;
    taken.reserve(1 << 20);
    for (;;) {
        void* more = ::mmap(nullptr, kStep, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (more == MAP_FAILED) {
            for (void* block : taken) {
                ::munmap(block, kStep);
            }
            throw LegacyError("grew by " + std::to_string(taken.size() * 64) + " MB");
        }
        taken.push_back(more);
    }
}

// The child's address space is limited, and the limit counts from what the program had mapped
// when it forked: a reader that grows is stopped near its allowance (1 GB for a small file),
// and a good file still reads in a program that has much mapped already (its libraries, its
// data, the sanitizer's shadow).
TEST(JetReader, TheReadersMemoryLimitCountsFromTheProgramsSize) {
    const std::string path = dataFile("mdbreader_V2000_with-password.mdb");
    try {
        readJetFileIsolated(path, {std::chrono::seconds(20), std::chrono::seconds(30)},
                            growingReader);
        ADD_FAILURE() << "a reader that grows without end was not stopped";
    } catch (const LegacyError& e) {
        EXPECT_TRUE(e.unreadable()) << e.what();
        int megabytes = -1;
        ASSERT_EQ(std::sscanf(e.what(), "grew by %d MB", &megabytes), 1) << e.what();
        EXPECT_GE(megabytes, 768) << e.what();
        EXPECT_LE(megabytes, 1024) << e.what();
    }

    constexpr size_t kLarge = size_t{3} << 30;  // more than the reader's own allowance
    void* reserved =
        ::mmap(nullptr, kLarge, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(reserved, MAP_FAILED);
    std::vector<JetTable> tables;
    try {
        tables = readJetFileIsolated(path);
    } catch (const LegacyError& e) {
        ADD_FAILURE() << e.what();
    }
    ::munmap(reserved, kLarge);
    EXPECT_EQ(tableNamed(tables, "Table1").rows.size(), 3u);
}

// The pid of the reading child, which it writes beside the file before it hangs.
std::vector<JetTable> reportingReader(const std::string& path) {
    const std::string pid = std::to_string(::getpid());
    test::writeBytes(path + ".pid.tmp", pid);
    std::rename((path + ".pid.tmp").c_str(), (path + ".pid").c_str());
    return hangingReader(path);
}

TEST(JetReader, TheReadingChildDiesWithItsParent) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Users.dat").toStdString();
    std::filesystem::copy_file(dataFile("mdbreader_V2000_with-password.mdb"), path);
    // The children of the killed parent come to this process, which can then see how they end.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        try {
            readJetFileIsolated(path, {std::chrono::seconds(60), std::chrono::seconds(60)},
                                reportingReader);
        } catch (...) {
        }
        ::_exit(0);
    }
    pid_t child = 0;
    for (int i = 0; i < 600 && child == 0; ++i) {
        const std::string pid = fileBytes(path + ".pid");
        child = pid.empty() ? 0 : std::stoi(pid);
        if (child == 0) {
            ::usleep(50000);
        }
    }
    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
    ASSERT_NE(child, 0) << "the reader did not start";
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 200 && ended == 0; ++i) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0) {
            ::usleep(50000);
        }
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_EQ(ended, child) << "the reader outlived its parent";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(JetReader, NoProcessForTheReaderIsAPassingFailure) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Users.dat").toStdString();
    std::filesystem::copy_file(dataFile("mdbreader_V2000_with-password.mdb"), path);
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    ::chmod(path.c_str(), 0644);
    // An ordinary user at the limit of its processes, in a process of its own.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit one{1, 1};
        if (::setgid(lrv::test::kNobody) != 0 || ::setuid(lrv::test::kNobody) != 0 ||
            ::setrlimit(RLIMIT_NPROC, &one) != 0) {
            ::_exit(77);
        }
        try {
            readJetFileIsolated(path);
        } catch (const LegacyError& e) {
            const bool right =
                e.cause() == LegacyError::Cause::Passing &&
                std::string(e.what()).find("no process could be started") != std::string::npos;
            ::_exit(right ? 0 : 1);
        }
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "cannot switch to an ordinary user here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong error, 2: the reader started";
}

TEST(JetReader, AFileThatIsNotJetFailsWithItsName) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("junk.ger").toStdString();
    std::string bytes = fileBytes(dataFile("mdbreader_V2000_with-password.mdb")).substr(0, 4096);
    bytes += std::string(8192, '\x5a');  // a header and nothing readable after it
    test::writeBytes(path, bytes);
    EXPECT_THROW(readJetFileIsolated(path), LegacyError);
    EXPECT_THROW(readJetFileIsolated(dir.filePath("missing").toStdString()), LegacyError);
}

TEST(JetReader, TheStreamFromTheChildSurvivesTheTripAndRefusesTruncation) {
    const auto tables = readJetFile(dataFile("jackcess_testUnicodeCompV2003.mdb"));
    const std::string stream = encodeTables(tables);
    const auto back = decodeTables(stream);
    ASSERT_EQ(back.size(), tables.size());
    EXPECT_EQ(columnTexts(back[0], "Unicode"), columnTexts(tables[0], "Unicode"));
    EXPECT_THROW(decodeTables(stream.substr(0, stream.size() - 3)), LegacyError);
    EXPECT_THROW(decodeTables(stream + "x"), LegacyError);
}

}  // namespace
}  // namespace lrv::legacy
