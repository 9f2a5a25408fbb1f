// Converting earlier-format files in place into this program's format.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <regex>
#include <utility>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"
#include "legacy/converter.h"
#include "legacy/jet_reader.h"
#include "legacy_files.h"
#include "support/small_disk.h"

namespace lrv::legacy {
namespace {

namespace fs = std::filesystem;
using test::dataFile;
using test::fileBytes;

class ConverterTest : public ::testing::Test {
protected:
    // Copies a data file in under name and adds owner write, since copy_file carries over the
    // source's permission bits.
    std::string copy(const char* source, const char* name) {
        const std::string path = m_dir.filePath(name).toStdString();
        fs::copy_file(dataFile(source), path);
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        return path;
    }
    // Lists the file names in the temporary folder, hidden ones included, sorted so tests can
    // compare exact lists whatever the directory order.
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.path().toStdString())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    QTemporaryDir m_dir;
};

TEST_F(ConverterTest, ASubjectFileTakesTheOriginalsPlaceWithTheSubjectGate) {
    const std::string path = copy("jackcess_test2V2000.mdb", "Project.ger");
    const std::string original = fileBytes(path);

    // convertJet4File puts the converted file at path and returns where the original bytes were
    // kept. That is path + ".jet4" when no file of that name exists.
    const std::string kept = convertJet4File(path, data::DatabaseKind::InstalledSubject);

    EXPECT_EQ(kept, path + ".jet4");
    EXPECT_TRUE(fileBytes(kept) == original);
    EXPECT_EQ(folder(), (std::vector<std::string>{"Project.ger", "Project.ger.jet4"}));
    EXPECT_FALSE(isJet4File(path));

    // Opens like any subject file, with the kind's tables, and only with the subject password.
    data::Connection connection(data::Subject_Connection_String(path));
    // tblPhrases comes from the kind's own tables and starts empty. MSP_PROJECTS is the source's
    // table carried over.
    data::Recordset phrases(connection, "SELECT * FROM tblPhrases");
    EXPECT_EQ(phrases.recordCount(), 0);
    data::Recordset projects(connection, "SELECT * FROM MSP_PROJECTS");
    ASSERT_EQ(projects.recordCount(), 1);
    // A binary field must keep every byte; it is compared with the reference file.
    const data::Bytes blob = projects.field("RESERVED_BINARY_DATA").bytes();
    const std::string expected = fileBytes(dataFile("jackcess_test2BinData.dat"));
    EXPECT_EQ(std::string(blob.begin(), blob.end()), expected);
    // The date must come back as ISO text: a four-digit year, month and day, with a time only when
    // there is one.
    EXPECT_TRUE(std::regex_match(projects.field("PROJ_CREATION_DATE").text(),
                                 std::regex(R"(\d{4}-\d\d-\d\d( \d\d:\d\d:\d\d)?)")))
        << projects.field("PROJ_CREATION_DATE").text();
    connection.close();
    // Opening with the user-database password must fail, because each kind has its own password.
    EXPECT_THROW(data::Connection(data::makeConnectionString(path, data::kTemplatePassword)),
                 data::DbError);
}

TEST_F(ConverterTest, TextsAndKeysSurviveInAVirtualSubjectFile) {
    const std::string path = copy("jackcess_testUnicodeCompV2003.mdb", "Words.vger");
    convertJet4File(path, data::DatabaseKind::VirtualSubject);

    data::Connection connection(data::Subject_Connection_String(path));
    // The table name is quoted because TABLE is a keyword.
    data::Recordset rs(connection, "SELECT * FROM \"Table\"");
    std::vector<std::string> rows;
    while (!rs.eof()) {
        rows.push_back(std::to_string(rs.field("ID").number()) + "|" + rs.field("Unicode").text());
        rs.moveNext();
    }
    // Rows are read in order; the second and fifth carry non-ASCII text that must come back
    // unchanged.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1], "2|ääkkösiä");
    EXPECT_EQ(rows[4], "5|漢字仮名交じり文");
    data::Recordset parents(connection, "SELECT * FROM tblParents");  // the kind's own tables
    EXPECT_EQ(parents.recordCount(), 0);
}

TEST_F(ConverterTest, TheUserDatabaseGetsTheUserGateAndKeepsRowsInKeyOrder) {
    const std::string path = copy("jackcess_overflowTestV2000.mdb", "Users.dat");
    convertJet4File(path, data::DatabaseKind::User);
    data::Connection connection(data::makeConnectionString(path, data::kTemplatePassword));
    data::Recordset users(connection, "Select * from tblUsers");
    EXPECT_EQ(users.recordCount(), 0);
    // Each entry joins data1 and data3, so a row with an empty or null column shows only the
    // other, as "row3col3" does. The expected list is in key order.
    data::Recordset rows(connection, "SELECT data1, data3 FROM Table1");
    std::vector<std::string> texts;
    while (!rows.eof()) {
        texts.push_back(rows.field(0).text() + rows.field(1).text());
        rows.moveNext();
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"row1col1", "row2col1row2col3", "row3col3",
                                        "row4col1row4col2", "row5col2", "row6col2", "row7col1"}));
}

TEST_F(ConverterTest, AFailedConversionLeavesTheOriginalAloneAndNothingBehind) {
    const std::string loop = m_dir.filePath("Loop.ger").toStdString();
    test::writeBytes(loop, test::loopingCopy());
    const std::string notJet = m_dir.filePath("Plain.ger").toStdString();
    test::writeBytes(notJet, "SQLite format 3");
    const std::string before = fileBytes(loop);

    ConvertOptions quick;
    // The looping file must still end in LegacyError when the first limit is cut to 1 s.
    quick.limits = {std::chrono::seconds(1), std::chrono::seconds(60)};
    EXPECT_THROW(convertJet4File(loop, data::DatabaseKind::InstalledSubject, quick), LegacyError);
    // The header-only file must fail under the default options.
    EXPECT_THROW(convertJet4File(notJet, data::DatabaseKind::InstalledSubject), LegacyError);

    EXPECT_TRUE(fileBytes(loop) == before);
    // Neither failure may leave a temporary or kept file behind.
    EXPECT_EQ(folder(), (std::vector<std::string>{"Loop.ger", "Plain.ger"}));
}

TEST_F(ConverterTest, AReservedTableNameFailsWithoutATemporaryFileLeft) {
    // installConverted takes tables that were already read, so this checks the writing step alone;
    // a table named tblGate must be refused.
    JetTable gate;
    gate.name = "tblGate";
    gate.columns = {{"x", ValueKind::Text, 10, 0}};
    const std::string path = m_dir.filePath("Odd.ger").toStdString();
    test::writeBytes(path, "original");
    EXPECT_THROW(installConverted(path, data::DatabaseKind::InstalledSubject, {gate}), LegacyError);
    EXPECT_EQ(folder(), (std::vector<std::string>{"Odd.ger"}));
    EXPECT_EQ(fileBytes(path), "original");
}

// What the file holds and this format cannot store fails the same way at every try: its own
// cause, so that the file is not tried again and again. Nothing is left behind.
TEST_F(ConverterTest, ContentThatCannotBeStoredIsItsOwnCause) {
    // Two helpers: one builds a non-null integer value, the other a named table with the given
    // columns.
    auto integer = [](long long n) {
        JetValue v;
        v.isNull = false;
        v.integer = n;
        return v;
    };
    auto table = [](const char* name, std::vector<JetColumn> columns) {
        JetTable t;
        t.name = name;
        t.columns = std::move(columns);
        return t;
    };
    // Two rows with key 7 in a table of the file's own, and then the same clash in tblUsers, a
    // table the user kind defines itself. Both must fail with the UNIQUE message.
    JetTable twoKeys = table("Marks", {{"nId", ValueKind::Integer, 4, 1}});
    twoKeys.rows = {{{integer(7)}, 1, 0}, {{integer(7)}, 2, 0}};
    JetTable userKeys = table("tblUsers", {{"pkStudentID", ValueKind::Integer, 4, 1}});
    userKeys.rows = {{{integer(3)}, 1, 0}, {{integer(3)}, 2, 0}};
    const struct {
        const char* name;
        JetTable table;
        const char* says;
    } cases[] = {
        {"the gate's name", table("TBLGATE", {{"x", ValueKind::Text, 10, 0}}), "reserved"},
        {"the engine's name", table("sqlite_stat9", {{"x", ValueKind::Text, 10, 0}}), "reserved"},
        {"two rows with one key", twoKeys, "UNIQUE constraint failed"},
        {"two rows with one key in a table of the kind", userKeys, "UNIQUE constraint failed"},
        {"two columns of one name",
         table("Notes", {{"tText", ValueKind::Text, 10, 0}, {"TTEXT", ValueKind::Text, 10, 0}}),
         "duplicate column name"},
    };
    // Every case targets this one file, which holds just "earlier". After each failure it must
    // still hold those bytes and be the only file in the folder.
    const std::string path = m_dir.filePath("Users.dat").toStdString();
    test::writeBytes(path, "earlier");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Each case must throw LegacyError with cause Content and its own message. The cases
            // cover a reserved name in other letter case (TBLGATE), the engine's sqlite_ prefix,
            // duplicate keys, and two column names that differ only in case.
            installConverted(path, data::DatabaseKind::User, {c.table});
            ADD_FAILURE() << "converted";
        } catch (const LegacyError& e) {
            EXPECT_EQ(e.cause(), LegacyError::Cause::Content) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(folder(), std::vector<std::string>{"Users.dat"});
        EXPECT_EQ(fileBytes(path), "earlier");
    }
}

TEST_F(ConverterTest, ScoresKeepDateAndTimeApartAndTipsNeverTurnNull) {
    // Builds a non-null value carrying a real number and text bytes.
    auto value = [](double real, std::string bytes = {}) {
        JetValue v;
        v.isNull = false;
        v.real = real;
        v.bytes = std::move(bytes);
        return v;
    };
    JetTable scores;
    scores.name = "tblscores";
    scores.columns = {{"tName", ValueKind::Text, 10, 0},
                      {"nDate", ValueKind::DateTime, 8, 0},
                      {"nTime", ValueKind::DateTime, 8, 0},
                      {"bDone", ValueKind::Integer, 1, 0}};
    JetValue yes;
    yes.isNull = false;
    yes.integer = 1;
    // In nDate only the date of 45000.5 may be kept. In nTime only the time of 45000.75 may be
    // kept: 0.75 × 24 h = 18:00:00.
    scores.rows.push_back({{value(0, "Ann Lee"), value(45000.5), value(45000.75), yes}, 1, 0});
    JetTable tips;
    tips.name = "tblTips";
    tips.columns = {{"lrvger", ValueKind::Text, 10, 0}, {"lrvspa", ValueKind::Text, 10, 0}};
    // The lrvger value is default-constructed, the only value here not marked isNull = false; it
    // must still read back as not null.
    tips.rows.push_back({{JetValue{}, value(0, "Hola")}, 1, 0});
    const std::string path = m_dir.filePath("Users.dat").toStdString();
    test::writeBytes(path, "earlier");

    installConverted(path, data::DatabaseKind::User, {scores, tips});

    data::Connection connection(data::makeConnectionString(path, data::kTemplatePassword));
    data::Recordset rs(connection, "SELECT * FROM tblscores");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field("tName").text(), "Ann Lee");
    EXPECT_EQ(rs.field("nDate").text(), "2023-03-15");
    EXPECT_EQ(rs.field("nTime").text(), "18:00:00");
    EXPECT_EQ(rs.field("bDone").number(), 1);
    data::Recordset t(connection, "SELECT lrvger, lrvspa FROM tblTips");
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_FALSE(t.field(0).isNull());
    EXPECT_EQ(t.field(1).text(), "Hola");
}

TEST_F(ConverterTest, AVirtualSubjectsNameIsItsSecondColumnWhateverItWasCalled) {
    // Builds a row of a non-null key and a non-null name; the row's second member is the key as an
    // unsigned number.
    auto row = [](long long id, const char* name) {
        JetValue key;
        key.isNull = false;
        key.integer = id;
        JetValue text;
        text.isNull = false;
        text.bytes = name;
        return JetRow{{key, text}, static_cast<std::uint32_t>(id), 0};
    };
    JetTable parents;
    parents.name = "tblParents";
    // Here the name column is called tName. After conversion it is read by position, as the second
    // column, whatever the kind calls it.
    parents.columns = {{"nParent", ValueKind::Integer, 4, 1}, {"tName", ValueKind::Text, 10, 0}};
    parents.rows = {row(1, "Verbs"), row(7, "Food")};
    const std::string path = m_dir.filePath("Mine.vger").toStdString();
    test::writeBytes(path, "earlier");

    installConverted(path, data::DatabaseKind::VirtualSubject, {parents});

    data::Connection connection(data::Subject_Connection_String(path));
    data::Recordset rs(connection, "SELECT * FROM tblParents");
    ASSERT_EQ(rs.recordCount(), 2);
    // The keys 1 and 7 must come back unchanged, not renumbered.
    EXPECT_EQ(rs.field(0).number(), 1);
    EXPECT_EQ(rs.field(1).text(), "Verbs");
    rs.moveNext();
    EXPECT_EQ(rs.field(0).number(), 7);
    EXPECT_EQ(rs.field(1).text(), "Food");
}

// The original is kept under a name that no earlier file has, and only a link that a killed
// conversion of the same file left there serves again.
TEST_F(ConverterTest, TheKeptOriginalNeverOverwritesAFile) {
    const std::string path = copy("mdbreader_V2000_with-password.mdb", "A.ger");
    const std::string original = fileBytes(path);
    // .jet4 and .jet4-2 are taken by unrelated files, so the original must go to .jet4-3 and
    // neither of them may be touched.
    test::writeBytes(path + ".jet4", "precious");
    test::writeBytes(path + ".jet4-2", "precious too");

    EXPECT_EQ(convertJet4File(path, data::DatabaseKind::InstalledSubject), path + ".jet4-3");
    EXPECT_EQ(fileBytes(path + ".jet4"), "precious");
    EXPECT_EQ(fileBytes(path + ".jet4-2"), "precious too");
    EXPECT_TRUE(fileBytes(path + ".jet4-3") == original);

    const std::string again = copy("mdbreader_V2000_with-password.mdb", "B.ger");
    // B.ger.jet4 is a hard link to B.ger itself, as a killed conversion leaves it. Being the same
    // file, it is used again instead of moving on to .jet4-2.
    fs::create_hard_link(again, again + ".jet4");
    EXPECT_EQ(convertJet4File(again, data::DatabaseKind::InstalledSubject), again + ".jet4");
    EXPECT_TRUE(fileBytes(again + ".jet4") == original);
    EXPECT_FALSE(fs::exists(again + ".jet4-2"));
}

// Watching the folder: the original's name is never taken away, not for a moment; the kept
// original is the very file (a link), and the converted file is renamed over the name.
TEST_F(ConverterTest, TheOriginalsNameIsNeverMissing) {
    const std::string path = copy("mdbreader_V2000_with-password.mdb", "Users.dat");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The watch is non-blocking, so the read loop ends when the queued events run out instead of
    // waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, m_dir.path().toLocal8Bit().constData(),
                                  IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO),
              0);

    const std::string kept = convertJet4File(path, data::DatabaseKind::User);

    std::vector<std::string> events;
    // Events vary in length: a fixed header, then len bytes of name. The loop therefore advances
    // by sizeof(inotify_event) + len and records only the two names of interest.
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len > 0 ? event->name : "";
            if (name == "Users.dat" || name == "Users.dat.jet4") {
                const char* what = (event->mask & IN_CREATE)       ? "create "
                                   : (event->mask & IN_DELETE)     ? "delete "
                                   : (event->mask & IN_MOVED_FROM) ? "move away "
                                                                   : "move here ";
                events.push_back(what + name);
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // Only two events may occur: the kept original's link is created, then the converted file is
    // moved over Users.dat. With no delete or move-away of Users.dat, the name always refers to a
    // file.
    EXPECT_EQ(events, (std::vector<std::string>{"create Users.dat.jet4", "move here Users.dat"}));
    struct stat after {};
    ASSERT_EQ(::stat(kept.c_str(), &after), 0);
    // The same inode shows the kept original is the very file Users.dat was, not a copy.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(ConverterTest, AFullDiskLeavesTheOriginalAndSaysSoAndTheNextTryConverts) {
    // Mounts a file system of 1 << 20 bytes (1 MiB) at disk. ok() is false when it cannot be
    // mounted, and the test is then skipped.
    lrv::test::SmallDisk disk(m_dir.filePath("disk").toStdString(), 1 << 20);
    if (!disk.ok()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    }
    const std::string path = disk.folder() + "/Family.ger";
    fs::copy_file(dataFile("jackcess_test2V2000.mdb"), path);
    const std::string original = fileBytes(path);
    // fill() takes the remaining space; it leaves the .filler file seen in the listing below.
    ASSERT_TRUE(disk.fill());

    try {
        convertJet4File(path, data::DatabaseKind::InstalledSubject);
        FAIL() << "converted on a full disk";
    } catch (const LegacyError& e) {
        // The cause must be NoRoom, and the message must name the file.
        EXPECT_EQ(e.cause(), LegacyError::Cause::NoRoom) << e.what();
        EXPECT_NE(std::string(e.what()).find("Family.ger"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fileBytes(path) == original);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(disk.folder())) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Only the filler and the untouched original may remain: no partial converted file and no kept
    // copy.
    EXPECT_EQ(names, (std::vector<std::string>{".filler", "Family.ger"}));

    disk.makeRoom();
    // Once room is made, the same call converts the file.
    EXPECT_EQ(convertJet4File(path, data::DatabaseKind::InstalledSubject), path + ".jet4");
    EXPECT_FALSE(isJet4File(path));
}

// A reader that never returns: pause() waits for a signal, and the loop waits again after any
// signal returns.
std::vector<JetTable> hangingReader(const std::string&) {
    for (;;) {
        ::pause();
    }
}

TEST_F(ConverterTest, AReaderOutOfTimeLeavesTheFileForTheNextTry) {
    const std::string path = copy("mdbreader_V2000_with-password.mdb", "Users.dat");
    const std::string original = fileBytes(path);
    ConvertOptions options;
    // This hanging reader runs into the second limit, 1 s, as the expected message "within 1
    // seconds" shows; the first limit is 20 s.
    options.limits = {std::chrono::seconds(20), std::chrono::seconds(1)};
    options.read = hangingReader;
    try {
        convertJet4File(path, data::DatabaseKind::User, options);
        FAIL() << "no time-out";
    } catch (const LegacyError& e) {
        // The cause must be Passing, which leaves the file for a later try, as the checks below
        // confirm.
        EXPECT_EQ(e.cause(), LegacyError::Cause::Passing) << e.what();
        EXPECT_NE(std::string(e.what()).find("within 1 seconds"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fileBytes(path) == original);
    EXPECT_EQ(folder(), std::vector<std::string>{"Users.dat"});
}

// A second converter of the same file waits for the lock a moment and then gives up, leaving
// the file and the first converter's work alone.
TEST_F(ConverterTest, ASecondConverterOfTheSameFileGivesUp) {
    const std::string path = copy("mdbreader_V2000_with-password.mdb", "Users.dat");
    // This descriptor holds an exclusive flock on Users.dat, as another converter would.
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    try {
        convertJet4File(path, data::DatabaseKind::User);
        ADD_FAILURE() << "converted beside another converter";
    } catch (const LegacyError& e) {
        // The converter must give up with Passing and say why. Once the lock is released, the same
        // call converts the file.
        EXPECT_EQ(e.cause(), LegacyError::Cause::Passing);
        EXPECT_NE(std::string(e.what()).find("another program is converting it"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(folder(), std::vector<std::string>{"Users.dat"});
    ::close(other);
    EXPECT_EQ(convertJet4File(path, data::DatabaseKind::User), path + ".jet4");
}

// A network file system (NFS) lends flock a byte-range lock, which refuses a descriptor open
// only for reading.
int networkLock(int fd, int operation) {
    // Grants a lock only on a descriptor opened for writing. The conversion below succeeds with
    // this function, so when a read-only descriptor gets EBADF the converter locks through one
    // opened for writing.
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

// Every lock attempt fails with ENOLCK. That must be reported as a lock that cannot be taken, not
// as another converter at work.
int lockRefused(int, int) {
    errno = ENOLCK;
    return -1;
}

TEST_F(ConverterTest, AFileOnANetworkFileSystemIsLockedAndConverted) {
    const std::string path = copy("mdbreader_V2000_with-password.mdb", "Users.dat");
    const std::string original = fileBytes(path);
    ConvertOptions options;
    options.lock = networkLock;

    EXPECT_EQ(convertJet4File(path, data::DatabaseKind::User, options), path + ".jet4");
    EXPECT_TRUE(fileBytes(path + ".jet4") == original);
    EXPECT_FALSE(isJet4File(path));
}

// A lock the system refuses is said as what it is, not as another converter at work.
TEST_F(ConverterTest, ARefusedLockIsSaidAsItIs) {
    const std::string path = copy("mdbreader_V2000_with-password.mdb", "Users.dat");
    ConvertOptions options;
    options.lock = lockRefused;
    try {
        convertJet4File(path, data::DatabaseKind::User, options);
        ADD_FAILURE() << "converted without a lock";
    } catch (const LegacyError& e) {
        const std::string said = e.what();
        EXPECT_EQ(e.cause(), LegacyError::Cause::Passing) << said;
        EXPECT_NE(said.find(std::strerror(ENOLCK)), std::string::npos) << said;
        EXPECT_NE(said.find("cannot be locked"), std::string::npos) << said;
        EXPECT_EQ(said.find("another program"), std::string::npos) << said;
    }
    EXPECT_EQ(folder(), std::vector<std::string>{"Users.dat"});
}

// The other converter finishes while this one waits for the lock: its result is taken, not read
// again as if it were the original (it would look damaged).
std::string g_otherConverterFile;
// On the first call only, converts the file fully, as the other converter would, and then locks.
// std::exchange empties the global, so later calls only lock. By the time the converter holds the
// lock, the file is already converted.
int lockAfterAnotherConverter(int fd, int operation) {
    if (!g_otherConverterFile.empty()) {
        const std::string path = std::exchange(g_otherConverterFile, {});
        installConverted(path, data::DatabaseKind::User, readJetFile(path));
    }
    return ::flock(fd, operation);
}

TEST_F(ConverterTest, AConversionFinishedMeanwhileIsTaken) {
    const std::string path = copy("mdbreader_V2000_with-password.mdb", "Users.dat");
    const std::string original = fileBytes(path);
    ConvertOptions options;
    options.lock = lockAfterAnotherConverter;
    g_otherConverterFile = path;

    // The other conversion's result must be taken as is: .jet4 holds the original, and Users.dat
    // opens as a user database with Table1's three rows.
    EXPECT_EQ(convertJet4File(path, data::DatabaseKind::User, options), path + ".jet4");

    EXPECT_TRUE(g_otherConverterFile.empty());  // the other converter did run
    EXPECT_EQ(folder(), (std::vector<std::string>{"Users.dat", "Users.dat.jet4"}));
    EXPECT_TRUE(fileBytes(path + ".jet4") == original);
    data::Connection connection(data::makeConnectionString(path, data::kTemplatePassword));
    data::Recordset rs(connection, "SELECT * FROM Table1");
    EXPECT_EQ(rs.recordCount(), 3);
}

TEST_F(ConverterTest, StaleTemporaryFilesOfKilledConversionsAreCleared) {
    // A process number that is surely gone: a child that ended and was reaped.
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getpid());
    const std::string busy = copy("mdbreader_V2000_with-password.mdb", "Busy.ger");
    // Temporary names take the form "." + file + ".converting-" + process number + "-" + count.
    // Only the two names of the reaped process are cleared. The live process's name stays, Busy's
    // name stays because Busy.ger is locked, ".hidden-" does not fit the form, and Family.ger is
    // an ordinary file.
    for (const std::string& name : std::vector<std::string>{
             ".Family.ger.converting-" + dead + "-1", ".Users.dat.converting-" + dead + "-3",
             ".Family.ger.converting-" + alive + "-1", ".Busy.ger.converting-" + dead + "-1",
             ".hidden-" + dead, "Family.ger"}) {
        test::writeBytes(m_dir.filePath(QString::fromStdString(name)).toStdString(), "x");
    }
    const int other = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    // The call returns how many files it removed, here 2.
    EXPECT_EQ(clearStaleConversions(m_dir.path().toStdString()), 2);
    ::close(other);

    EXPECT_EQ(folder(), (std::vector<std::string>{".Busy.ger.converting-" + dead + "-1",
                                                  ".Family.ger.converting-" + alive + "-1",
                                                  ".hidden-" + dead, "Busy.ger", "Family.ger"}));
}

TEST(ConverterKinds, TheNameTellsTheKind) {
    using K = data::DatabaseKind;
    const struct {
        const char* name;
        std::optional<K> kind;
    } cases[] = {
        {"/a/Family.ger", K::InstalledSubject},
        {"/a/Family.GER", K::InstalledSubject},
        {"/a/Mine.vger", K::VirtualSubject},
        {"/a/Users.dat", K::User},
        {"/a/users.DAT", K::User},
        {"/a/Family.spa", std::nullopt},
        {"/a/Other.dat", std::nullopt},
        {"/a/Family.ger.jet4", std::nullopt},
        // A user database that was set aside as unreadable, and names that only look alike.
        {"/a/Users.unreadable-2026-01-31_10-00-00.dat", K::User},
        {"/a/users.UNREADABLE-2026-01-31_10-00-00-2.DAT", K::User},
        {"/a/Users.unreadable-2026-01-31_10-00-00.dat.jet4", std::nullopt},
        {"/a/Other.unreadable-2026-01-31_10-00-00.dat", std::nullopt},
    };
    for (const auto& c : cases) {
        // The second argument is the subject extension, so .ger and .vger map to the subject kinds
        // and .spa maps to none. Extensions match in any letter case. Only Users.dat, or its
        // set-aside form with or without a "-2" counter, is a user database. A name ending in
        // .jet4 is never a kind.
        EXPECT_EQ(kindForFileName(c.name, "ger"), c.kind) << c.name;
    }
}

TEST(ConverterDates, DatesAndTimesBecomeIsoTexts) {
    const struct {
        double days;
        const char* full;
        const char* date;
        const char* time;
    } cases[] = {
        {0.0, "1899-12-30", "1899-12-30", "00:00:00"},
        {0.5, "12:00:00", "1899-12-30", "12:00:00"},
        {36526.0, "2000-01-01", "2000-01-01", "00:00:00"},
        {45000.75, "2023-03-15 18:00:00", "2023-03-15", "18:00:00"},
        {-1.25, "1899-12-29 06:00:00", "1899-12-29", "06:00:00"},
        {36526.999999999, "2000-01-02", "2000-01-02", "00:00:00"},  // rounds up to midnight
        {60.0, "1900-02-28", "1900-02-28", "00:00:00"},
        {61.0, "1900-03-01", "1900-03-01", "00:00:00"},
    };
    // Day 0.0 is the first date, and the fraction is the time of day: 0.5 gives 12:00:00.
    // formatJetDate drops a midnight time and, for a value between 0 and 1, the date.
    // 36526.999999999 rounds to the next midnight. For -1.25 the date goes one day back, and 0.25
    // counted from that day's start gives 06:00:00.
    for (const auto& c : cases) {
        EXPECT_EQ(formatJetDate(c.days), c.full) << c.days;
        EXPECT_EQ(formatJetDateOnly(c.days), c.date) << c.days;
        EXPECT_EQ(formatJetTimeOnly(c.days), c.time) << c.days;
    }
}

}  // namespace
}  // namespace lrv::legacy
