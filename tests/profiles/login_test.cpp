// The login window on its own: filling the list, the password prompt, the password check, the
// Enter key, the unusable user database and the missing template.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "profiles/frm_login.h"
#include "profiles/frm_new_user.h"
#include "profiles_fixture.h"
#include "support/unprivileged.h"

namespace lrv {
namespace {

// Tests the login window FrmLogin against a user database in the fixture's data folder, filled by
// seedUsers, with a port that records messages, modal windows, sounds and the end request and
// gives the answers queued with answerNext. Each test gets the window with FrmLogin::get, usually
// shows it, and then drives its list, its password box and the three btnLogin buttons: 0 logs in,
// 1 opens a new profile and 2 edits one, as the tests show. It then checks CurrentUser, whether
// the window stays loaded and what the port recorded. Later tests break the user database, the
// template or the folder permissions, and check the message, whether the file is set aside and
// whether the next start works. Separate fixtures cover the button sounds and a database locked by
// another connection.
class LoginTest : public test::ProfilesTest {
protected:
    // get returns the one window and runs its load; Show makes it visible. Tests that check only
    // the load call get without Show.
    FrmLogin& load() {
        FrmLogin& login = FrmLogin::get();
        login.Show();
        return login;
    }
    // Both the label and the box must be visible; promptHidden needs both hidden, so a half-shown
    // prompt fails both checks.
    static bool promptShown(const FrmLogin& login) {
        return !login.lblPassword->isHidden() && !login.txtPassword->isHidden();
    }
    static bool promptHidden(const FrmLogin& login) {
        return login.lblPassword->isHidden() && login.txtPassword->isHidden();
    }
    // Returns the 1-based entry whose text matches exactly, or 0 when none does, since ListView
    // entries start at 1.
    static int entryNamed(const FrmLogin& login, const QString& name) {
        for (int i = 1; i <= login.ListView1->count(); ++i) {
            if (login.ListView1->text(i) == name) {
                return i;
            }
        }
        return 0;
    }
    // A failed ASSERT here returns only from this helper, not from the calling test.
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(LoginTest, FirstStartCreatesTheUserDatabaseAndOnlyNewWorks) {
    FrmLogin& login = load();
    // Loading with no user database creates the file.
    EXPECT_TRUE(QFileInfo::exists(usersPath()));
    EXPECT_EQ(login.ListView1->count(), 0);
    EXPECT_TRUE(promptHidden(login));
    EXPECT_EQ(login.Caption(), caption(29) + QStringLiteral(" Lorvanta German"));
    EXPECT_EQ(login.lblInstructions->text(), caption(26));
    EXPECT_EQ(login.btnLogin[0]->text(), caption(28));
    EXPECT_EQ(login.btnLogin[1]->text(), caption(27));
    EXPECT_EQ(login.btnLogin[2]->text(), caption(44));

    // Log in, edit and Enter do nothing: no message, no window, the login stays.
    login.btnLogin[0]->click();
    login.btnLogin[2]->click();
    QTest::keyClick(&login, Qt::Key_Return);
    // No modal at all means that neither the message box nor the profile window was opened.
    EXPECT_TRUE(port.modalsShown().empty());
    EXPECT_TRUE(FrmLogin::isLoaded());
    EXPECT_TRUE(CurrentUser.isEmpty());

    // New opens the profile window in new-profile mode.
    expectModal(QStringLiteral("frmNewUser"), [](Form& form) {
        auto& profile = static_cast<FrmNewUser&>(form);
        EXPECT_EQ(profile.btnEdit[0]->text(), caption(8));
        EXPECT_EQ(profile.Caption(), caption(30));
        profile.btnEdit[1]->click();
    });
    // The click opens the profile window as a modal, which runs the handler registered just above;
    // it checks the new-profile captions and cancels with btnEdit[1].
    login.btnLogin[1]->click();
    EXPECT_EQ(port.modalsShown().size(), 1u);
}

// The list's heading is interface text too; a template from before its caption keeps the
// design's.
TEST_F(LoginTest, ListHeadingComesFromItsCaptionWhenTheTemplateHasIt) {
    // With the fixture's captions, the heading is the design's text; the window is then unloaded
    // so the next load reads the captions again.
    EXPECT_EQ(load().ListView1->columnTitle(0), QStringLiteral("Icon and full name"));
    FrmLogin::get().Unload();
    // Captions is enlarged to hold entry 205 and then filled, so caption 205 now exists and the
    // reloaded heading must come from it.
    Captions.redim(206);
    for (int n = 1; n <= 205; ++n) {
        Captions.set(n, caption(n));
    }
    EXPECT_EQ(load().ListView1->columnTitle(0), caption(205));
}

// No program reading the desktop's accessibility tree learns a password: neither the stored ones
// in the list's working store nor the one being typed.
TEST_F(LoginTest, NoPasswordReachesTheAccessibilityTree) {
    seedUsers({{"Ann", "Lee", "Stored7pw", 1}, {"Bob", "Ray", "Other8pw", 2}});
    FrmLogin& login = load();
    // Selecting Ann shows the prompt, so the typed password is present in the tree along with the
    // stored ones.
    login.ListView1->clickEntry(entryNamed(login, QStringLiteral("Ann Lee")));
    login.txtPassword->setText(QStringLiteral("Typed9pw"));
    QStringList texts;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                               int depth) {
        // The depth limit bounds the recursion over the window's accessibility tree.
        if (node == nullptr || depth > 8) {
            return;
        }
        for (QAccessible::Text t :
             {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help}) {
            texts << node->text(t);
        }
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i), depth + 1);
        }
    };
    walk(QAccessible::queryAccessibleInterface(&login), 0);
    ASSERT_TRUE(texts.contains(QStringLiteral("Bob Ray"))) << "the walk reaches the list";
    for (const QString& text : texts) {
        for (const char* secret : {"Stored7pw", "Other8pw", "Typed9pw"}) {
            // The match ignores case, so a password shown upper-cased still counts as leaked.
            EXPECT_FALSE(text.contains(QLatin1String(secret), Qt::CaseInsensitive))
                << text.toStdString();
        }
    }
}

TEST_F(LoginTest, OpensCentredOnTheScreen) {
    FrmLogin& login = load();
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    // A distance of up to 6 pixels between the centres allows for rounding and the window frame.
    EXPECT_LE((login.frameGeometry().center() - screen).manhattanLength(), 6);
}

TEST_F(LoginTest, ListsProfilesSortedWithTheAdministratorBold) {
    // Zoe is seeded first but sorts last; "adam" before "Ölaf" and "Zoe" shows that case is
    // ignored and that Ö sorts before Z.
    seedUsers({{"Zoe", "Young", "", 40}, {"adam", "Brown", "pw", 2}, {"Ölaf", "Ek", "", 5}});
    FrmLogin& login = load();
    ListView& list = *login.ListView1;
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.text(1), QStringLiteral("adam Brown"));
    EXPECT_EQ(list.text(2), QStringLiteral("Ölaf Ek"));
    EXPECT_EQ(list.text(3), QStringLiteral("Zoe Young"));
    const int zoe = 3;
    // Zoe is bold at entry 3 because being first in storage, not first in the list, marks the
    // administrator.
    EXPECT_TRUE(list.bold(zoe)) << "the first stored profile is the administrator";
    EXPECT_FALSE(list.bold(1));
    EXPECT_FALSE(list.bold(2));
    EXPECT_EQ(list.subItem(1, FrmLogin::kFirstName), QStringLiteral("adam"));
    EXPECT_EQ(list.subItem(1, FrmLogin::kLastName), QStringLiteral("Brown"));
    EXPECT_EQ(list.subItem(1, FrmLogin::kPassword), QStringLiteral("pw"));
    EXPECT_EQ(list.subItem(1, FrmLogin::kIcon), QStringLiteral("2"));
    // A profile without a password has an empty password sub-item, which is what hides the prompt
    // for it.
    EXPECT_EQ(list.subItem(zoe, FrmLogin::kPassword), QString());
    EXPECT_EQ(list.subItem(zoe, FrmLogin::kId), QString::number(storedUsers()[0].id));
    EXPECT_EQ(list.icon(zoe), 40);
    EXPECT_EQ(list.smallIcon(zoe), 40);
    EXPECT_TRUE(list.columnShown(0));
    // Columns 1 to 5 hold the profile's fields as sub-items and are never shown.
    for (int c = 1; c <= 5; ++c) {
        EXPECT_FALSE(list.columnShown(c)) << "column " << c;
    }
}

// A face number written by another program is one bad value, not an unreadable database.
TEST_F(LoginTest, AFaceThatIsNotANumberOneToFortyShowsFaceOne) {
    seedUsers({{"Ann", "Lee", "", 1},
               {"Bob", "Ray", "", 2},
               {"Cid", "Fox", "", 3},
               {"Dan", "Oak", "", 4},
               {"Eve", "Elm", "", 5},
               {"Fay", "Ash", "", 6},
               {"Gus", "Yew", "", 7}});
    {
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        // Each UPDATE writes one kind of bad face directly, bypassing the window: text, a
        // fraction, NULL, 41 just past the range, a value wider than 32 bits and a number padded
        // with blanks.
        cn.execute("UPDATE tblUsers SET nIcon = 'smiley' WHERE tFirstname = 'Ann'");
        cn.execute("UPDATE tblUsers SET nIcon = 3.5 WHERE tFirstname = 'Bob'");
        cn.execute("UPDATE tblUsers SET nIcon = NULL WHERE tFirstname = 'Cid'");
        cn.execute("UPDATE tblUsers SET nIcon = 41 WHERE tFirstname = 'Dan'");
        // 4294967297 is 2^32 + 1, whose low 32 bits are 1; it must be rejected as out of range,
        // not cut down to a valid face.
        cn.execute("UPDATE tblUsers SET nIcon = 4294967297 WHERE tFirstname = 'Eve'");
        cn.execute("UPDATE tblUsers SET nIcon = ' 40 ' WHERE tFirstname = 'Fay'");
    }
    FrmLogin& login = load();
    // Bad faces raise no message, do not end the program and do not set the database aside.
    EXPECT_TRUE(port.messages().empty());
    EXPECT_FALSE(port.ended());
    EXPECT_TRUE(QDir(dataDir).entryList({QStringLiteral("Users.unreadable-*")}).isEmpty());
    ASSERT_EQ(login.ListView1->count(), 7);
    const struct {
        const char* name;
        int face;
    } expected[] = {{"Ann Lee", 1}, {"Bob Ray", 1},  {"Cid Fox", 1}, {"Dan Oak", 1},
                    {"Eve Elm", 1}, {"Fay Ash", 40}, {"Gus Yew", 7}};
    for (const auto& e : expected) {
        const int entry = entryNamed(login, QString::fromUtf8(e.name));
        ASSERT_NE(entry, 0) << e.name;
        EXPECT_EQ(login.ListView1->icon(entry), e.face) << e.name;
        EXPECT_EQ(login.ListView1->subItem(entry, FrmLogin::kIcon), QString::number(e.face))
            << e.name;
    }
    // Ann, seeded first, is still the administrator despite her unreadable face.
    EXPECT_TRUE(login.ListView1->bold(entryNamed(login, QStringLiteral("Ann Lee"))));
}

TEST_F(LoginTest, SelectingAnEntryShowsThePromptOnlyForAPassword) {
    seedUsers({{"Ann", "Lee", "Secret", 1}, {"Bob", "Ray", "", 2}});
    FrmLogin& login = load();
    const int ann = entryNamed(login, QStringLiteral("Ann Lee"));
    const int bob = entryNamed(login, QStringLiteral("Bob Ray"));

    login.ListView1->clickEntry(ann);
    EXPECT_TRUE(promptShown(login));
    QTest::keyClicks(login.txtPassword, QStringLiteral("typed"));
    login.ListView1->clickEntry(bob);
    EXPECT_TRUE(promptHidden(login));
    // Selecting another entry empties the password box, so a password typed for Ann is never
    // checked against Bob.
    EXPECT_TRUE(login.txtPassword->text().isEmpty()) << "selection clears what was typed";

    // A profile without a password logs in at once.
    login.btnLogin[0]->click();
    // Bob has no password, so log in succeeds without a prompt, sets CurrentUser to the full name
    // and unloads the window.
    EXPECT_EQ(CurrentUser, QStringLiteral("Bob Ray"));
    EXPECT_FALSE(FrmLogin::isLoaded());
    EXPECT_FALSE(port.ended()) << "a login never ends the program";
}

TEST_F(LoginTest, PasswordCheckIgnoresCaseButNotBlanks) {
    struct Case {
        QString typed;
        bool passes;
    };
    // The stored password is "Jürgen-Pw": case differences in both plain and accented letters
    // pass, while a trailing blank or an empty box fails.
    const Case cases[] = {
        {QStringLiteral("jÜrgen-Pw"), true},
        {QStringLiteral("JÜRGEN-PW"), true},
        {QStringLiteral("Jürgen-Pw "), false},
        {QStringLiteral(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case starts from a fresh database and from no current user, so an earlier login
        // cannot make a later case pass.
        QFile::remove(usersPath());
        seedUsers({{"Jürgen", "Ölmüller", "Jürgen-Pw", 1}});
        CurrentUser.clear();
        FrmLogin& login = load();
        ASSERT_TRUE(promptShown(login));
        login.txtPassword->setText(c.typed);
        if (!c.passes) {
            // expectNotice prepares for the wrong-password message that the failing cases must
            // show.
            expectNotice();
        }
        login.btnLogin[0]->click();
        EXPECT_EQ(FrmLogin::isLoaded(), !c.passes);
        EXPECT_EQ(CurrentUser.isEmpty(), !c.passes);
        if (!c.passes) {
            // The last modal recorded is the message box with caption 39.
            EXPECT_EQ(port.modalsShown().back(), QStringLiteral("frmMsgBox: ") + caption(39));
            EXPECT_EQ(login.txtPassword->text(), c.typed) << "the typed text stays";
            login.LoginSucceeded = true;  // leave without ending the program
            login.Unload();
        }
        // Closes whatever this case left open before the next case loads the window again.
        test::closeAllWindows();
    }
}

TEST_F(LoginTest, EnterInThePasswordBoxLogsIn) {
    seedUsers({{"Ann", "Lee", "Secret", 1}});
    FrmLogin& login = load();
    // The window is made active so that the key events from QTest reach its widgets.
    QApplication::setActiveWindow(&login);
    login.txtPassword->setFocus();
    QTest::keyClicks(login.txtPassword, QStringLiteral("secret"));
    // Return in the password box acts as log in; the lower-case "secret" matches "Secret" because
    // case is ignored.
    QTest::keyClick(login.txtPassword, Qt::Key_Return);
    EXPECT_EQ(CurrentUser, QStringLiteral("Ann Lee"));
    EXPECT_FALSE(FrmLogin::isLoaded());
}

// A click in the empty part of the list keeps the entry and its prompt: Enter still logs in.
TEST_F(LoginTest, AClickBesideTheEntriesKeepsTheEntryAndItsPrompt) {
    seedUsers({{"Ann", "Lee", "Secret", 1}, {"Bob", "Ray", "", 2}});
    FrmLogin& login = load();
    QApplication::setActiveWindow(&login);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    login.ListView1->clickEntry(entryNamed(login, QStringLiteral("Ann Lee")));
    QWidget* area = login.ListView1->viewport();
    // The point 5 pixels above the bottom of the viewport is below both entries.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(20, area->height() - 5));
    EXPECT_EQ(login.ListView1->text(login.ListView1->selectedIndex()), QStringLiteral("Ann Lee"));
    EXPECT_TRUE(promptShown(login));
    login.txtPassword->setFocus();
    QTest::keyClicks(login.txtPassword, QStringLiteral("secret"));
    QTest::keyClick(login.txtPassword, Qt::Key_Return);
    EXPECT_EQ(CurrentUser, QStringLiteral("Ann Lee"));
    EXPECT_FALSE(FrmLogin::isLoaded());
}

// The focus is always on something the student can see: Tab never reaches the hidden default
// button, and an entry without a password keeps the focus in the list, where Enter logs in.
TEST_F(LoginTest, TheFocusNeverVanishesAndEnterFromTheListLogsIn) {
    seedUsers({{"Ann", "Lee", "Secret", 1}, {"Bob", "Ray", "", 2}});
    FrmLogin& login = load();
    QApplication::setActiveWindow(&login);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    login.ListView1->clickEntry(entryNamed(login, QStringLiteral("Ann Lee")));
    // Selecting an entry that has a password moves the focus into the password box.
    ASSERT_EQ(QApplication::focusWidget(), login.txtPassword);
    for (int step = 0; step < 8; ++step) {
        // Eight Tab presses cycle through the window; each must land on a widget inside it, never
        // on btnNull.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_NE(focus, login.btnNull) << "step " << step;
        EXPECT_TRUE(login.rect().contains(focus->geometry())) << "step " << step;
    }
    login.ListView1->clickEntry(entryNamed(login, QStringLiteral("Bob Ray")));
    // An entry without a password leaves the focus in the list, so Return there logs in.
    EXPECT_EQ(QApplication::focusWidget(), login.ListView1);
    QTest::keyClick(login.ListView1, Qt::Key_Return);
    EXPECT_EQ(CurrentUser, QStringLiteral("Bob Ray"));
    EXPECT_FALSE(FrmLogin::isLoaded());
}

// After a wrong password the focus is back in the password box, wherever it was.
TEST_F(LoginTest, AWrongPasswordPutsTheFocusBackInThePasswordBox) {
    seedUsers({{"Ann", "Lee", "Secret", 1}});
    FrmLogin& login = load();
    QApplication::setActiveWindow(&login);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    // Log in and edit are both tried with the wrong password, each starting from its own button
    // holding the focus.
    for (int button : {0, 2}) {
        SCOPED_TRACE(button);
        login.btnLogin[button]->setFocus();
        ASSERT_EQ(login.focusWidget(), login.btnLogin[button]);
        login.txtPassword->setText(QStringLiteral("nope"));
        expectNotice();
        login.btnLogin[button]->click();
        EXPECT_EQ(login.focusWidget(), login.txtPassword);
    }
    EXPECT_TRUE(FrmLogin::isLoaded());
    // The wrong password from edit shows only the notice and never opens the profile window.
    EXPECT_FALSE(FrmNewUser::isLoaded());
}

// Coming back to the login window (after the profile window, or from another program) means no
// login has happened yet.
TEST_F(LoginTest, ActivatingTheWindowResetsLoginSucceeded) {
    FrmLogin& login = load();
    // A second window takes the activation, so activating the login again counts as coming back to
    // it.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(login.isActiveWindow());
    login.LoginSucceeded = true;
    QApplication::setActiveWindow(&login);
    ASSERT_TRUE(login.isActiveWindow());
    EXPECT_FALSE(login.LoginSucceeded);
}

// An error while loading that the user database did not cause: the common text, titled with the
// window's caption, and the program ends.
TEST_F(LoginTest, ALoadErrorIsReportedUnderTheWindowsCaptionAndEnds) {
    seedUsers({{"Ann", "Lee", "", 1}});
    // stepObserver sees the name of each load step; throwing in ListView1_Click makes the load
    // fail for a reason the database did not cause.
    FrmLogin::stepObserver = [](const char* step) {
        if (std::string(step) == "ListView1_Click") {
            throw std::runtime_error("broken step");
        }
    };
    // Queues the OK that answers the error message.
    port.answerNext(MsgAnswer::OK);
    FrmLogin& login = FrmLogin::get();
    // stepObserver is static, so it is cleared before the next test; get has already run the load
    // by this point.
    FrmLogin::stepObserver = nullptr;
    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& m = port.messages()[0].request;
    EXPECT_EQ(m.title, caption(29) + QStringLiteral(" Lorvanta German"));
    EXPECT_EQ(m.title, login.Caption());
    // The text is caption 149, a blank line, then the step's procedure name and the exception's
    // message.
    EXPECT_EQ(m.text, caption(149) + QStringLiteral("\r\n\r\nFrmLogin_Load: broken step"));
    EXPECT_EQ(m.icon, MsgIcon::Critical);
    EXPECT_TRUE(port.ended());
}

TEST_F(LoginTest, AWrongPasswordNeverOpensTheProfileWindow) {
    seedUsers({{"Ann", "Lee", "Secret", 1}});
    FrmLogin& login = load();
    login.txtPassword->setText(QStringLiteral("nope"));
    expectNotice();
    login.btnLogin[2]->click();
    ASSERT_EQ(port.modalsShown().size(), 1u);
    // The only modal is the wrong-password message, so edit stopped before the profile window.
    EXPECT_EQ(port.modalsShown()[0], QStringLiteral("frmMsgBox: ") + caption(39));
    EXPECT_FALSE(FrmNewUser::isLoaded());
}

TEST_F(LoginTest, EditOpensTheProfileFilledIn) {
    seedUsers({{"Ann", "Lee", "Secret", 17}});
    FrmLogin& login = load();
    // The typed "SECRET" passes the case-blind check, while the profile window shows the stored
    // "Secret".
    login.txtPassword->setText(QStringLiteral("SECRET"));
    expectModal(QStringLiteral("frmNewUser"), [](Form& form) {
        auto& profile = static_cast<FrmNewUser&>(form);
        EXPECT_EQ(profile.Caption(), caption(45));
        EXPECT_EQ(profile.btnEdit[0]->text(), caption(44));
        EXPECT_EQ(profile.txtFirst->text(), QStringLiteral("Ann"));
        EXPECT_EQ(profile.txtLast->text(), QStringLiteral("Lee"));
        // The face picker selects 17, the stored face.
        EXPECT_EQ(profile.imageCombo1->selectedIndex(), 17);
        EXPECT_TRUE(profile.chkPassword->isChecked());
        EXPECT_FALSE(profile.txtPassword->isHidden());
        EXPECT_EQ(profile.txtPassword->text(), QStringLiteral("Secret"));
        EXPECT_EQ(profile.txtPassword2->text(), QStringLiteral("Secret"));
        profile.btnEdit[1]->click();
    });
    login.btnLogin[2]->click();
    EXPECT_EQ(port.modalsShown().size(), 1u);
}

TEST_F(LoginTest, ClosingWithoutALoginEndsTheProgram) {
    seedUsers({{"Ann", "Lee", "", 1}});
    FrmLogin& login = load();
    // Closing while LoginSucceeded is false ends the program and unloads the window.
    login.close();
    EXPECT_TRUE(port.ended());
    EXPECT_FALSE(FrmLogin::isLoaded());
}

TEST_F(LoginTest, TextCannotBeLongerThanTheBoxesAllow) {
    FrmLogin& login = load();
    EXPECT_EQ(login.txtPassword->maxLength(), 15);
    // The box is hidden when the list is empty, so it is shown for the key clicks to reach it.
    login.txtPassword->show();
    QTest::keyClicks(login.txtPassword, QStringLiteral("12345678901234567890"));
    // Twenty digits are typed, but the box keeps only the first 15.
    EXPECT_EQ(login.txtPassword->text(), QStringLiteral("123456789012345"));
    EXPECT_EQ(login.txtPassword->displayText(), QString(15, QLatin1Char('*')));
}

// An unusable user database is kept aside, the message says where, and the next start works.
TEST_F(LoginTest, AnUnusableUserDatabaseIsKeptAsideNotDeleted) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"random bytes",
         [this](const QString& p) { writeFile(p, QByteArray(4096, '\x5a') + "\x01\x02"); }},
        {"truncated",
         [this](const QString& p) {
             // A real database cut down to its first 1500 bytes.
             seedUsers({{"Ann", "Lee", "", 1}});
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const QByteArray head = f.read(1500);
             f.resize(0);
             f.write(head);
         }},
        {"another password",
         [](const QString& p) { data::createDatabase(p.toStdString(), "another"); }},
        {"no tblUsers",
         [](const QString& p) { data::createDatabase(p.toStdString(), data::kTemplatePassword); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file in the data folder is removed, so each case finds only the broken database
        // and no earlier set-aside copy.
        for (const QString& f : QDir(dataDir).entryList(QDir::Files)) {
            QFile::remove(dataDir + f);
        }
        c.make(usersPath());
        // The broken file's bytes are kept so they can be compared with the copy set aside.
        QFile original(usersPath());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();

        port.answerNext(MsgAnswer::OK);
        const size_t before = port.messages().size();
        // get runs the load, which must fail, report the problem and request the end.
        FrmLogin::get();
        ASSERT_EQ(port.messages().size(), before + 1);
        const QString text = port.messages().back().request.text;
        EXPECT_TRUE(text.startsWith(caption(40) + QStringLiteral(" Error#001 ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Lorvanta German ") + caption(41)));
        EXPECT_TRUE(port.ended());

        // Exactly one Users.unreadable-* file must exist, the broken database moved aside.
        const QStringList kept =
            QDir(dataDir).entryList({QStringLiteral("Users.unreadable-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        // The message ends with caption 150, a line break and the full path of the kept file, so
        // the student learns where it went.
        EXPECT_TRUE(text.endsWith(caption(150) + QStringLiteral("\r\n") + dataDir + kept[0]))
            << text.toStdString();
        QFile keptFile(dataDir + kept[0]);
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), bytes) << "the file is kept as it was";
        EXPECT_FALSE(QFileInfo::exists(usersPath()));
        test::closeAllWindows();

        // The next start creates a fresh user database.
        clearEndRequest();
        FrmLogin& again = FrmLogin::get();
        EXPECT_EQ(again.ListView1->count(), 0);
        EXPECT_TRUE(QFileInfo::exists(usersPath()));
        // Setting LoginSucceeded lets Unload close the window without ending the program.
        again.LoginSucceeded = true;
        again.Unload();
        test::closeAllWindows();
    }
}

// A user database made by another account: the message names the cause and the file, and the
// file stays where it is, untouched, start after start.
TEST_F(LoginTest, AUserDatabaseThisAccountMayNotReadIsNamedAndLeftAlone) {
    // The program folder becomes 0755 and the data folder 0777, while the users file is 0600: an
    // ordinary account can reach the file but not open it.
    seedUsers({{"Ann", "Lee", "", 1}});
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(dataDir).constData(), 0777);
    ::chmod(QFile::encodeName(usersPath()).constData(), 0600);
    // Two starts show that the file is reported, not moved, each time.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        clearEndRequest();
        port.answerNext(MsgAnswer::OK);
        const size_t before = port.messages().size();
        {
            // Within this scope, when ok() reports success, the load runs under an ordinary
            // account; otherwise the test is skipped.
            test::Unprivileged user;
            if (!user.ok()) {
                GTEST_SKIP() << "cannot run as an ordinary user here";
            }
            FrmLogin::get();
        }
        ASSERT_EQ(port.messages().size(), before + 1);
        const QString text = port.messages().back().request.text;
        EXPECT_TRUE(text.startsWith(caption(40) + QStringLiteral(" Error#001 ")))
            << text.toStdString();
        // The message names the cause with caption 153 and then the path of the users file.
        EXPECT_TRUE(text.endsWith(caption(153) + QStringLiteral("\r\n") + usersPath()))
            << text.toStdString();
        // Caption 150 is the set-aside notice; its absence means the file was not moved.
        EXPECT_FALSE(text.contains(caption(150)));
        EXPECT_TRUE(port.ended());
        EXPECT_TRUE(QDir(dataDir).entryList({QStringLiteral("Users.unreadable-*")}).isEmpty());
        test::closeAllWindows();
    }
    // Read as the owner again, the stored profile is still there.
    EXPECT_EQ(storedUsers().size(), 1u) << "the profiles are still there";
}

TEST_F(LoginTest, AMissingTemplateEndsTheProgramWithCaption88) {
    QFile::remove(programDir + QStringLiteral("Lorvanta.tpl"));
    port.answerNext(MsgAnswer::OK);
    FrmLogin::get();
    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& msg = port.messages()[0].request;
    // The message ends with a blank line, caption 88 and the path of the users database that could
    // not be created.
    EXPECT_TRUE(msg.text.endsWith(QStringLiteral("\r\n\r\n") + caption(88) +
                                  QStringLiteral("\r\n") + usersPath()))
        << msg.text.toStdString();
    EXPECT_TRUE(msg.title.isEmpty());
    EXPECT_EQ(msg.buttons, MsgButtons::OK);
    EXPECT_TRUE(port.ended());
    // Without the template, no user database is created.
    EXPECT_FALSE(QFileInfo::exists(usersPath()));
}

TEST_F(LoginTest, AReadOnlyDataFolderEndsTheProgramWithCaption88) {
    // For real: as an ordinary user, who may read the program folder but not write the data folder.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    // The data folder keeps read and search for the owner and others but loses write, so the
    // database cannot be created there.
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
    port.answerNext(MsgAnswer::OK);
    {
        test::Unprivileged user;
        if (!user.ok()) {
            GTEST_SKIP() << "cannot run as an ordinary user here";
        }
        FrmLogin::get();
    }
    // Owner write is given back before the asserts, since a failed ASSERT returns at once and
    // would leave the folder unwritable.
    QFile::setPermissions(dataDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.contains(caption(88)));
    EXPECT_FALSE(QFile::exists(usersPath()));
    EXPECT_TRUE(port.ended());
}

}  // namespace
}  // namespace lrv

namespace lrv {
namespace {

class ButtonSoundTest : public test::ProfilesTest {};

TEST_F(ButtonSoundTest, EveryPictureButtonClicksOnPressAndOnRelease) {
    FrmLogin& login = FrmLogin::get();
    login.Show();
    // With an empty list, log in and edit do nothing but click.
    for (int i : {0, 2}) {
        const size_t before = port.sounds().size();
        // A mouse click sends press and release, and each of them must make one sound.
        QTest::mouseClick(login.btnLogin[i], Qt::LeftButton);
        EXPECT_EQ(port.sounds().size(), before + 2) << "btnLogin(" << i << ")";
    }
    // The new-profile button also has a click sound.
    EXPECT_TRUE(login.btnLogin[1]->clickSound());

    // The profile window's OK with nothing entered only moves the focus.
    expectModal(QStringLiteral("frmNewUser"), [this](Form& form) {
        auto& w = static_cast<FrmNewUser&>(form);
        const size_t before = port.sounds().size();
        // OK with nothing entered makes two sounds and keeps the profile window loaded.
        QTest::mouseClick(w.btnEdit[0], Qt::LeftButton);
        EXPECT_EQ(port.sounds().size(), before + 2);
        EXPECT_TRUE(FrmNewUser::isLoaded());
        QTest::mouseClick(w.btnEdit[1], Qt::LeftButton);
        EXPECT_EQ(port.sounds().size(), before + 4);
        EXPECT_FALSE(FrmNewUser::isLoaded()) << "Cancel unloads";
    });
    login.btnLogin[1]->click();
    ASSERT_FALSE(port.sounds().empty());
    // The last sound recorded is played asynchronously.
    EXPECT_EQ(port.sounds().back().flags & SoundFlags::Async, SoundFlags::Async);
}

}  // namespace
}  // namespace lrv

namespace lrv {
namespace {

class LockedDatabaseTest : public test::ProfilesTest {};

// A database another program holds locked for longer than the wait is fine in itself: it is
// reported, but left where it is.
TEST_F(LockedDatabaseTest, ALockedUserDatabaseIsNotMovedAside) {
    seedUsers({{"Ann", "Lee", "", 1}});
    // A second, separate SQLite connection opens the same file.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(usersPath().toUtf8().constData(), &holder), SQLITE_OK);
    // BEGIN EXCLUSIVE holds the lock, so the window's connection cannot read until the rollback
    // below.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    port.answerNext(MsgAnswer::OK);
    FrmLogin::get();
    // The lock is released only after get has run its load and reported the problem.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    ASSERT_EQ(port.messages().size(), 1u);
    const QString text = port.messages()[0].request.text;
    EXPECT_TRUE(text.startsWith(caption(40) + QStringLiteral(" Error#001 "))) << text.toStdString();
    // Caption 150 is absent, so the locked file was reported but not moved aside.
    EXPECT_FALSE(text.contains(caption(150)));
    EXPECT_TRUE(port.ended());
    EXPECT_TRUE(QFileInfo::exists(usersPath()));
    EXPECT_TRUE(QDir(dataDir).entryList({QStringLiteral("Users.unreadable-*")}).isEmpty());
    EXPECT_EQ(storedUsers().size(), 1u) << "the profiles are still there";
}

}  // namespace
}  // namespace lrv
