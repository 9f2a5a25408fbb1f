// Each failed write is reported with its real cause: the engine says "full" alike for a full
// disk, for a database at its size limit and for a table whose keys are used up.

#include <sqlite3.h>
#include <functional>

#include "data/db_error.h"
#include "data_fixture.h"
#include "support/small_disk.h"

namespace lrv::data::testing {
namespace {

// Runs the action and returns the DbError it throws; exceptions of other types pass through. If
// nothing is thrown it records a non-fatal failure and returns DbError(0, ""), so the caller's
// code and text checks fail as well.
DbError errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DbError& error) {
        return error;
    }
    ADD_FAILURE() << "no DbError";
    return DbError(0, "");
}

// Every added user gets the same last name and icon, so only the first name tells rows apart.
void addUser(Connection& db, const std::string& first) {
    Recordset users(db, "Select * from tblUsers");
    users.addNew();
    users.setText("tFirstname", first);
    users.setText("tLastname", "Lee");
    users.setNumber("nIcon", 1);
    users.update();
}

// Only the first row of integrity_check is read; it is "ok" when the file is sound.
std::string integrity(Connection& db) {
    Recordset check(db, "PRAGMA integrity_check");
    return check.field(0).text();
}

class ErrorCauseTest : public DataTest {};

TEST_F(ErrorCauseTest, FullIsToldApartByItsCause) {
    struct Case {
        const char* name;
        const char* setUp;
        int code;
        const char* says;
    };
    // Each case makes the engine report "full" without the disk being full, and names the code and
    // wording the description must carry.
    const Case cases[] = {
        {"keys used up",
         "UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'tblUsers'",
         errc::kConstraint, "key numbers are used up"},
        // The limit cannot go below the file's size: it stops at the pages there are now.
        {"size limit", "PRAGMA max_page_count = 1", errc::kConstraint, "reached its largest size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".dat";
        Connection db = makeDatabase(file, DatabaseKind::User);
        addUser(db, "Ann");
        db.execute(c.setUp);
        // A 200,000-character name needs new pages, so the write cannot fit into the pages the
        // file already has.
        const DbError error = errorOf([&] { addUser(db, std::string(200000, 'b')); });
        EXPECT_EQ(error.code(), c.code);
        EXPECT_NE(error.description().find(c.says), std::string::npos) << error.description();
        EXPECT_NE(error.description().find(pathOf(file)), std::string::npos);
        // Neither cause may be described as a lack of disk room.
        EXPECT_EQ(error.description().find("disk"), std::string::npos) << error.description();
        // The failed write must leave the earlier row alone and add nothing.
        EXPECT_EQ(column(db, "Select tFirstname from tblUsers"), std::vector<std::string>{"Ann"});
        EXPECT_EQ(integrity(db), "ok");
    }
}

TEST_F(ErrorCauseTest, AFullDiskIsAFullDiskAndLosesNothing) {
    // A small file system of 1 << 20 bytes backs the "disk" folder; without the rights to mount it
    // the test is skipped.
    test::SmallDisk disk(pathOf("disk"), 1 << 20);
    if (!disk.ok()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    }
    Connection db = makeDatabase("disk/Users.dat", DatabaseKind::User);
    addUser(db, "Ann");
    ASSERT_TRUE(disk.fill());
    const DbError error = errorOf([&] { addUser(db, std::string(200000, 'b')); });
    EXPECT_EQ(error.code(), errc::kFull);
    EXPECT_NE(error.description().find("No room is left on the disk"), std::string::npos)
        << error.description();
    EXPECT_NE(error.description().find(pathOf("disk/Users.dat")), std::string::npos);
    // Once room is freed, the same connection must write again and keep the row it had before.
    disk.makeRoom();
    addUser(db, "Bob");
    EXPECT_EQ(column(db, "Select tFirstname from tblUsers"),
              (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(integrity(db), "ok");
}

}  // namespace
}  // namespace lrv::data::testing
