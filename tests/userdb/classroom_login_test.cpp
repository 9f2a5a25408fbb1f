// The login window and the score viewer in classroom mode: profiles and passwords from the
// server, the message of a server that cannot be reached (try again, or this machine's own
// profiles), a name another machine took a moment ago, and the administrator's class view.

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "classroom_fixture.h"
#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "profiles/frm_login.h"
#include "profiles/frm_new_user.h"
#include "tracking/frm_admin.h"
#include "tracking/score_viewer.h"
#include "userdb/background_forwarder.h"
#include "userdb/classroom.h"
#include "userdb/user_database.h"

namespace lrv {
namespace {

// Three server profiles are made, with Ada named administrator by the owner: Ben has a password
// and Cy has none.
class ClassroomLoginTest : public test::ClassroomTest {
protected:
    void SetUp() override {
        ClassroomTest::SetUp();
        auto c = client();
        ada = c->addProfile("Ada", "Admin", "KEY", 3);
        ben = c->addProfile("Ben", "Brown", "BENPW", 4);
        cy = c->addProfile("Cy", "Open", "", 5);
        makeAdministrator(QStringLiteral("Ada Admin"));
    }
    long long ada = 0;
    long long ben = 0;
    long long cy = 0;
    // Entries are numbered from 1 to count(), and 0 means no entry has that text, which the tests
    // use as "not listed".
    static int entryNamed(const FrmLogin& login, const QString& name) {
        for (int i = 1; i <= login.ListView1->count(); ++i) {
            if (login.ListView1->text(i) == name) {
                return i;
            }
        }
        return 0;
    }
    static QStringList names(const FrmLogin& login) {
        QStringList list;
        for (int i = 1; i <= login.ListView1->count(); ++i) {
            list << login.ListView1->text(i);
        }
        return list;
    }
    // Button 0 is login; elsewhere button 1 opens the new-profile window.
    void logInAs(FrmLogin& login, const QString& name, const QString& typed) {
        login.ListView1->clickEntry(entryNamed(login, name));
        login.txtPassword->setText(typed);
        login.btnLogin_Click(0);
    }
};

// The seeded local profile "Local Only" must not show up, because in classroom mode the list comes
// only from the server.
TEST_F(ClassroomLoginTest, ProfilesComeFromTheServerAndPasswordsAreCheckedThere) {
    seedUsers({{"Local", "Only", "", 1}});
    FrmLogin& login = FrmLogin::get();
    login.Show();
    EXPECT_EQ(names(login), (QStringList{QStringLiteral("Ada Admin"), QStringLiteral("Ben Brown"),
                                         QStringLiteral("Cy Open")}));
    // Bold marks the administrator.
    EXPECT_TRUE(login.ListView1->bold(entryNamed(login, QStringLiteral("Ada Admin"))));
    // No password reached this machine: every profile asks for one.
    login.ListView1->clickEntry(entryNamed(login, QStringLiteral("Cy Open")));
    EXPECT_FALSE(login.txtPassword->isHidden());

    // The wrong password below is expected to raise exactly one notice.
    expectNotice();
    // "benp" is refused, so the window stays open and nobody is logged in.
    logInAs(login, QStringLiteral("Ben Brown"), QStringLiteral("benp"));
    EXPECT_TRUE(FrmLogin::isLoaded());
    EXPECT_TRUE(CurrentUser.isEmpty());
    // A mixed-case password is accepted because passwords are compared folded; the session still
    // keeps the text exactly as typed.
    logInAs(login, QStringLiteral("Ben Brown"), QStringLiteral("bEnPw"));
    EXPECT_EQ(CurrentUser, QStringLiteral("Ben Brown"));
    EXPECT_EQ(userdb::sessionPassword(), QStringLiteral("bEnPw"));
    // An empty queue shows that every message raised in this test was expected.
    EXPECT_TRUE(port.messages().empty());
}

// After five wrong passwords the server makes the profile wait: the login says so in its own
// words, not that the server could not be reached.
TEST_F(ClassroomLoginTest, TooManyWrongPasswordsSayHowLongToWait) {
    FrmLogin& login = FrmLogin::get();
    login.Show();
    // Each of the five wrong guesses raises one notice; the sixth attempt, with the right
    // password, meets the server's wait.
    for (int i = 0; i < 5; ++i) {
        expectNotice();
        logInAs(login, QStringLiteral("Ben Brown"), QStringLiteral("guess%1").arg(i));
    }
    EXPECT_TRUE(port.messages().empty());
    port.answerNext(MsgAnswer::OK);
    logInAs(login, QStringLiteral("Ben Brown"), QStringLiteral("benpw"));
    EXPECT_TRUE(CurrentUser.isEmpty());
    ASSERT_EQ(port.messages().size(), 1u);
    const QString shown = port.messages()[0].request.text;
    // The message is caption 39 followed by the server's own text, and it must not contain the
    // unreachable caption 189.
    EXPECT_TRUE(shown.startsWith(caption(39))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Too many wrong passwords for this profile: try "
                                              "again in 30 seconds.")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(caption(189))) << shown.toStdString();
}

TEST_F(ClassroomLoginTest, AnUnreachableServerSaysWhichAndWhyAndOffersThisMachinesProfiles) {
    seedUsers({{"Local", "Only", "", 1}});
    // Nothing listens on this port, so the connection attempt ends in "Connection refused".
    const int nowhere = test::PgServer::unusedPort();
    useServer(
        QStringLiteral("host=127.0.0.1 port=%1 user=machine dbname=%2").arg(nowhere).arg(database));
    port.answerNext(MsgAnswer::Yes);  // try again: still nothing
    port.answerNext(MsgAnswer::No);   // then this machine's own
    FrmLogin& login = FrmLogin::get();
    login.Show();
    // There are two messages: the first attempt and the retry that answering Yes asked for.
    ASSERT_EQ(port.messages().size(), 2u);
    const MessageRequest& shown = port.messages()[0].request;
    // Caption 189 first, then the host and port tried, caption 191, the system's error text, and
    // caption 190 last, with Yes and No buttons.
    EXPECT_TRUE(shown.text.startsWith(caption(189))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("127.0.0.1:%1").arg(nowhere)));
    EXPECT_TRUE(shown.text.contains(caption(191)));
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Connection refused")))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.endsWith(caption(190)));
    EXPECT_EQ(shown.buttons, MsgButtons::YesNo);
    // After No, only the machine's own profiles are listed.
    EXPECT_EQ(names(login), QStringList{QStringLiteral("Local Only")});
    EXPECT_FALSE(port.ended());
    // The session now studies on this machine: the local profile logs in without a password.
    login.btnLogin_Click(0);
    EXPECT_EQ(CurrentUser, QStringLiteral("Local Only"));
}

// The profile window has its own copy of the names, so a name that collides with one added after
// the login window opened must be caught by the server.
TEST_F(ClassroomLoginTest, ANameAnotherMachineTookAMomentAgoGetsCaption42) {
    FrmLogin& login = FrmLogin::get();
    login.Show();
    client()->addProfile("Dee", "Dot", "", 1);  // another machine, just now
    expectModal(QStringLiteral("frmNewUser"), [this](Form& form) {
        auto& profile = static_cast<FrmNewUser&>(form);
        // "dee DOT" differs from "Dee Dot" only in letter case and is still taken.
        profile.txtFirst->setText(QStringLiteral("dee"));
        profile.txtLast->setText(QStringLiteral("DOT"));
        expectNotice();
        profile.btnEdit[0]->click();
        // After the refusal the profile window stays open for a correction.
        EXPECT_TRUE(FrmNewUser::isLoaded());
        profile.txtLast->setText(QStringLiteral("Dash"));
        profile.btnEdit[0]->click();
    });
    login.btnLogin_Click(1);
    // The first modal is the profile window and the second is the message box with caption 42.
    ASSERT_EQ(port.modalsShown().size(), 2u);
    EXPECT_EQ(port.modalsShown()[1], QStringLiteral("frmMsgBox: ") + caption(42));
    // The server keeps the names in the case they were typed, and "Dee Dot" appears only once.
    EXPECT_EQ(server().sql(QStringLiteral("SELECT string_agg(first_name || ' ' || last_name, ',' "
                                          "ORDER BY id) FROM lorvanta.profiles"),
                           database),
              "Ada Admin,Ben Brown,Cy Open,Dee Dot,dee Dash");
    EXPECT_NE(entryNamed(login, QStringLiteral("dee Dash")), 0);
}

// Ben gives a text score while Cy's rows fill the following field instead. Cy's Flashcards row
// should not appear under Quiz.
TEST_F(ClassroomLoginTest, TheAdministratorsViewerShowsTheWholeClass) {
    auto c = client();
    const std::string benToken = logIn(ben, "BENPW");
    const std::string cyToken = logIn(cy, "");
    c->addScore({"a", benToken, "Quiz", "Greetings", "8/10", {}, "2026-12-13", "09:00:00"});
    c->addScore({"b", cyToken, "Quiz", "Greetings", {}, "6", "2026-12-13", "09:05:00"});
    c->addScore({"c", cyToken, "Flashcards", "Food", {}, "9", "2026-12-13", "09:10:00"});
    FrmLogin& login = FrmLogin::get();
    login.Show();
    logInAs(login, QStringLiteral("Ada Admin"), QStringLiteral("key"));
    ASSERT_EQ(CurrentUser, QStringLiteral("Ada Admin"));

    FrmAdmin& w = FrmAdmin::get();
    w.Show();
    // View 1 groups by activity, so top-level node 1 is Quiz.
    w.cboView->setCurrentIndex(1);
    emit w.cboView->activated(1);
    TreeView& tree = *w.TreeView1;
    ASSERT_GE(tree.count(), 2);
    EXPECT_EQ(tree.text(1), QStringLiteral("Quiz"));
    int greetings = 0;
    // This finds Greetings among the children of node 1.
    for (int n = 1; n <= tree.count(); ++n) {
        if (tree.parentOf(n) == 1 && tree.text(n) == QStringLiteral("Greetings")) {
            greetings = n;
        }
    }
    ASSERT_NE(greetings, 0);
    w.viewer().TreeView1_NodeClick(greetings);
    // The list holds exactly Ben's and Cy's Greetings rows, in that order.
    ASSERT_EQ(w.ListView1->count(), 2);
    EXPECT_EQ(w.ListView1->text(1), QStringLiteral("Ben Brown"));
    EXPECT_EQ(w.ListView1->subItem(1, 1), QStringLiteral("8/10"));
    EXPECT_EQ(w.ListView1->text(2), QStringLiteral("Cy Open"));
    EXPECT_TRUE(port.messages().empty());
}

// The picture of the score viewer in classroom mode, in the shipped English texts, for the
// README (taken when LRV_SCREENSHOT_DIR is set).
TEST_F(ClassroomLoginTest, ScreenshotOfAClassInTheScoreViewer) {
    // The captions are replaced with the shipped English texts from a tab-separated table. Rows
    // whose first cell is not a number, or that lie beyond Captions' upper bound, are skipped.
    QFile table(QStringLiteral(LRV_CAPTIONS_TSV));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!table.atEnd()) {
        const QStringList cells = QString::fromUtf8(table.readLine()).split(QLatin1Char('\t'));
        bool number = false;
        const int n = cells[0].toInt(&number);
        if (number && n < Captions.upperBound() && cells.size() > 1) {
            Captions.set(n, cells[1]);
        }
    }
    auto c = client();
    const char* students[] = {"Dana Fox", "Eli Grant", "Femi Hart", "Gus Ives"};
    // The students get 11, 16, 21 and 26 as their last argument.
    int face = 6;
    for (const char* name : students) {
        face += 5;
        const QString full = QString::fromLatin1(name);
        const long long id = c->addProfile(full.section(QLatin1Char(' '), 0, 0).toStdString(),
                                           full.section(QLatin1Char(' '), 1).toStdString(), "",
                                           face);
        // Tokens are keyed by folded name, as forwarding expects.
        tokens[userdb::folded(full)] = logIn(id, "");
    }
    tokens["BEN BROWN"] = logIn(ben, "BENPW");
    tokens["CY OPEN"] = logIn(cy, "");
    const char* names[] = {"Ben Brown", "Cy Open",   "Dana Fox",
                           "Eli Grant", "Femi Hart", "Gus Ives"};
    int row = 0;
    // Six students, two activities and three subjects make 36 rows. The score is 3 + (row*7 % 8)
    // out of 10, so row 1 gives "10/10" and row 2 gives "9/10". The day digit cycles with row % 3,
    // and the time is 08 or 09 with minutes 10 to 15.
    for (const char* name : names) {
        for (const char* activity : {"Listening quiz", "Flash cards"}) {
            for (const char* subject : {"Greetings", "Food", "Numbers"}) {
                ++row;
                c->addScore(
                    {"s" + std::to_string(row),
                     tokens[userdb::folded(QString::fromLatin1(name))],
                     activity,
                     subject,
                     std::to_string(3 + row * 7 % 8) + "/10",
                     {},
                     "2026-12-1" + std::to_string(row % 3),
                     "0" + std::to_string(8 + row % 2) + ":1" + std::to_string(row % 6) + ":00"});
            }
        }
    }
    FrmLogin& login = FrmLogin::get();
    login.Show();
    logInAs(login, QStringLiteral("Ada Admin"), QStringLiteral("KEY"));
    FrmAdmin& w = FrmAdmin::get();
    w.Show();
    // View 0 groups by student, so students are the top-level nodes.
    w.cboView->setCurrentIndex(0);
    emit w.cboView->activated(0);
    TreeView& tree = *w.TreeView1;
    int quiz = 0;
    // Dana Fox is expanded in the same pass that looks for her Listening quiz child.
    for (int n = 1; n <= tree.count(); ++n) {
        if (tree.parentOf(n) == 0 && tree.text(n) == QStringLiteral("Dana Fox")) {
            tree.setExpanded(n, true);
        }
        if (tree.parentOf(n) != 0 && tree.text(tree.parentOf(n)) == QStringLiteral("Dana Fox") &&
            tree.text(n) == QStringLiteral("Listening quiz")) {
            quiz = n;
        }
    }
    ASSERT_NE(quiz, 0);
    w.viewer().TreeView1_NodeClick(quiz);
    // The three subjects each give one row for Dana's Listening quiz.
    EXPECT_EQ(w.ListView1->count(), 3);
    test::saveScreenshot(w, QStringLiteral("classroom-scores.png"));
}

// Ben is not the administrator, so the viewer draws no tree and shows a modal that mentions the
// administrator.
TEST_F(ClassroomLoginTest, TheViewerOfAStudentWithoutTheAdministratorsPasswordShowsNothing) {
    client()->addScore({"a", logIn(ben, "BENPW"), "Quiz", "Greetings", "8/10", {}, {}, {}});
    FrmLogin& login = FrmLogin::get();
    login.Show();
    logInAs(login, QStringLiteral("Ben Brown"), QStringLiteral("benpw"));
    FrmAdmin& w = FrmAdmin::get();
    w.Show();
    expectNotice();
    w.cboView->setCurrentIndex(0);
    emit w.cboView->activated(0);
    EXPECT_EQ(w.TreeView1->count(), 0);
    ASSERT_FALSE(port.modalsShown().empty());
    EXPECT_TRUE(port.modalsShown().back().contains(QStringLiteral("administrator")))
        << port.modalsShown().back().toStdString();
}

// Before the owner names an administrator nobody is one: not the first profile listed, whoever
// made it. Once the owner names one, only that profile is drawn bold and gets the buttons.
class ClassroomWithoutAdministratorTest : public ClassroomLoginTest {
protected:
    // This calls ClassroomTest::SetUp directly, skipping ClassroomLoginTest::SetUp, so nobody is
    // named administrator, even though Ada's profile is the oldest.
    void SetUp() override {
        test::ClassroomTest::SetUp();
        auto c = client();
        ada = c->addProfile("Ada", "Early", "KEY", 3);
        ben = c->addProfile("Ben", "Brown", "BENPW", 4);
        cy = c->addProfile("Cy", "Open", "", 5);
    }
};

TEST_F(ClassroomWithoutAdministratorTest, OnlyTheProfileTheOwnerNamedIsTheAdministrator) {
    FrmMain& main = FrmMain::get();
    struct Case {
        QString named;  // "" while the owner has named no one
        QString logsIn;
        QString password;
    };
    // The cases are, in order: nobody named and Ada logs in; Ben named and Ada logs in; Ben named
    // and Ben logs in. Only the last should enable the administrator's controls.
    for (const Case& c :
         {Case{QString(), QStringLiteral("Ada Early"), QStringLiteral("key")},
          Case{QStringLiteral("Ben Brown"), QStringLiteral("Ada Early"), QStringLiteral("key")},
          Case{QStringLiteral("Ben Brown"), QStringLiteral("Ben Brown"),
               QStringLiteral("benpw")}}) {
        SCOPED_TRACE(c.named.toStdString() + " / " + c.logsIn.toStdString());
        if (!c.named.isEmpty()) {
            makeAdministrator(c.named);
        }
        // The controls are enabled before each login, so the checks below show that the login
        // itself disables them for non-administrators.
        main.btnAdmin->setEnabled(true);
        main.mnuOption->setEnabled(true);
        FrmLogin& login = FrmLogin::get();
        login.Show();
        ASSERT_EQ(login.ListView1->count(), 3);
        for (int i = 1; i <= 3; ++i) {
            // With no name given, no entry should be bold.
            EXPECT_EQ(login.ListView1->bold(i), login.ListView1->text(i) == c.named)
                << login.ListView1->text(i).toStdString();
        }
        logInAs(login, c.logsIn, c.password);
        ASSERT_EQ(CurrentUser, c.logsIn);
        EXPECT_EQ(main.btnAdmin->isEnabled(), c.logsIn == c.named);
        EXPECT_EQ(main.mnuOption->isEnabled(), c.logsIn == c.named);
        // The login window is closed and CurrentUser cleared so that each case starts logged out.
        if (FrmLogin::isLoaded()) {
            login.Unload();
        }
        CurrentUser.clear();
    }
    EXPECT_TRUE(port.messages().empty());
}

// Rows the server refused stay on this machine, and its administrator sees them: a line above
// the list counts them, and its button lists each with whose it is, what, when and why. A node
// clicked afterwards lists scores under the scores' own headings again.
TEST_F(ClassroomLoginTest, TheViewerShowsTheRowsTheServerRefusedWithTheirReasons) {
    seedUsers({{"Ada", "Admin", "key", 3}});
    addLocalScore(QStringLiteral("Ben Brown"), QStringLiteral("Quiz"), QStringLiteral("Greetings"),
                  QStringLiteral("8/10"));
    // A 3000-character subject is beyond the server's bound, so this row is refused.
    addLocalScore(QStringLiteral("Ben Brown"), QStringLiteral("Quiz"), QString(3000, u'x'),
                  QStringLiteral("5/10"));
    {
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        // The table is made first so that the raw insert has somewhere to go; its bRight value is
        // not a number and gets refused.
        data::ensureAnswersTable(cn);
        cn.execute(
            "INSERT INTO tblAnswers (tName, tSubjectFile, nPhrase, bRight, nDate, nTime) VALUES "
            "('Ben Brown', 'food.sub', 2, 'not a number', '2026-12-13', '10:00:07')");
        cn.close();
    }
    tokens["BEN BROWN"] = logIn(ben, "BENPW");
    const userdb::ForwardResult r = userdb::forwardScores(usersPath(), *client(), tokens);
    ASSERT_FALSE(r.failed) << r.error.toStdString();
    // Of the three local rows, only the Greetings score reaches the server.
    ASSERT_EQ(r.sent, 1);
    ASSERT_EQ(r.refused, 2);

    FrmLogin& login = FrmLogin::get();
    login.Show();
    logInAs(login, QStringLiteral("Ada Admin"), QStringLiteral("key"));
    ASSERT_EQ(CurrentUser, QStringLiteral("Ada Admin"));
    FrmAdmin& w = FrmAdmin::get();
    w.Show();
    EXPECT_FALSE(w.lblRefused->isHidden());
    EXPECT_FALSE(w.btnRefused->isHidden());
    // The line shows caption 195 followed by the number of refused rows.
    EXPECT_EQ(w.lblRefused->text(), caption(195) + QStringLiteral(" 2"));
    EXPECT_EQ(w.btnRefused->text(), caption(196));

    w.btnRefused->click();
    ListView& list = *w.ListView1;
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.columnTitle(0), caption(50));
    EXPECT_EQ(list.columnTitle(1), caption(197));
    EXPECT_EQ(list.columnTitle(3), caption(198));
    EXPECT_EQ(list.text(1), QStringLiteral("Ben Brown"));
    // Column 1 shows "activity / subject", cut to under 200 characters even though the subject has
    // 3000.
    EXPECT_TRUE(list.subItem(1, 1).startsWith(QStringLiteral("Quiz / xxx")))
        << list.subItem(1, 1).toStdString();
    EXPECT_LT(list.subItem(1, 1).size(), 200);
    // The row's date and time are joined by a space.
    EXPECT_EQ(list.subItem(1, 2), QStringLiteral("2026-12-13 10:11:12"));
    EXPECT_TRUE(list.subItem(1, 3).contains(QStringLiteral("has 3000 characters")))
        << list.subItem(1, 3).toStdString();
    EXPECT_EQ(list.text(2), QStringLiteral("Ben Brown"));
    // Answer rows show the subject file, caption 199 and the phrase number.
    EXPECT_EQ(list.subItem(2, 1),
              QStringLiteral("food.sub, ") + caption(199) + QStringLiteral(" 2"));
    EXPECT_EQ(list.subItem(2, 2), QStringLiteral("2026-12-13 10:00:07"));
    EXPECT_TRUE(list.subItem(2, 3).contains(QStringLiteral("bRight")))
        << list.subItem(2, 3).toStdString();

    // By activity: Quiz, then its subject Greetings lists the score sent, under the headings of
    // scores.
    w.cboView->setCurrentIndex(1);
    emit w.cboView->activated(1);
    int greetings = 0;
    for (int n = 1; n <= w.TreeView1->count(); ++n) {
        if (w.TreeView1->parentOf(n) != 0 && w.TreeView1->text(n) == QStringLiteral("Greetings")) {
            greetings = n;
        }
    }
    ASSERT_NE(greetings, 0);
    // The refused list is opened again, so the node click below must put back the scores' own
    // headings.
    w.btnRefused->click();
    w.viewer().TreeView1_NodeClick(greetings);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.subItem(1, 1), QStringLiteral("8/10"));
    EXPECT_EQ(list.columnTitle(3), caption(49));
    EXPECT_EQ(list.columnTitle(1), caption(47));
    EXPECT_TRUE(port.messages().empty());
}

// No line and no button when nothing was refused, nor outside classroom mode (where no row is
// ever set aside, even in a file that came from a classroom machine).
TEST_F(ClassroomLoginTest, NoRefusedRowsOrNoClassroomShowsNoLine) {
    seedUsers({{"Ada", "Admin", "key", 3}});
    // The first pass is classroom mode with nothing refused. The second first sets aside a row,
    // then leaves classroom mode.
    for (const bool classroom : {true, false}) {
        SCOPED_TRACE(classroom);
        if (!classroom) {
            addLocalScore(QStringLiteral("Ben Brown"), QStringLiteral("Quiz"), QString(3000, u'x'),
                          QStringLiteral("5/10"));
            tokens["BEN BROWN"] = logIn(ben, "BENPW");
            // One refused row confirms that the file now holds a row set aside.
            ASSERT_EQ(userdb::forwardScores(usersPath(), *client(), tokens).refused, 1);
            // This writes a setting with no server, which switches off classroom mode;
            // resetCurrent drops the cached database so the change takes effect.
            useServer(QString());
            userdb::resetCurrent();
        }
        FrmAdmin& w = FrmAdmin::get();
        w.Show();
        EXPECT_TRUE(w.lblRefused->isHidden());
        EXPECT_TRUE(w.btnRefused->isHidden());
        // The window is unloaded so that the next pass shows it afresh.
        w.Unload();
    }
}

}  // namespace
}  // namespace lrv

namespace lrv {
namespace {

// Two homes of one machine (two students' accounts) and one server: a profile made in the
// first logs in from the second, the scores of both arrive, the administrator sees both, and
// a score made while the server is down arrives once it is back.
TEST_F(ClassroomLoginTest, TwoHomesShareOneServer) {
    const QString homeB = makeFolder(QStringLiteral("appdata-b"));

    // Home A: a new profile, made on the server through the profile window, then logged in.
    FrmLogin* login = &FrmLogin::get();
    login->Show();
    expectModal(QStringLiteral("frmNewUser"), [](Form& form) {
        auto& profile = static_cast<FrmNewUser&>(form);
        profile.txtFirst->setText(QStringLiteral("Fay"));
        profile.txtLast->setText(QStringLiteral("Lin"));
        profile.chkPassword->setChecked(true);
        profile.txtPassword->setText(QStringLiteral("Pw1"));
        profile.txtPassword2->setText(QStringLiteral("Pw1"));
        profile.btnEdit[0]->click();
    });
    // Button 1 opens the new-profile window, and the profile is created on the server.
    login->btnLogin_Click(1);
    // "pw1" is accepted for "Pw1" because passwords are compared folded.
    logInAs(*login, QStringLiteral("Fay Lin"), QStringLiteral("pw1"));
    ASSERT_EQ(CurrentUser, QStringLiteral("Fay Lin"));
    addLocalScore(QStringLiteral("Fay Lin"), QStringLiteral("Quiz"), QStringLiteral("Home A"),
                  QStringLiteral("1/3"));
    // The background forwarder sends the score after login; qWaitFor runs the event loop while
    // polling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverScores() == 1; }, 15000));

    // Home B: the same profile logs in; its score arrives too.
    userdb::stopForwarding();
    AppDataDir = homeB;
    CurrentUser.clear();
    login = &FrmLogin::get();
    login->Show();
    // The profile made in home A is listed because the list comes from the server.
    ASSERT_NE(entryNamed(*login, QStringLiteral("Fay Lin")), 0);
    logInAs(*login, QStringLiteral("Fay Lin"), QStringLiteral("PW1"));
    ASSERT_EQ(CurrentUser, QStringLiteral("Fay Lin"));
    addLocalScore(QStringLiteral("Fay Lin"), QStringLiteral("Quiz"), QStringLiteral("Home B"),
                  QStringLiteral("2/3"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverScores() == 2; }, 15000));

    // The administrator's viewer in home B lists both.
    login = &FrmLogin::get();
    login->Show();
    logInAs(*login, QStringLiteral("Ada Admin"), QStringLiteral("key"));
    FrmAdmin& w = FrmAdmin::get();
    w.Show();
    // View 2 groups by subject, so "Home A" is the first top-level node.
    w.cboView->setCurrentIndex(2);
    emit w.cboView->activated(2);
    EXPECT_EQ(w.TreeView1->text(1), QStringLiteral("Home A"));
    EXPECT_EQ(w.TreeView1->count(), 2 + 2 * 4);  // two subjects, each with the four students
    w.Unload();

    // Server down: a third score waits in home B, and arrives once the server is back.
    server().stopImmediately();
    addLocalScore(QStringLiteral("Fay Lin"), QStringLiteral("Cards"), QStringLiteral("Home B"),
                  QStringLiteral("3/3"));
    // The three-second wait gives the forwarder time to try, and fail, while the server is
    // stopped.
    QTest::qWait(3000);
    server().start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverScores() == 3; }, 20000));
    // Exactly one Cards row shows that the waiting score arrived once and was not sent twice.
    EXPECT_EQ(serverScores(QStringLiteral("t_activity = 'Cards'")), 1);
}

}  // namespace
}  // namespace lrv
