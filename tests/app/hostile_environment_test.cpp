// The real start-up and login on a damaged machine: a full disk, a user database whose keys are
// used up, a subject file whose name is not UTF-8, a damaged installation. Afterwards the files
// are checked: intact, every earlier row there, one user database only.

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <functional>
#include <list>

#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "catalogue/subject_tree.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "data/schema.h"
#include "lrv-content/content_builder.h"
#include "profiles/frm_login.h"
#include "profiles/frm_new_user.h"
#include "profiles/user_store.h"
#include "support/app_fixture.h"
#include "support/program_folder.h"
#include "support/small_disk.h"

namespace lrv {
namespace {

// These texts are put into captions 156 and 157 by makeProgram, so the tests can recognise the
// disk-full and unreadable-names messages by their start.
const QString kDiskFull = QStringLiteral("The disk is full. Make room on the disk.");
const QString kUnreadableNames = QStringLiteral("These subject files cannot be listed:");

// Runs the real start-up against folders the tests damage first: small mounted disks, edited
// databases and odd file names. The helpers keep programDir as the one path the rest build on.
class HostileEnvironmentTest : public test::AppFixture {
protected:
    // The order matters. The disks are dropped only after the base teardown has closed everything
    // that still holds files on them.
    void TearDown() override {
        AppFixture::TearDown();
        m_disks.clear();  // the windows and their files are closed by now
    }

    // The program folder; `full` puts it on a small disk of its own, filled after seeding.
    QString makeProgram(test::ProgramFolderOptions options = {}) {
        // At least 158 captions are made so that indices 156 and 157 exist for the two texts.
        options.captionCount = std::max(options.captionCount, 158);
        options.captions.emplace(156, kDiskFull);
        options.captions.emplace(157, kUnreadableNames);
        // The folder is stored in programDir, which seedUsers and the checks build their paths on,
        // and it is also returned.
        return programDir = test::makeProgramFolder(path(QStringLiteral("program")), options);
    }
    test::SmallDisk& mountDisk(const QString& folder) {
        // Each disk is 4 << 20 bytes, that is 4 MiB. std::list keeps every returned reference
        // valid as more disks are added, where a growing vector could move them.
        return m_disks.emplace_back(path(folder).toStdString(), 4 << 20);
    }
    void seedUsers(const std::vector<content::UserRow>& users) {
        // Writes Users.dat before the program starts. makeProgram must run first so that
        // programDir is set.
        content::makeUserDatabase((programDir + QStringLiteral("Users.dat")).toStdString(), users);
    }

    static data::Connection open(const QString& file) {
        return data::Connection(
            data::makeConnectionString(file.toStdString(), data::kTemplatePassword));
    }
    // Integrity and the first names of the user database, in stored order.
    static std::vector<std::string> storedNames(const QString& file) {
        // Fails the test unless SQLite's integrity_check returns "ok". Without ORDER BY, the names
        // come back in the order the table yields them.
        data::Connection db = open(file);
        data::Recordset check(db, "PRAGMA integrity_check");
        EXPECT_EQ(check.field(0).text(), "ok") << file.toStdString();
        std::vector<std::string> names;
        data::Recordset rs(db, "Select tFirstname from tblUsers");
        for (; !rs.eof(); rs.moveNext()) {
            names.push_back(rs.field(0).text());
        }
        return names;
    }
    // Every "Users.dat" under the fixture's folder.
    QStringList userDatabases() const {
        QStringList found;
        // The pattern Users*.dat* also matches copies and side files such as a journal. An exact
        // single-entry list therefore shows that no second or half-written database was left.
        QDirIterator it(m_dir.path(), {QStringLiteral("Users*.dat*")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found << it.next();
        }
        return found;
    }

    FrmLogin& login() {
        // peek gives the existing login window without creating one.
        FrmLogin* window = FrmLogin::peek();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    QString lastMessage() const {
        // Empty when no message box has been shown, otherwise the text of the most recent one.
        return port.messages().empty() ? QString() : port.messages().back().request.text;
    }

    // New profile "Cy Dee" through the login window. `whileOpen` runs after the first OK, with
    // the window still open; it may make room and ask for a second OK.
    void addProfileWithFailure(const std::function<bool(FrmNewUser&)>& whileOpen) {
        // The handler is registered before the login button is clicked, because it runs when that
        // click opens the new-user window modally.
        port.onNextModal([&](Form& form) {
            auto& w = static_cast<FrmNewUser&>(form);
            QTest::keyClicks(w.txtFirst, QStringLiteral("Cy"));
            QTest::keyClicks(w.txtLast, QStringLiteral("Dee"));
            // The OK answer is queued before the click, so the failure message raised by the save
            // is answered at once.
            port.answerNext(MsgAnswer::OK);
            w.btnEdit[0]->click();
            // An ASSERT inside the lambda returns only from the lambda; the test itself carries
            // on.
            ASSERT_TRUE(FrmNewUser::isLoaded()) << "the window was closed";
            EXPECT_EQ(w.txtFirst->text(), QStringLiteral("Cy"));
            EXPECT_EQ(w.txtLast->text(), QStringLiteral("Dee"));
            if (whileOpen(w)) {
                w.btnEdit[0]->click();
            } else {
                w.btnEdit[1]->click();
            }
        });
        login().btnLogin[1]->click();
    }

    QString programDir;
    std::list<test::SmallDisk> m_disks;
};

// Mounting a small file system needs root. Without it the test is skipped, not failed. GTEST_SKIP
// returns, so the macro must be used directly in a test body.
#define REQUIRE_DISK(disk)                                                       \
    if (!(disk).ok()) {                                                          \
        GTEST_SKIP() << "no small file system can be mounted here (needs root)"; \
    }

// ---- a full disk

TEST_F(HostileEnvironmentTest, AFullProgramFolderKeepsItsProfilesAndSavesOnceThereIsRoom) {
    // The disk is filled only after seeding, so the two profiles exist on it. Start-up must then
    // write nothing: no data folder, no test*.txt files.
    test::SmallDisk& disk = mountDisk(QStringLiteral("program"));
    REQUIRE_DISK(disk);
    makeProgram();
    seedUsers({{"Ann", "Lee", "", 3}, {"Bob", "Ray", "", 5}});
    ASSERT_TRUE(disk.fill());

    FrmMain::get();
    ASSERT_FALSE(port.ended());
    EXPECT_TRUE(port.messages().empty()) << lastMessage().toStdString();
    EXPECT_EQ(AppDataDir, programDir) << "a full disk is no read-only folder";
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/Lorvanta German"))));
    ASSERT_EQ(login().ListView1->count(), 2);
    EXPECT_TRUE(QDir(programDir).entryList({QStringLiteral("test*.txt")}).isEmpty());

    // Only the save that must write says that the disk is full; nothing typed is lost.
    addProfileWithFailure([&](FrmNewUser&) {
        EXPECT_TRUE(lastMessage().contains(kDiskFull)) << lastMessage().toStdString();
        EXPECT_EQ(login().ListView1->count(), 2);
        // Room is freed while the window is still open. Returning true presses the first button
        // again, and this time the save must succeed.
        disk.makeRoom();
        return true;
    });
    EXPECT_FALSE(FrmNewUser::isLoaded());
    // A single message in total: the disk-full one from the first save. Start-up and the second
    // save show none.
    EXPECT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(login().ListView1->count(), 3);
    EXPECT_EQ(storedNames(programDir + QStringLiteral("Users.dat")),
              (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(userDatabases(), QStringList{programDir + QStringLiteral("Users.dat")});
}

TEST_F(HostileEnvironmentTest, WithTheDataFolderFullTooTheProgramStillStarts) {
    test::SmallDisk& program = mountDisk(QStringLiteral("program"));
    // Both the program folder and the data folder are on full disks.
    test::SmallDisk& data = mountDisk(QStringLiteral("data"));
    REQUIRE_DISK(program);
    REQUIRE_DISK(data);
    makeProgram();
    seedUsers({{"Ann", "Lee", "", 3}});
    ASSERT_TRUE(program.fill());
    ASSERT_TRUE(data.fill());

    FrmMain::get();
    EXPECT_FALSE(port.ended());
    EXPECT_TRUE(port.messages().empty()) << lastMessage().toStdString();
    ASSERT_TRUE(FrmLogin::isLoaded());
    EXPECT_EQ(login().ListView1->count(), 1);
    // Logging in as an existing user still works with nothing writable, and CurrentUser becomes
    // the first and last name.
    login().btnLogin[0]->click();
    EXPECT_EQ(CurrentUser, QStringLiteral("Ann Lee"));
    EXPECT_EQ(storedNames(programDir + QStringLiteral("Users.dat")),
              std::vector<std::string>{"Ann"});
    EXPECT_EQ(userDatabases(), QStringList{programDir + QStringLiteral("Users.dat")});
}

TEST_F(HostileEnvironmentTest, AFirstStartOnAFullDiskSaysSoAndLeavesNoHalfDatabase) {
    test::SmallDisk& disk = mountDisk(QStringLiteral("program"));
    REQUIRE_DISK(disk);
    makeProgram();
    ASSERT_TRUE(disk.fill());
    // The queued OK answers the single message after which the program ends.
    port.answerNext(MsgAnswer::OK);

    FrmMain::get();
    EXPECT_TRUE(port.ended());
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(lastMessage().startsWith(kDiskFull)) << lastMessage().toStdString();
    // The message also carries caption 88's text and the full path of the database that could not
    // be created.
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Caption 88")));
    EXPECT_TRUE(lastMessage().contains(programDir + QStringLiteral("Users.dat")));
    // No database file of any kind may remain, not even a partial one.
    EXPECT_TRUE(userDatabases().isEmpty()) << userDatabases().join(' ').toStdString();
}

// ---- the real cause of a failed save

TEST_F(HostileEnvironmentTest, KeysUsedUpAreNotCalledAFullDisk) {
    makeProgram();
    seedUsers({{"Ann", "Lee", "", 3}});
    // Sets the AUTOINCREMENT counter to the largest 64-bit integer, 9223372036854775807. SQLite
    // then cannot give the next row a key and fails with SQLITE_FULL, which the program must not
    // report as a full disk.
    open(programDir + QStringLiteral("Users.dat"))
        .execute("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'tblUsers'");

    FrmMain::get();
    ASSERT_EQ(login().ListView1->count(), 1);
    addProfileWithFailure([&](FrmNewUser&) {
        EXPECT_FALSE(lastMessage().contains(QStringLiteral("disk"), Qt::CaseInsensitive))
            << lastMessage().toStdString();
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("key numbers are used up")))
            << lastMessage().toStdString();
        // false makes the helper press the other button, leaving the failed profile unsaved.
        return false;
    });
    EXPECT_EQ(login().ListView1->count(), 1);
    EXPECT_EQ(storedNames(programDir + QStringLiteral("Users.dat")),
              std::vector<std::string>{"Ann"});
}

// ---- a subject file whose name is not UTF-8

TEST_F(HostileEnvironmentTest, ASubjectNamedInAnotherEncodingIsShownAndNamed) {
    struct Case {
        const char* name;
        bool withReadable;
    };
    // The cases run once with the undecodable name alone and once beside a readable subject,
    // because the folder node behaves differently in each.
    for (const Case c : {Case{"alone", false}, Case{"beside another", true}}) {
        SCOPED_TRACE(c.name);
        makeProgram();
        const std::string folder = (programDir + test::kInstalledFolder + '/').toStdString();
        // The byte \xe9 on its own is not valid UTF-8, so the file name cannot be read as text.
        content::makeInstalledSubject(folder + "Caf\xe9_au_lait.ger", "lrvger",
                                      {{"Kaffee", "Coffee", "", {}}});
        if (c.withReadable) {
            content::makeInstalledSubject(folder + "Greetings.ger", "lrvger",
                                          {{"Hallo", "Hello", "", {}}});
        }
        const std::size_t earlier = port.messages().size();
        port.answerNext(MsgAnswer::OK);
        FrmMain& main = FrmMain::get();
        // Start-up names the file exactly once, whatever messages came earlier.
        ASSERT_EQ(port.messages().size(), earlier + 1) << "named once at start-up";
        EXPECT_TRUE(lastMessage().startsWith(kUnreadableNames));
        EXPECT_TRUE(lastMessage().contains(QString::fromUtf8("Caf\u00e9_au_lait.ger")));
        EXPECT_EQ(port.messages().back().request.title, QStringLiteral("Caption 103"));

        TreeView& tree = *main.TreeFolders;
        const std::vector<int> children = tree.children(TreeNode::InstalledSubjects);
        ASSERT_EQ(children.size(), c.withReadable ? 2u : 1u);
        const int unreadable = children.back();
        EXPECT_EQ(tree.text(unreadable), QString::fromUtf8("Caf\u00e9 Au Lait"));
        EXPECT_EQ(tree.image(unreadable), TreeImage::Unusable);

        // Neither the folder nor the entry ever says that there are no subjects.
        for (const int node : {TreeNode::InstalledSubjects, unreadable}) {
            // A click on the folder names the file only when it is the sole subject. With a
            // readable sibling, that click shows nothing. A click on the entry always names it.
            const bool names = !c.withReadable || node == unreadable;
            if (names) {
                port.answerNext(MsgAnswer::OK);
            }
            const std::size_t before = port.messages().size();
            tree.clickNode(node);
            EXPECT_EQ(port.messages().size(), before + (names ? 1 : 0));
            if (names) {
                EXPECT_TRUE(lastMessage().startsWith(kUnreadableNames))
                    << lastMessage().toStdString();
            }
        }
        // Neither click leaves the unusable entry selected.
        EXPECT_EQ(tree.selectedIndex(), TreeNode::InstalledSubjects);
        test::closeAllWindows();
        // Qt cannot see the name it cannot decode, so it could not remove it either.
        std::filesystem::remove_all(QFile::encodeName(programDir).toStdString());
    }
}

// ---- a damaged installation

TEST_F(HostileEnvironmentTest, ADamagedInstallationIsReportedOnceInEnglishAndEnds) {
    struct Case {
        const char* name;
        std::function<void(test::ProgramFolderOptions&)> options;
        std::function<void(const QString&)> damage;
    };
    // Each case damages the installation one way: no template, a template overwritten with 4096
    // 'z' bytes, no captions, or only 12 captions.
    const Case cases[] = {
        {"template missing", [](auto& o) { o.withTemplate = false; }, nullptr},
        {"not a database", nullptr,
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(4096, 'z'));
         }},
        {"no captions", [](auto& o) { o.captionCount = 0; }, nullptr},
        {"a few captions", [](auto& o) { o.captionCount = 12; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProgramFolderOptions options;
        if (c.options) {
            c.options(options);
        }
        programDir = test::makeProgramFolder(path(QStringLiteral("program")), options);
        const QString file = programDir + QStringLiteral("Lorvanta.tpl");
        if (c.damage) {
            c.damage(file);
        }
        std::vector<std::string> steps;
        // Records each start-up step, so the test can require that only the first two ran before
        // the end.
        FrmMain::stepObserver = [&](const char* step) { steps.emplace_back(step); };
        const std::size_t earlier = port.messages().size();
        port.answerNext(MsgAnswer::OK);
        FrmMain::get();
        // Reset straight away so that no later start-up calls a lambda holding a reference to this
        // local vector.
        FrmMain::stepObserver = nullptr;

        ASSERT_EQ(port.messages().size(), earlier + 1);
        const MessageRequest& box = port.messages().back().request;
        EXPECT_TRUE(box.text.startsWith(
            QStringLiteral("Lorvanta German cannot start: its installation is damaged.")))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("\"%1\"").arg(file)));
        EXPECT_TRUE(box.text.contains(QStringLiteral("Please install Lorvanta German again.")));
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        EXPECT_EQ(box.title, QStringLiteral("Lorvanta German"));
        EXPECT_TRUE(port.ended());
        EXPECT_EQ(port.exitCode(), 1);
        // The program ends after Resolve_Edition and Get_Captions, before the splash or login
        // window appears.
        EXPECT_EQ(steps, (std::vector<std::string>{"Resolve_Edition", "Get_Captions"}));
        EXPECT_FALSE(FrmSplash::isLoaded());
        EXPECT_FALSE(FrmLogin::isLoaded());

        test::closeAllWindows();
        // The end request and the folder are cleared so the next case starts the program from
        // scratch.
        clearEndRequest();
        QDir(programDir).removeRecursively();
    }
}

}  // namespace
}  // namespace lrv
