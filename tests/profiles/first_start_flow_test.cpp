// A newcomer's first start through the real windows: start-up, the login window, the first
// profile (the administrator), a second profile, changes of user and the end of the program.

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "platform/frm_msgbox.h"
#include "profiles/frm_login.h"
#include "profiles/frm_new_user.h"
#include "profiles_fixture.h"
#include "support/program_folder.h"

namespace lrv {
namespace {

class FirstStartFlowTest : public test::ProfilesTest {
protected:
    void SetUp() override {
        ProfilesTest::SetUp();
        // Plain English texts where the windows show them, so that the pictures taken here
        // read like the program; every other caption n reads "Caption n".
        test::ProgramFolderOptions options;
        options.captions = {{2, "Installed subjects"},
                            {8, "OK"},
                            {9, "Cancel"},
                            {14, "Select a subject"},
                            {15, "Select an activity"},
                            {26, "Select your name in the list and click Log in."},
                            {27, "New profile"},
                            {28, "Log in"},
                            {29, "Log in to"},
                            {30, "New profile"},
                            {31, "First name:"},
                            {32, "Last name:"},
                            {33, "Picture:"},
                            {35, "Use a password"},
                            {37, "Password:"},
                            {38, "Retype password:"},
                            {44, "Edit profile"},
                            {62, "Welcome to"},
                            {65, "Create virtual subjects"},
                            {91, "Level"},
                            {99, "Change user"},
                            {114, "Download more activities"},
                            {117, "Random subject"},
                            {119, "Random phrases"},
                            {142, "Open subjects folder"}};
        test::makeProgramFolder(path(QStringLiteral("installed")), options);
    }

    FrmLogin& login() {
        FrmLogin* window = FrmLogin::peek();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // New profile through the profile window; `notice` for the administrator's message.
    void newProfile(const QString& first, const QString& last, const QString& password, int face,
                    bool notice, const char* screenshot = nullptr) {
        expectModal(QStringLiteral("frmNewUser"), [=](Form& form) {
            auto& w = static_cast<FrmNewUser&>(form);
            QTest::keyClicks(w.txtFirst, first);
            QTest::keyClicks(w.txtLast, last);
            w.imageCombo1->select(face);
            if (!password.isEmpty()) {
                w.chkPassword->click();
                QTest::keyClicks(w.txtPassword, password);
                QTest::keyClicks(w.txtPassword2, password);
            }
            if (screenshot != nullptr) {
                test::saveScreenshot(w, QLatin1String(screenshot));
            }
            w.btnEdit[0]->click();
        });
        if (notice) {
            expectNotice();
        }
        login().btnLogin[1]->click();
    }
};

TEST_F(FirstStartFlowTest, FromTheFirstProfileToTheEndOfTheProgram) {
    FrmMain& main = FrmMain::get();
    ASSERT_FALSE(port.ended());
    EXPECT_FALSE(main.isVisible()) << "the main window waits for a login";

    // No user database yet: an empty list, no prompt, only New works.
    ASSERT_TRUE(FrmLogin::isLoaded());
    EXPECT_TRUE(QFileInfo::exists(profiles::userDatabasePath()));
    EXPECT_EQ(login().ListView1->count(), 0);
    EXPECT_TRUE(login().txtPassword->isHidden());
    EXPECT_TRUE(login().lblPassword->isHidden());
    login().btnLogin[0]->click();
    login().btnLogin[2]->click();
    QTest::keyClick(&login(), Qt::Key_Return);
    EXPECT_TRUE(port.modalsShown().empty());
    EXPECT_TRUE(FrmLogin::isLoaded());

    // The first profile, with a password, becomes the administrator.
    newProfile(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Secret"), 7, true,
               "new-profile.png");
    ASSERT_EQ(port.modalsShown().size(), 2u);
    EXPECT_EQ(port.modalsShown()[1], QStringLiteral("frmMsgBox: ") + Captions(43));
    ASSERT_EQ(login().ListView1->count(), 1);
    EXPECT_TRUE(login().ListView1->bold(1));
    // The new profile is selected and its password can be typed at once.
    ASSERT_FALSE(login().txtPassword->isHidden());
    EXPECT_EQ(login().focusWidget(), login().txtPassword);

    // Log in with the password typed in another letter case.
    login().ListView1->clickEntry(1);
    ASSERT_FALSE(login().txtPassword->isHidden());
    QTest::keyClicks(login().txtPassword, QStringLiteral("sEcReT"));
    login().btnLogin[0]->click();
    EXPECT_FALSE(FrmLogin::isLoaded());
    EXPECT_EQ(CurrentUser, QStringLiteral("Ann Lee"));
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.Caption(), ProductTitle + QStringLiteral("  [Ann Lee]"));
    EXPECT_TRUE(main.btnAdmin->isEnabled());
    EXPECT_TRUE(main.mnuOption->isEnabled());
    EXPECT_EQ(main.mnuEdit->text(), Captions(111));
    EXPECT_EQ(main.mnuListenToPhrase->text(), Captions(112));
    EXPECT_EQ(main.lblMsg->text(),
              Captions(62) + QLatin1Char(' ') + ProductTitle + QStringLiteral(" Ann Lee"));
    EXPECT_EQ(main.lblMsg->font().pointSizeF(), 12);
    EXPECT_TRUE(main.Timer1->isActive());
    // The click is made ready once the main window has been drawn, not at the first click.
    EXPECT_TRUE(port.preparedSounds().empty());
    QElapsedTimer drawn;
    drawn.start();
    while (port.preparedSounds().empty() && drawn.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(port.preparedSounds().size(), 1u);
    QFile click(QStringLiteral(":/sounds/click.wav"));
    ASSERT_TRUE(click.open(QIODevice::ReadOnly));
    EXPECT_EQ(port.preparedSounds()[0], click.readAll());
    test::saveScreenshot(main, QStringLiteral("main-after-login.png"));

    // Change user: the login comes back, read afresh; a second profile without a password.
    main.btnChangeUser->click();
    EXPECT_FALSE(main.isVisible());
    ASSERT_TRUE(FrmLogin::isLoaded());
    ASSERT_EQ(login().ListView1->count(), 1);
    newProfile(QStringLiteral("Bob"), QStringLiteral("Ray"), QString(), 21, false);
    ASSERT_EQ(login().ListView1->count(), 2);
    EXPECT_EQ(login().ListView1->text(2), QStringLiteral("Bob Ray"));
    EXPECT_FALSE(login().ListView1->bold(2));
    test::saveScreenshot(login(), QStringLiteral("login.png"));

    login().ListView1->clickEntry(2);
    EXPECT_TRUE(login().txtPassword->isHidden());
    login().btnLogin[0]->click();
    EXPECT_EQ(CurrentUser, QStringLiteral("Bob Ray"));
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.Caption(), ProductTitle + QStringLiteral("  [Bob Ray]"));
    EXPECT_FALSE(main.btnAdmin->isEnabled());
    EXPECT_FALSE(main.mnuOption->isEnabled());
    EXPECT_TRUE(main.lblMsg->text().endsWith(QStringLiteral(" Bob Ray")));

    // Change user, then close the login window: the program ends.
    main.btnChangeUser->click();
    ASSERT_TRUE(FrmLogin::isLoaded());
    EXPECT_EQ(login().ListView1->count(), 2);
    EXPECT_FALSE(port.ended());
    login().close();
    EXPECT_TRUE(port.ended());
    EXPECT_FALSE(FrmMain::isLoaded());
}

}  // namespace
}  // namespace lrv
