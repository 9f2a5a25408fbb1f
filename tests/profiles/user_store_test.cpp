// The user database under the login and profile windows: creating it from the template, reading
// and writing profiles, keeping an unusable file aside, and the comparisons that ignore case.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"
#include "lrv-content/content_builder.h"
#include "profiles/user_store.h"
#include "profiles_fixture.h"

namespace lrv {
namespace {

using namespace profiles;

// Uses the profiles fixture only for its template, data folder and helpers. Most tests call the
// store functions directly, with no window involved.
class UserStoreTest : public test::ProfilesTest {};

TEST_F(UserStoreTest, CreatesAWritableCopyOfTheTemplate) {
    // An installed template is often read-only; the user database made from it must not be.
    const QString tpl = programDir + QStringLiteral("Lorvanta.tpl");
    // Owner and group may only read the template, so a copy that kept these permissions would not
    // be writable.
    QFile::setPermissions(tpl, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    createUserDatabase(usersPath());
    EXPECT_TRUE(QFileInfo(usersPath()).isWritable());
    EXPECT_TRUE(readUsers(usersPath()).empty());
    // Adding a profile shows the copy works as a database and not only as a writable file. The
    // returned id is above 0.
    const long long id = addUser(usersPath(), "Ann", "Lee", "", 3);
    EXPECT_GT(id, 0);
    EXPECT_EQ(QDir(dataDir).entryList(QDir::Files), QStringList{QStringLiteral("Users.dat")})
        << "no partial copy is left behind";
}

TEST_F(UserStoreTest, AMissingTemplateLeavesNothingAtThePath) {
    // Without the template, creating the database throws and must leave no empty or partial file
    // in the data folder.
    QFile::remove(programDir + QStringLiteral("Lorvanta.tpl"));
    EXPECT_THROW(createUserDatabase(usersPath()), std::runtime_error);
    EXPECT_TRUE(QDir(dataDir).entryList(QDir::Files).isEmpty());
}

TEST_F(UserStoreTest, ReadsProfilesInStoredOrderWithNullPasswordsAsEmpty) {
    // The rows are seeded out of alphabetical order to show that reading keeps the stored order.
    // The empty password is read back as an empty QString.
    seedUsers({{"Zoe", "Young", "", 40}, {"Adam", "Brown", "pw", 2}});
    const auto users = storedUsers();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].firstName, QStringLiteral("Zoe"));
    EXPECT_EQ(users[0].password, QString());
    EXPECT_EQ(users[0].icon, 40);
    EXPECT_EQ(users[1].lastName, QStringLiteral("Brown"));
    EXPECT_EQ(users[1].password, QStringLiteral("pw"));
    // Ids grow in the order the profiles were added.
    EXPECT_LT(users[0].id, users[1].id);
}

TEST_F(UserStoreTest, StoresAwkwardTextsExactly) {
    // Values that would break SQL pasted into the text, letters outside ASCII, inner blanks.
    const QString texts[] = {
        QStringLiteral("O'Brien"), QStringLiteral("say \"hi\""),
        QStringLiteral("a*b*c"),   QStringLiteral("Jürgen Ölmüller"),
        QStringLiteral("Łódź"),    QStringLiteral("x'; DROP TABLE tblUsers; --")};
    seedUsers({});
    for (const QString& text : texts) {
        const long long id = addUser(usersPath(), text, text, text, 7);
        // Each row is updated right after it is added, so both adding and updating must carry the
        // text through unchanged. The added "!" shows that the update landed.
        updateUser(usersPath(), id, text + QStringLiteral("!"), text, text, 8);
    }
    const auto users = storedUsers();
    ASSERT_EQ(users.size(), std::size(texts));
    for (size_t i = 0; i < users.size(); ++i) {
        EXPECT_EQ(users[i].firstName, texts[i] + QStringLiteral("!"));
        EXPECT_EQ(users[i].lastName, texts[i]);
        EXPECT_EQ(users[i].password, texts[i]);
        EXPECT_EQ(users[i].icon, 8);
    }
}

TEST_F(UserStoreTest, ARenamedProfileTakesItsScoresAndAnswersAlong) {
    // makeUserDatabase returns the new profiles' ids in the given order. The score rows refer to a
    // profile by its full name, and two profiles share one name.
    const auto ids = content::makeUserDatabase(
        usersPath().toStdString(),
        {{"Ann", "Lee", "", 1}, {"Bob", "Ray", "", 2}, {"Cy", "Doe", "", 3}, {"Cy", "Doe", "", 4}},
        {{"Bob Ray", "Quiz", "Food", "1/2", 50, "2026-03-01", "10:00:00"},
         {"Ann Lee", "Quiz", "Food", "2/2", 100, "2026-03-01", "10:00:00"},
         {"Cy Doe", "Quiz", "Food", "0/2", 0, "2026-03-01", "10:00:00"}});
    {
        // The answers go in through their own connection, which closes at the end of the block,
        // before updateUser opens the file.
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::addAnswers(cn, {{"Bob Ray", "food.ger", 1, true, "2026-03-01", "10:00:00"},
                              {"Ann Lee", "food.ger", 1, true, "2026-03-01", "10:00:00"},
                              {"Cy Doe", "food.ger", 2, false, "2026-03-01", "10:00:00"}});
    }
    // The name changes: Bob's rows follow it. Only the password or face: nothing moves.
    updateUser(usersPath(), ids[1], "Robert", "Ray", "", 2);
    updateUser(usersPath(), ids[0], "Ann", "Lee", "new", 9);
    // Two profiles share the old name: the rows may be the other's, so they stay.
    updateUser(usersPath(), ids[2], "Cyrus", "Doe", "", 3);
    // Reads the tName column of the given table in stored order.
    auto names = [this](const std::string& table) {
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::Recordset rs(cn, "SELECT tName FROM " + table);
        std::vector<std::string> out;
        for (; !rs.eof(); rs.moveNext()) {
            out.push_back(rs.field(0).text());
        }
        return out;
    };
    // The first row follows the rename, and the other two keep their names.
    const std::vector<std::string> expected = {"Robert Ray", "Ann Lee", "Cy Doe"};
    EXPECT_EQ(names("tblscores"), expected);
    EXPECT_EQ(names("tblAnswers"), expected);
}

TEST_F(UserStoreTest, UpdatingAProfileThatIsGoneFails) {
    seedUsers({{"Ann", "Lee", "", 1}});
    // Id 999 matches no row, and updating it raises a database error.
    EXPECT_THROW(updateUser(usersPath(), 999, "A", "B", "", 1), data::DbError);
}

// keepAside moves the file away and returns its new path, whose file name starts with a fixed
// prefix and contains today's date in ISO form.
TEST_F(UserStoreTest, KeepsAnUnusableFileAsideUnderADatedName) {
    QFile file(usersPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();
    const QString first = keepAside(usersPath());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(usersPath()));
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("Users.unreadable-")));
    EXPECT_TRUE(QFileInfo(first).fileName().contains(QDate::currentDate().toString(Qt::ISODate)));
    QFile kept(first);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not a database"));

    // A second one in the same second never overwrites the first.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening for writing truncates the file and closing it leaves an empty one, so there is a
    // file to move aside again.
    file.close();
    const QString second = keepAside(usersPath());
    EXPECT_FALSE(second.isEmpty());
    // Two calls within the same second still produce two different names, and the first kept file
    // stays in place.
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo::exists(first));
}

// Password matching and name matching share one table. Both ignore case in accented Latin and in
// Greek text, but a leading or trailing blank makes a difference, and two empty strings match.
TEST(UserStoreCompare, IgnoresCaseInEveryAlphabetButNotBlanks) {
    struct Case {
        const char* stored;
        const char* typed;
        bool match;
    };
    const Case cases[] = {
        {"Secret", "sECRET", true},
        {"Jürgen", "JÜRGEN", true},
        {"ölçü", "ÖLÇÜ", true},
        {"Παύλος", "ΠΑΎΛΟΣ", true},
        {"Secret", "Secret ", false},
        {"Secret", " Secret", false},
        {"", "", true},
        {"", "x", false},
        {"abc", "abd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            profiles::passwordMatches(QString::fromUtf8(c.stored), QString::fromUtf8(c.typed)),
            c.match)
            << c.stored << " / " << c.typed;
        EXPECT_EQ(profiles::sameName(QString::fromUtf8(c.stored), QString::fromUtf8(c.typed)),
                  c.match)
            << c.stored << " / " << c.typed;
    }
}

}  // namespace
}  // namespace lrv
