// The profile window: validation order, new profiles with the duplicate check, the first profile
// becoming the administrator, editing, and failures while saving.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

#include "app/shared_state.h"
#include "platform/frm_msgbox.h"
#include "profiles/frm_login.h"
#include "profiles/frm_new_user.h"
#include "profiles_fixture.h"

namespace lrv {
namespace {

// One set of values for the profile window. face is the index to pick in the face picker, counted
// from 1. The password texts are typed in even when usePassword is false, so a test can see what
// the window does with them.
struct Entry {
    QString first;
    QString last;
    bool usePassword = false;
    QString password;
    QString retyped;
    int face = 1;
};

// Tests drive the login window, which opens the profile window as a modal. Each helper queues its
// handlers on the port before clicking the login button that opens the window, so a handler is
// waiting when that modal appears.
class NewUserTest : public test::ProfilesTest {
protected:
    // Returns the shared login instance after showing it. Tests that seed users do so before
    // calling this, and their list checks afterwards rely on that order.
    FrmLogin& load() {
        FrmLogin& login = FrmLogin::get();
        login.Show();
        return login;
    }

    // Sets the tick before the password texts. Any change of the tick empties both password boxes,
    // so doing it the other way round would wipe out the passwords just typed.
    static void fill(FrmNewUser& w, const Entry& e) {
        w.txtFirst->setText(e.first);
        w.txtLast->setText(e.last);
        w.imageCombo1->select(e.face);
        w.chkPassword->setChecked(e.usePassword);
        w.txtPassword->setText(e.password);
        w.txtPassword2->setText(e.retyped);
    }

    // Opens the profile window from the login (new or edit), fills it and presses OK; `after`
    // looks at the window right after OK (it may have closed).
    void submit(FrmLogin& login, int button, const Entry& e,
                std::function<void(FrmNewUser&, bool stillOpen)> after = nullptr,
                bool notice = false) {
        // The handler runs inside the modal profile window. It fills the window, presses OK, then
        // reports whether the window is still there.
        expectModal(QStringLiteral("frmNewUser"), [&e, after](Form& form) {
            auto& w = static_cast<FrmNewUser&>(form);
            fill(w, e);
            // QPointer becomes null if pressing OK destroyed the window. The window counts as open
            // only when the guard is still set and FrmNewUser::isLoaded() is true.
            QPointer<FrmNewUser> guard(&w);
            w.btnEdit[0]->click();
            const bool open = guard && FrmNewUser::isLoaded();
            if (after) {
                after(w, open);
            }
        });
        // Queued after the profile window's handler, so it answers the message box that OK raises
        // while the profile window is still shown.
        if (notice) {
            expectNotice();
        }
        // In these tests, button 1 opens the window for a new profile and button 2 opens it to
        // edit the selected one.
        login.btnLogin[button]->click();
    }
    void createProfile(FrmLogin& login, const Entry& e) {
        // The very first profile brings the administrator's notice.
        submit(login, 1, e, nullptr, login.ListView1->count() == 0);
    }
    // Returns the 1-based position of the entry whose text equals name exactly, case included, or
    // 0 when there is none. The list counts from 1, so 0 never names a real entry.
    static int entryNamed(const FrmLogin& login, const QString& name) {
        for (int i = 1; i <= login.ListView1->count(); ++i) {
            if (login.ListView1->text(i) == name) {
                return i;
            }
        }
        return 0;
    }
};

// Opens the window directly, without the login, to check its starting state. Its texts come from
// the fixture's numbered captions, and the face picker holds 40 faces with item i showing image i.
TEST_F(NewUserTest, LoadsTextsFacesAndHiddenPasswordBoxes) {
    FrmNewUser& w = FrmNewUser::get();
    EXPECT_EQ(w.Caption(), caption(30));
    EXPECT_EQ(w.lblfirst->text(), caption(31));
    EXPECT_EQ(w.lblLast->text(), caption(32));
    EXPECT_EQ(w.lblIcon->text(), caption(33));
    EXPECT_EQ(w.btnEdit[1]->text(), caption(9));
    EXPECT_EQ(w.chkPassword->text(), caption(35));
    EXPECT_EQ(w.lblTypePass->text(), caption(37));
    EXPECT_EQ(w.lblRetypePass->text(), caption(38));
    EXPECT_EQ(w.imageCombo1->count(), 40);
    EXPECT_EQ(w.imageCombo1->selectedIndex(), 1);
    EXPECT_FALSE(w.imageCombo1->isEditable()) << "nothing can be typed into the face picker";
    // Faces run from 1 to 40, not from 0.
    for (int i = 1; i <= 40; ++i) {
        EXPECT_EQ(w.imageCombo1->itemImage(i), i);
        EXPECT_FALSE(w.ImageList1.picture(i).isNull()) << "face " << i;
    }
    EXPECT_TRUE(w.txtPassword->isHidden());
    EXPECT_TRUE(w.lblRetypePass->isHidden());
    EXPECT_EQ(w.txtFirst->maxLength(), 20);
    EXPECT_EQ(w.txtLast->maxLength(), 20);
    EXPECT_EQ(w.txtPassword2->maxLength(), 15);

    // Any change of the tick empties both boxes.
    w.chkPassword->setChecked(true);
    EXPECT_FALSE(w.txtPassword->isHidden());
    EXPECT_FALSE(w.lblTypePass->isHidden());
    w.txtPassword->setText(QStringLiteral("abc"));
    w.txtPassword2->setText(QStringLiteral("abc"));
    // Each typed character shows as a star, so three letters display as three stars.
    EXPECT_EQ(w.txtPassword->displayText(), QStringLiteral("***"));
    EXPECT_EQ(w.txtPassword2->displayText(), QStringLiteral("***"));
    // Unticking and ticking again are two changes. After both, the boxes are visible again and
    // empty.
    w.chkPassword->setChecked(false);
    w.chkPassword->setChecked(true);
    EXPECT_TRUE(w.txtPassword->text().isEmpty());
    EXPECT_TRUE(w.txtPassword2->text().isEmpty());
}

// Ticking "use a password" takes the student straight to the password box.
TEST_F(NewUserTest, TickingThePasswordBoxPutsTheFocusInIt) {
    FrmLogin& login = load();
    QWidget* focused = nullptr;
    expectModal(QStringLiteral("frmNewUser"), [&focused](Form& form) {
        auto& w = static_cast<FrmNewUser&>(form);
        // The window is made active and the focus starts in the first-name box, so any move to the
        // password box comes from ticking the checkbox.
        QApplication::setActiveWindow(&w);
        w.txtFirst->setFocus();
        w.chkPassword->setChecked(true);
        // The focus is read before Cancel closes the window.
        focused = w.focusWidget();
        w.btnEdit[1]->click();
    });
    login.btnLogin[1]->click();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("txtPassword"));
}

// The profile window opens over the login window, wherever that stands.
TEST_F(NewUserTest, OpensCentredOnTheLoginWindow) {
    FrmLogin& login = load();
    // Moving the login close to the screen corner makes the test fail if the window centres itself
    // on the screen instead.
    login.move(10, 15);
    QPoint centre;
    expectModal(QStringLiteral("frmNewUser"), [&centre](Form& form) {
        centre = form.frameGeometry().center();
        static_cast<FrmNewUser&>(form).btnEdit[1]->click();
    });
    login.btnLogin[1]->click();
    // Allows a few pixels of difference, measured as the x distance plus the y distance, rather
    // than demanding exactly the same centre.
    EXPECT_LE((centre - login.frameGeometry().center()).manhattanLength(), 6)
        << centre.x() << "," << centre.y();
}

// The keyboard works as in any dialog: Enter presses the focused button, else OK; Esc cancels.
TEST_F(NewUserTest, EnterPressesTheFocusedButtonOrOKAndEscCancels) {
    // saved says whether the key should have stored a profile. Every case expects the window to
    // have closed.
    struct Case {
        const char* name;
        const char* focus;  // object name of the focused control
        Qt::Key key;
        bool saved;
    };
    const Case cases[] = {
        {"Enter on Cancel", "btnEdit_1", Qt::Key_Return, false},
        {"keypad Enter on Cancel", "btnEdit_1", Qt::Key_Enter, false},
        {"Enter on OK", "btnEdit_0", Qt::Key_Return, true},
        {"Enter in the last name", "txtLast", Qt::Key_Return, true},
        {"Esc in the first name", "txtFirst", Qt::Key_Escape, false},
        {"Esc on OK", "btnEdit_0", Qt::Key_Escape, false},
    };
    FrmLogin& login = load();
    // An administrator is created first, so every later profile in this test brings no
    // administrator notice.
    createProfile(login, {QStringLiteral("Admin"), QStringLiteral("One"), false, "", "", 1});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = storedUsers().size();
        bool closed = false;
        expectModal(QStringLiteral("frmNewUser"), [&](Form& form) {
            auto& w = static_cast<FrmNewUser&>(form);
            // A different last name each round (User 1, User 2, and so on) keeps the duplicate
            // check from rejecting the rounds that save.
            fill(w, {QStringLiteral("Key"), QStringLiteral("User %1").arg(++n), false, "", "", 2});
            QApplication::setActiveWindow(&w);
            auto* target = w.findChild<QWidget*>(QLatin1String(c.focus));
            ASSERT_NE(target, nullptr);
            target->setFocus();
            // Key_Enter is the keypad key, so it is sent with KeypadModifier, as a real keypad
            // press would be.
            const Qt::KeyboardModifiers mods =
                c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QPointer<FrmNewUser> guard(&w);
            QTest::keyClick(target, c.key, mods);
            // closed counts both deletion and unloading. If a key left the window open, it is
            // unloaded by hand so the next round starts without it, and the expectation below
            // reports the failure.
            closed = !guard || !FrmNewUser::isLoaded();
            if (!closed) {
                w.Unload();
            }
        });
        login.btnLogin[1]->click();
        EXPECT_TRUE(closed);
        // Only the cases that save add exactly one stored profile; the others leave the count as
        // it was.
        EXPECT_EQ(storedUsers().size(), before + (c.saved ? 1 : 0));
    }
}

TEST_F(NewUserTest, ValidationStopsAtTheFirstFailureWithoutSaving) {
    struct Case {
        const char* name;
        Entry entry;
        const char* focus;  // the box that gets the focus, or nullptr for caption 36
    };
    // Blank here means spaces only. Each case fills every earlier field correctly, so the failure
    // shown is the first check in order: first name, last name, password, retype, then an exact
    // match that counts case and blanks.
    const Case cases[] = {
        {"no first name", {QStringLiteral("  "), QStringLiteral(""), true, "", ""}, "txtFirst"},
        {"no last name", {QStringLiteral("Ann"), QStringLiteral(" "), true, "", ""}, "txtLast"},
        {"blank password",
         {QStringLiteral("Ann"), QStringLiteral("Lee"), true, "   ", ""},
         "txtPassword"},
        {"blank retype",
         {QStringLiteral("Ann"), QStringLiteral("Lee"), true, "pw", " "},
         "txtPassword2"},
        {"retype differs by case",
         {QStringLiteral("Ann"), QStringLiteral("Lee"), true, "pw", "PW"},
         nullptr},
        {"retype differs by a blank",
         {QStringLiteral("Ann"), QStringLiteral("Lee"), true, "pw", "pw "},
         nullptr},
    };
    // The database is emptied, so any save that should not have happened shows up in the stored
    // users or in the list.
    seedUsers({});
    FrmLogin& login = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken before each round. The profile window adds one modal, and the
        // mismatch message adds a second.
        const size_t modals = port.modalsShown().size();
        submit(
            login, 1, c.entry,
            [&c](FrmNewUser& w, bool open) {
                ASSERT_TRUE(open) << "the window stays open";
                if (c.focus != nullptr) {
                    EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(),
                              QLatin1String(c.focus));
                }
                EXPECT_EQ(w.txtFirst->text(), c.entry.first) << "what was entered stays";
                w.btnEdit[1]->click();
            },
            c.focus == nullptr);
        if (c.focus == nullptr) {
            ASSERT_EQ(port.modalsShown().size(), modals + 2);
            // back() is the last modal shown, which is the message box raised from inside the
            // profile window before it was cancelled.
            EXPECT_EQ(port.modalsShown().back(), QStringLiteral("frmMsgBox: ") + caption(36));
        } else {
            EXPECT_EQ(port.modalsShown().size(), modals + 1) << "no message";
        }
        EXPECT_TRUE(storedUsers().empty());
        EXPECT_EQ(login.ListView1->count(), 0);
    }
}

TEST_F(NewUserTest, FirstProfileBecomesTheAdministratorLaterOnesDoNot) {
    FrmLogin& login = load();
    // Two handlers are queued in order: first the profile window, then the administrator notice
    // that appears after OK. Using onNextModal directly skips the check of the window's name.
    port.onNextModal([](Form& form) {
        auto& w = static_cast<FrmNewUser&>(form);
        // Blanks before and after both names test the trimming, while the blank inside the last
        // name must be kept.
        fill(w, {QStringLiteral(" Ann "), QStringLiteral(" van Lee "), true, "Pw", "Pw", 12});
        w.btnEdit[0]->click();
    });
    float noticeSize = 0;
    port.onNextModal([&noticeSize](Form& form) {
        auto& box = static_cast<FrmMsgBox&>(form);
        // The font size is read before OK closes the box.
        noticeSize = box.lblMsg->font().pointSizeF();
        box.btnOK->click();
    });
    login.btnLogin[1]->click();
    ASSERT_EQ(port.modalsShown().size(), 2u);
    EXPECT_EQ(port.modalsShown()[1], QStringLiteral("frmMsgBox: ") + caption(43));
    EXPECT_FLOAT_EQ(noticeSize, 10);

    ListView& list = *login.ListView1;
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.text(1), QStringLiteral("Ann van Lee")) << "trimmed, one blank between";
    EXPECT_TRUE(list.bold(1));
    EXPECT_EQ(list.icon(1), 12);
    const auto stored = storedUsers();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].firstName, QStringLiteral("Ann"));
    EXPECT_EQ(stored[0].lastName, QStringLiteral("van Lee"));
    EXPECT_EQ(stored[0].password, QStringLiteral("Pw"));
    EXPECT_EQ(stored[0].icon, 12);
    // The hidden columns hold the stored id, the password and the face number as text.
    EXPECT_EQ(list.subItem(1, FrmLogin::kId), QString::number(stored[0].id));
    EXPECT_EQ(list.subItem(1, FrmLogin::kPassword), QStringLiteral("Pw"));
    EXPECT_EQ(list.subItem(1, FrmLogin::kIcon), QStringLiteral("12"));

    // The second profile sorts before the first, which moves the administrator to position 2. This
    // shows that bold marks the administrator, not the first position.
    createProfile(login, {QStringLiteral("Aaron"), QStringLiteral("Ames"), false, "", "", 3});
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.text(1), QStringLiteral("Aaron Ames")) << "the list is sorted again";
    EXPECT_FALSE(list.bold(1));
    EXPECT_TRUE(list.bold(2));
    EXPECT_EQ(port.modalsShown().size(), 3u) << "no administrator notice the second time";
}

TEST_F(NewUserTest, DuplicateNamesIgnoreCaseInEveryAlphabet) {
    // The stored name has letters outside ASCII and is typed back in capitals with leading blanks.
    // It only counts as a duplicate if the window both trims the names and ignores case in those
    // letters.
    seedUsers({{"Jürgen", "Müller", "", 1}});
    FrmLogin& login = load();
    submit(
        login, 1, {QStringLiteral("JÜRGEN"), QStringLiteral("  MÜLLER"), false, "", ""},
        [](FrmNewUser& w, bool open) {
            EXPECT_TRUE(open);
            w.btnEdit[1]->click();
        },
        true);
    EXPECT_EQ(port.modalsShown().back(), QStringLiteral("frmMsgBox: ") + caption(42));
    EXPECT_EQ(storedUsers().size(), 1u);
    EXPECT_EQ(login.ListView1->count(), 1);
}

TEST_F(NewUserTest, NamesWithQuotesStarsAndAccentsAreKeptExactly) {
    // Because of the seeded administrator, createProfile sees a non-empty list and queues no
    // notice for either new profile.
    seedUsers({{"Admin", "One", "", 1}});
    FrmLogin& login = load();
    const Entry entries[] = {
        {QStringLiteral("O'Brien"), QStringLiteral("\"Jr\""), true, "p'w\"*", "p'w\"*"},
        {QStringLiteral("A*B"), QStringLiteral("Łódź Ćwik"), false, "", ""},
    };
    for (const Entry& e : entries) {
        createProfile(login, e);
    }
    const auto stored = storedUsers();
    ASSERT_EQ(stored.size(), 3u);
    // Stored users come back in the order they were added, so index 0 is the administrator and 1
    // and 2 are the new profiles.
    EXPECT_EQ(stored[1].lastName, QStringLiteral("\"Jr\""));
    EXPECT_EQ(stored[1].password, QStringLiteral("p'w\"*"));
    EXPECT_EQ(stored[2].firstName, QStringLiteral("A*B"));
    EXPECT_EQ(stored[2].lastName, QStringLiteral("Łódź Ćwik"));
    // An entry's text is the first name, one blank, then the last name.
    EXPECT_NE(entryNamed(login, QStringLiteral("O'Brien \"Jr\"")), 0);
    EXPECT_NE(entryNamed(login, QStringLiteral("A*B Łódź Ćwik")), 0);
}

TEST_F(NewUserTest, EditingAcceptsAnotherProfilesNameAndCanRemoveThePassword) {
    seedUsers({{"Ann", "Lee", "", 1}, {"Bob", "Ray", "Secret", 2}});
    FrmLogin& login = load();
    ListView& list = *login.ListView1;
    // The selected profile has a password, and it is typed into the login in a different case,
    // which the case-insensitive password comparison still accepts before the window opens for
    // editing.
    list.clickEntry(entryNamed(login, QStringLiteral("Bob Ray")));
    login.txtPassword->setText(QStringLiteral("secret"));
    expectModal(QStringLiteral("frmNewUser"), [](Form& form) {
        auto& w = static_cast<FrmNewUser&>(form);
        // The tick is set on opening because the profile being edited has a password.
        ASSERT_TRUE(w.chkPassword->isChecked());
        // The new name equals another profile's name apart from case and a trailing blank, and an
        // edit is not rejected for that.
        w.txtFirst->setText(QStringLiteral("ann "));
        w.txtLast->setText(QStringLiteral("LEE"));
        w.imageCombo1->select(33);
        w.chkPassword->setChecked(false);
        w.btnEdit[0]->click();
    });
    login.btnLogin[2]->click();
    EXPECT_FALSE(FrmNewUser::isLoaded());

    const auto stored = storedUsers();
    ASSERT_EQ(stored.size(), 2u);
    // Still two profiles, with the edited one in its old place, so its row was updated rather than
    // a new one added.
    EXPECT_EQ(stored[1].firstName, QStringLiteral("ann"));
    EXPECT_EQ(stored[1].lastName, QStringLiteral("LEE"));
    EXPECT_EQ(stored[1].password, QString());
    EXPECT_EQ(stored[1].icon, 33);

    // The login keeps the edited entry selected, so its index comes from the selection instead of
    // a search.
    const int edited = list.selectedIndex();
    EXPECT_EQ(list.text(edited), QStringLiteral("ann LEE"));
    EXPECT_EQ(list.subItem(edited, FrmLogin::kId), QString::number(stored[1].id));
    EXPECT_EQ(list.subItem(edited, FrmLogin::kPassword), QString());
    EXPECT_EQ(list.smallIcon(edited), 33);
    // Not bold, because the edited profile was not the first one stored.
    EXPECT_FALSE(list.bold(edited));
    // Now that the profile has no password, the login hides its password prompt for this entry.
    EXPECT_TRUE(login.txtPassword->isHidden());
    EXPECT_TRUE(login.lblPassword->isHidden());
}

TEST_F(NewUserTest, ANewProfileLeavesThePromptOfTheSelectedEntry) {
    // The selected entry still needs its password after another profile was added.
    seedUsers({{"Ann", "Lee", "Secret", 1}});
    FrmLogin& login = load();
    // The seeded profile has a password and is selected when the login loads, so the prompt is
    // shown.
    ASSERT_FALSE(login.txtPassword->isHidden());
    createProfile(login, {QStringLiteral("Bob"), QStringLiteral("Ray"), false, "", ""});
    // After the new profile is added, the selection stays on the entry that was selected before.
    EXPECT_EQ(login.ListView1->text(login.ListView1->selectedIndex()), QStringLiteral("Ann Lee"));
    EXPECT_FALSE(login.txtPassword->isHidden());
    EXPECT_FALSE(login.lblPassword->isHidden());
}

TEST_F(NewUserTest, AFailedSaveIsReportedAndKeepsTheWindowOpen) {
    struct Case {
        const char* name;
        int button;
        // breakIt damages the user database at the given path after the window has opened.
        std::function<void(const QString&)> breakIt;
    };
    const Case cases[] = {
        {"new, database missing", 1, [](const QString& p) { QFile::remove(p); }},
        {"new, not a database", 1,
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // 2048 bytes of filler replace the contents, so the file still exists but is not a
             // database.
             f.write(QByteArray(2048, 'x'));
         }},
        {"edit, database missing", 2, [](const QString& p) { QFile::remove(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed and seeded again each round, because the previous round damaged it.
        QFile::remove(usersPath());
        seedUsers({{"Ann", "Lee", "", 1}});
        FrmLogin& login = load();
        // Queues the OK answer for the error message that the failed save shows.
        port.answerNext(MsgAnswer::OK);
        const size_t messages = port.messages().size();
        const QString path = usersPath();
        expectModal(QStringLiteral("frmNewUser"), [&](Form& form) {
            auto& w = static_cast<FrmNewUser&>(form);
            fill(w, {QStringLiteral("Cleo"), QStringLiteral("Park"), true, "pw", "pw", 9});
            c.breakIt(path);  // between opening the window and OK
            QPointer<FrmNewUser> guard(&w);
            w.btnEdit[0]->click();
            // The typed name, the password and the chosen face all survive the failed save.
            ASSERT_TRUE(guard && FrmNewUser::isLoaded()) << "the window stays open";
            EXPECT_EQ(w.txtFirst->text(), QStringLiteral("Cleo"));
            EXPECT_EQ(w.txtPassword->text(), QStringLiteral("pw"));
            EXPECT_EQ(w.imageCombo1->selectedIndex(), 9);
            w.btnEdit[1]->click();
        });
        login.btnLogin[c.button]->click();
        ASSERT_EQ(port.messages().size(), messages + 1);
        const MessageRequest& msg = port.messages().back().request;
        EXPECT_EQ(msg.title, QStringLiteral("ERROR"));
        EXPECT_EQ(msg.icon, MsgIcon::Critical);
        // Only the start of the text is checked: caption 151, a blank line, then the name of the
        // click handler.
        EXPECT_TRUE(msg.text.startsWith(caption(151) + QStringLiteral("\r\n\r\nbtnEdit_Click: ")))
            << msg.text.toStdString();
        EXPECT_EQ(login.ListView1->count(), 1) << "the list is not changed";
        EXPECT_EQ(login.ListView1->text(1), QStringLiteral("Ann Lee"));
        // The login is unloaded and every window is closed, so the next round's load starts a
        // fresh login over the freshly seeded file.
        login.LoginSucceeded = true;
        login.Unload();
        test::closeAllWindows();
    }
}

}  // namespace
}  // namespace lrv
