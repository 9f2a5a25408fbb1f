// The main window's timers through a real start-up and login: every timer that runs has an
// interval, and nothing runs while the window is hidden for a change of user.

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "lrv-content/content_builder.h"
#include "mainwindow/side_menu.h"
#include "mainwindow/ticker.h"
#include "platform/services.h"
#include "profiles/frm_login.h"
#include "support/app_fixture.h"
#include "support/program_folder.h"

namespace lrv {
namespace {

// Builds a program folder holding a template, a virtual subject file and a user database with two
// users, so that a real start-up reaches the login window.
class MainWindowTimersTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        test::ProgramFolderOptions options;
        options.captionCount = 184;
        options.withTemplate = false;
        // Asks for 184 captions without the default template, because makeTemplate below writes
        // Lorvanta.tpl itself.
        const QString program = test::makeProgramFolder(path(QStringLiteral("program")), options);
        std::vector<content::CaptionRow> captions;
        for (int n = 1; n <= 184; ++n) {
            // Caption 94 gets a web address, and every other caption is "Caption n"; each text is
            // used for both fields of its row.
            const std::string text =
                n == 94 ? "http://www.lorvanta.example/" : "Caption " + std::to_string(n);
            captions.push_back({text, text});
        }
        content::makeTemplate((program + QStringLiteral("Lorvanta.tpl")).toStdString(), captions,
                              {{"News", "News", "news.htm"}}, {{"lrvger", {"A tip"}}},
                              {{"Courses", "Cursos", "courses.htm"}});
        content::makeVirtualSubjectFile((program + QStringLiteral("custom.tpl")).toStdString(), {});
        // These are the login list's entries, and the test expects logging in with entry 2 to make
        // Bob Ray the current user.
        content::makeUserDatabase((program + QStringLiteral("Users.dat")).toStdString(),
                                  {{"Ann", "Lee", "", 1}, {"Bob", "Ray", "", 2}});
    }
    void TearDown() override {
        AppFixture::TearDown();
        // Runs after the fixture's own teardown and clears the program folder override.
        modMain::overrideProgramDir(QString());
    }

    void logIn(int entry) {
        FrmLogin* login = FrmLogin::peek();
        ASSERT_NE(login, nullptr);
        login->ListView1->clickEntry(entry);
        // Clicking the first login button with an entry selected must unload the login window. A
        // failing ASSERT here leaves only this helper, so the calling test goes on.
        login->btnLogin[0]->click();
        ASSERT_FALSE(FrmLogin::isLoaded());
    }
    // Returns the names of the running timers; fails for any without an interval.
    static QStringList running(FrmMain& main) {
        QStringList names;
        for (const QTimer* timer : main.findChildren<QTimer*>()) {
            // Only active timers are checked, so a stopped timer with a zero interval passes.
            if (timer->isActive()) {
                names << timer->objectName();
                EXPECT_GT(timer->interval(), 0) << timer->objectName().toStdString();
            }
        }
        return names;
    }
};

TEST_F(MainWindowTimersTest, EveryRunningTimerHasAnIntervalAndNoneRunsWhileHidden) {
    FrmMain& main = FrmMain::get();
    ASSERT_FALSE(port.ended());
    EXPECT_TRUE(running(main).isEmpty()) << "nothing runs before a login";

    logIn(1);
    ASSERT_TRUE(main.isVisible());
    // After a login only Timer1 runs, and it ticks every 30 ms.
    EXPECT_EQ(running(main), QStringList{QStringLiteral("Timer1")});
    EXPECT_EQ(main.Timer1->interval(), 30);

    main.sideMenu().Show_Side_Menu();
    // Showing the side menu starts a second timer beside Timer1.
    EXPECT_EQ(running(main).size(), 2);
    // The real timers run: the slide ends by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.TimShowMenu->isActive(); }, 10000));
    // Called only for its interval checks; the returned names are not compared.
    running(main);
    EXPECT_EQ(main.sideMenu().panelLeftTwips(), -35);
    EXPECT_FALSE(main.TimShowMenu->isActive());
    main.sideMenu().Hide_Side_Menu();
    running(main);

    // To the reading pause.
    for (int i = 0; i < 300 && main.Timer1->isActive(); ++i) {
        // Ticks by hand, at most 300 times, until the ticker stops Timer1 itself; the bound keeps
        // a ticker that never pauses from looping for ever.
        main.ticker().Timer1_Timer();
    }
    // TimShowMenu does not contain "Timer", so this counts only the Timer timers: exactly one is
    // left running, and it is Timer2.
    EXPECT_EQ(running(main).filter(QStringLiteral("Timer")).size(), 1);
    EXPECT_TRUE(main.Timer2->isActive());

    main.btnChangeUser->click();
    // Changing user hides the window and must stop every timer, Timer2 included.
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(running(main).isEmpty());

    logIn(2);
    EXPECT_EQ(CurrentUser, QStringLiteral("Bob Ray"));
    EXPECT_TRUE(main.Timer1->isActive()) << "a later login ends the pause early";
    // Checks the intervals of the timers running after the second login.
    running(main);
}

}  // namespace
}  // namespace lrv
