/*
 * Tests Connection, Recordset and Transaction on files made by DataTest's helpers. Each kind of
 * bad file must fail with its own error code and a description naming the file and the fault,
 * while the file stays unchanged and no journal is left beside it. Other tests cover rolling back
 * a journal left by a child process that dies during a commit, and the salted hash kept in tblGate
 * in place of the password. They also cover exact password matching, folder names that read like
 * connection keys, createDatabase refusing an existing file or a missing folder, close and move,
 * rollback on destruction, and waiting while another connection holds the file.
 */
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "data/db_error.h"
#include "data_fixture.h"

namespace lrv::data::testing {
namespace {

namespace fs = std::filesystem;

// makeTemplate writes 300 captions of about 56 characters in one transaction. That makes the file
// longer than the three pages plus 100 bytes that the truncation cases cut it to.
class ConnectionTest : public DataTest {
public:
    // A template database with a few pages of captions, for copying and damaging.
    std::string makeTemplate(const std::string& name) {
        Connection connection = makeDatabase(name, DatabaseKind::Template);
        Transaction transaction(connection);
        for (int i = 0; i < 300; ++i) {
            addCaption(connection, "Caption number " + std::to_string(i) + std::string(40, 'x'));
        }
        transaction.commit();
        return pathOf(name);
    }
};

// One failing-open case. make creates the file at the path, or leaves it absent. Opening it with
// password must then fail with code and a description that contains text.
struct BadFile {
    const char* name;
    std::function<void(ConnectionTest&, const std::string& path)> make;
    const char* password;
    int code;
    const char* text;  // part of the description
};

TEST_F(ConnectionTest, EachBadFileFailsWithItsOwnTextAndStaysUnchanged) {
    const BadFile cases[] = {
        {"missing file", [](ConnectionTest&, const std::string&) {}, kTemplatePassword,
         errc::kCantOpen, "does not exist"},
        {"empty file", [](ConnectionTest&, const std::string& path) { writeAll(path, {}); },
         kTemplatePassword, errc::kNotADb, "is empty"},
        {"random bytes",
         [](ConnectionTest&, const std::string& path) {
             // The fixed seed gives the same bytes on every run.
             std::mt19937 random(7);
             std::vector<char> bytes(8192);
             for (char& byte : bytes) {
                 byte = static_cast<char>(random());
             }
             writeAll(path, bytes);
         },
         kTemplatePassword, errc::kNotADb, "is not a database"},
        {"short text",
         [](ConnectionTest&, const std::string& path) {
             writeAll(path, {'h', 'i', '\n'});
         },
         kTemplatePassword, errc::kNotADb, "is not a database"},
        {"truncated at a page",
         [](ConnectionTest& test, const std::string& path) {
             // A whole template is built under a side name and its bytes copied, so the case's own
             // path is written only by writeAll.
             std::vector<char> bytes =
                 readAll(test.makeTemplate(fs::path(path).filename().string() + ".whole"));
             // Keeps only the first two 4096-byte pages.
             bytes.resize(2 * 4096);
             writeAll(path, bytes);
         },
         kTemplatePassword, errc::kCorrupt, "damaged"},
        {"truncated inside a page",
         [](ConnectionTest& test, const std::string& path) {
             std::vector<char> bytes =
                 readAll(test.makeTemplate(fs::path(path).filename().string() + ".whole"));
             // Cuts the file 100 bytes into the fourth page.
             bytes.resize(3 * 4096 + 100);
             writeAll(path, bytes);
         },
         kTemplatePassword, errc::kCorrupt, "damaged"},
        {"header then garbage",
         [](ConnectionTest& test, const std::string& path) {
             std::vector<char> bytes =
                 readAll(test.makeTemplate(fs::path(path).filename().string() + ".whole"));
             // Keeps the first 100 bytes and overwrites everything after them with one repeated
             // byte.
             std::fill(bytes.begin() + 100, bytes.end(), '\x5a');
             writeAll(path, bytes);
         },
         kTemplatePassword, errc::kCorrupt, "damaged"},
        {"other password",
         [](ConnectionTest& test, const std::string& path) {
             // A sound template opened with the subject password instead of its own.
             fs::copy_file(test.makeTemplate(fs::path(path).filename().string() + ".whole"), path);
         },
         kSubjectPassword, errc::kAuth, "password"},
        {"no gate",
         [](ConnectionTest&, const std::string& path) {
             // A plain SQLite file made without the data layer, so it has a table but no password
             // gate.
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE tblCaptions (English TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         kTemplatePassword, errc::kNotADb, "no password gate"},
        {"folder", [](ConnectionTest&, const std::string& path) { fs::create_directory(path); },
         kTemplatePassword, errc::kCantOpen, "folder"},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        // Each case gets its own file name, so earlier cases cannot affect later ones.
        std::string path = pathOf(std::string(bad.name) + ".tpl");
        bad.make(*this, path);
        bool existed = fs::exists(path);
        // Bytes and write time are recorded only for a regular file. For a missing path or a
        // folder, only existence is compared afterwards.
        std::vector<char> before =
            existed && fs::is_regular_file(path) ? readAll(path) : std::vector<char>();
        auto timeBefore = existed ? fs::last_write_time(path) : fs::file_time_type();
        try {
            Connection connection(makeConnectionString(path, bad.password));
            ADD_FAILURE() << "opened";
        } catch (const DbError& error) {
            EXPECT_EQ(error.code(), bad.code) << error.description();
            EXPECT_NE(error.description().find(bad.text), std::string::npos) << error.description();
            // The description must also contain the full path.
            EXPECT_NE(error.description().find(path), std::string::npos) << error.description();
        }
        EXPECT_EQ(fs::exists(path), existed);
        if (existed && fs::is_regular_file(path)) {
            EXPECT_EQ(readAll(path), before);
            EXPECT_EQ(fs::last_write_time(path), timeBefore);
        }
        // A failed open must not leave a rollback journal beside the file.
        EXPECT_FALSE(fs::exists(path + "-journal"));
    }
}

// Opening, moving to the last record and counting must not write to the file. Its bytes and
// modification time must match after the connection closes at the end of the block.
TEST_F(ConnectionTest, OpeningAndReadingLeaveTheFileAsItWas) {
    std::string path = makeTemplate("Lorvanta.tpl");
    std::vector<char> before = readAll(path);
    auto timeBefore = fs::last_write_time(path);
    {
        Connection connection(makeConnectionString(path, kTemplatePassword));
        Recordset captions(connection, "Select English from tblCaptions");
        captions.moveLast();
        EXPECT_EQ(captions.recordCount(), 300);
    }
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(fs::last_write_time(path), timeBefore);
}

TEST_F(ConnectionTest, ACommitCutOffHalfWayIsRolledBackNotTakenForDamage) {
    // Another program (an activity writing scores) dies in the middle of a commit that adds
    // pages: its journal is left beside the file, and the first page already counts the new
    // pages that never reached the file.
    std::string path = makeTemplate("Users.dat");
    const std::vector<char> before = readAll(path);
    // The child opens the file with plain sqlite3 and exits inside the commit hook, so the commit
    // never finishes and its journal stays. _exit skips destructors and flushing of anything
    // inherited from the test process. Exit code 0 shows the hook ran, and 1 shows the commit
    // returned without reaching it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_commit_hook(
            db, [](void*) -> int { ::_exit(0); }, nullptr);
        sqlite3_exec(db,
                     "BEGIN; CREATE TABLE tblMore (b BLOB);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
                     " INSERT INTO tblMore SELECT zeroblob(3000) FROM n; COMMIT;",
                     nullptr, nullptr, nullptr);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The leftover journal shows the child stopped in the middle of the commit.
    ASSERT_TRUE(fs::exists(path + "-journal"));
    // Starts from the bytes taken before the child ran. The header then claims 60 pages more than
    // the file holds; for example, a 20480-byte file gives 5 + 60 = 65.
    std::vector<char> cut = before;
    const auto pages = static_cast<std::uint32_t>(cut.size() / 4096 + 60);
    for (int i = 0; i < 4; ++i) {
        // Writes the page count big-endian into bytes 28 to 31, highest byte first.
        cut[28 + i] = static_cast<char>(pages >> (24 - 8 * i));
        cut[92 + i] = cut[24 + i];  // the count is vouched for
    }
    writeAll(path, cut);

    // The open must roll the journal back instead of reporting damage. The test then expects the
    // same 300 captions, no journal and bytes equal to those taken before the child ran.
    Connection connection(makeConnectionString(path, kTemplatePassword));
    Recordset captions(connection, "Select English from tblCaptions");
    captions.moveLast();
    EXPECT_EQ(captions.recordCount(), 300);
    EXPECT_FALSE(fs::exists(path + "-journal"));
    EXPECT_EQ(readAll(path), before);
}

TEST_F(ConnectionTest, TheFileKeepsNoPasswordOnlyItsSaltedHash) {
    std::string path = makeTemplate("Lorvanta.tpl");
    std::vector<char> bytes = readAll(path);
    std::string content(bytes.begin(), bytes.end());
    // Searching the raw bytes for the password text shows it is not stored as written.
    EXPECT_EQ(content.find(kTemplatePassword), std::string::npos);
    // Two files with the same password get different salts.
    createDatabase(pathOf("other.tpl"), kTemplatePassword);
    Connection first(makeConnectionString(path, kTemplatePassword));
    Connection second(makeConnectionString(pathOf("other.tpl"), kTemplatePassword));
    EXPECT_NE(column(first, "SELECT hash FROM tblGate"),
              column(second, "SELECT hash FROM tblGate"));
}

TEST_F(ConnectionTest, AFileCopyOfTheTemplateKeepsGateAndTables) {
    std::string path = makeTemplate("Lorvanta.tpl");
    fs::copy_file(path, pathOf("Users.dat"));
    Connection users(makeConnectionString(pathOf("Users.dat"), kTemplatePassword));
    EXPECT_EQ(column(users, "Select English from tblCaptions").size(), 300u);
    EXPECT_TRUE(column(users, "Select * from tblUsers").empty());
    EXPECT_TRUE(column(users, "SELECT * FROM qryActivities").empty());
    // A password one character short must be refused.
    EXPECT_THROW(Connection(makeConnectionString(pathOf("Users.dat"), "qzt614")), DbError);
}

TEST_F(ConnectionTest, PasswordsAreComparedExactly) {
    createDatabase(pathOf("s.ger"), DatabaseKind::InstalledSubject);
    // An empty text, a different letter case, a trailing blank, one character short and the other
    // kind's password must all be refused.
    for (const char* wrong : {"", "MAROVELK6148", "marovelk6148 ", "marovelk614", "qzt6148"}) {
        EXPECT_THROW(Connection(makeConnectionString(pathOf("s.ger"), wrong)), DbError) << wrong;
    }
    // Subject_Connection_String supplies the right password.
    EXPECT_NO_THROW(Connection(Subject_Connection_String(pathOf("s.ger"))));
}

// A user may name folders anything; a name that reads like another key of the connection string
// still opens the file inside it, never the file the name points at.
TEST_F(ConnectionTest, AFolderNamedLikeAConnectionStringOpensItsOwnFile) {
    // The folder name embeds a Data Source key pointing at a sibling folder that holds a decoy
    // with one caption. The real file has no captions, so an empty result shows the right file was
    // opened.
    const std::string folder = pathOf("a;Data Source=" + m_folder + "/other;b");
    fs::create_directories(folder);
    fs::create_directories(pathOf("other;b"));
    createDatabase(folder + "/Users.dat", DatabaseKind::Template);
    {
        Connection decoy = makeDatabase("other;b/Users.dat", DatabaseKind::Template);
        addCaption(decoy, "decoy");
    }
    Connection users(makeConnectionString(folder + "/Users.dat", kTemplatePassword));
    EXPECT_TRUE(column(users, "Select English from tblCaptions").empty())
        << "opened the file the folder name points at";
}

// An empty file and a two-byte file must stay byte for byte as they were. A path in a missing
// folder must throw without creating that folder.
TEST_F(ConnectionTest, CreateDatabaseNeverTakesOverAnExistingFile) {
    writeAll(pathOf("empty.tpl"), {});
    writeAll(pathOf("text.tpl"), {'a', 'b'});
    for (const char* name : {"empty.tpl", "text.tpl"}) {
        std::vector<char> before = readAll(pathOf(name));
        EXPECT_THROW(createDatabase(pathOf(name), kTemplatePassword), DbError);
        EXPECT_EQ(readAll(pathOf(name)), before);
    }
    EXPECT_THROW(createDatabase(pathOf("no-such-folder/x.tpl"), kTemplatePassword), DbError);
    EXPECT_FALSE(fs::exists(pathOf("no-such-folder")));
}

TEST_F(ConnectionTest, CloseIsFinalAndMovesKeepTheHandle) {
    Connection connection = makeDatabase("a.tpl", DatabaseKind::Template);
    addCaption(connection, "one");
    // The move leaves the source closed and hands the open handle to the target.
    Connection moved = std::move(connection);
    EXPECT_FALSE(connection.isOpen());
    ASSERT_TRUE(moved.isOpen());
    EXPECT_EQ(column(moved, "Select English from tblCaptions"), std::vector<std::string>{"one"});
    moved.close();
    // A second close must do no harm.
    moved.close();
    EXPECT_FALSE(moved.isOpen());
    // Any statement on a closed connection must throw with the misuse code and "closed" in its
    // text.
    try {
        moved.execute("DELETE FROM tblCaptions");
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_EQ(error.code(), errc::kMisuse);
        EXPECT_NE(error.description().find("closed"), std::string::npos);
    }
}

TEST_F(ConnectionTest, StatementErrorsNameTheFile) {
    Connection connection = makeDatabase("a.tpl", DatabaseKind::Template);
    // A syntax error, an unknown table and an unknown column.
    for (const char* sql : {"DELET FROM tblCaptions", "DELETE FROM tblNothing",
                            "UPDATE tblCaptions SET Nothing = 1"}) {
        try {
            connection.execute(sql);
            ADD_FAILURE() << sql;
        } catch (const DbError& error) {
            EXPECT_NE(error.description().find(pathOf("a.tpl")), std::string::npos);
        }
    }
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted) {
    Connection connection = makeDatabase("a.tpl", DatabaseKind::Template);
    {
        // Destroyed without commit, so "lost" is rolled back.
        Transaction transaction(connection);
        addCaption(connection, "lost");
    }
    {
        Transaction transaction(connection);
        addCaption(connection, "kept");
        transaction.commit();
    }
    {
        // The destructor must not throw when the connection is gone.
        Transaction transaction(connection);
        // Closing here leaves the uncommitted transaction to its destructor with no connection to
        // roll back on.
        connection.close();
    }
    // Reopening the file shows only the committed row was stored.
    Connection again = open("a.tpl", DatabaseKind::Template);
    EXPECT_EQ(column(again, "Select English from tblCaptions"), std::vector<std::string>{"kept"});
}

TEST_F(ConnectionTest, WaitsWhileAnotherProgramHoldsTheFile) {
    Connection writer = makeDatabase("Users.dat", DatabaseKind::User);
    // The exclusive lock is held until the thread commits about 300 ms later. The reader's open
    // and query must wait for it rather than throw, and then see the committed row.
    writer.execute("BEGIN EXCLUSIVE");
    writer.execute("INSERT INTO tblscores (tName) VALUES ('A B')");
    std::thread release([&writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.execute("COMMIT");
    });
    try {
        Connection reader = open("Users.dat", DatabaseKind::User);
        EXPECT_EQ(column(reader, "Select tName from tblscores"), std::vector<std::string>{"A B"});
    } catch (const DbError& error) {
        ADD_FAILURE() << error.description();
    }
    // Joined before writer goes out of scope, because the thread uses writer by reference.
    release.join();
}

}  // namespace
}  // namespace lrv::data::testing
