// The activity buttons: the grid for every number of programs, the pictures read from the
// configuration database, a broken configuration database, the scroll bar, pointer and press
// feedback.

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

#include "activities/activities_fixture.h"
#include "activities/activity_layout.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "platform/toolkit/twips.h"

namespace lrv::test {
namespace {

class Catalogue : public ActivitiesFixture {
protected:
    // Zero-padded names (Game00, Game01, ...) sort in index order, so button k is program k;
    // build() runs once, after all are written.
    void addPrograms(int count) {
        for (int i = 0; i < count; ++i) {
            addActivity(QStringLiteral("Game%1.exe").arg(i, 2, 10, QLatin1Char('0')));
        }
        build();
    }
    // A fresh window over empty folders, for the next case of a table.
    void restart() {
        // Each table case starts from a new window over empty folders, recreated by SetUp.
        TearDown();
        for (const QString& folder : {m_activities, m_installed, m_virtual}) {
            QDir(folder).removeRecursively();
        }
        SetUp();
    }
    // Reads pixel (2, 2) of the button's picture; the single-colour pictures make it the button's
    // colour.
    QRgb buttonColor(int k) { return main().btnAct[size_t(k)]->pixmap().toImage().pixel(2, 2); }
};

TEST_F(Catalogue, EveryNumberOfProgramsGetsAGridWhereEachStaysReachable) {
    struct Case {
        int programs;
        int areaHeight;
        int moreActsTop;
        bool scrollBar;
    };
    // Height of picActs = 630 + top of the last button + 500; lblMoreActs 800 under that top.
    const Case cases[] = {
        {0, 0, 0, false},       {1, 1175, 845, false},   {2, 1175, 845, false},
        {3, 1815, 1485, false}, {16, 5655, 5325, false}, {17, 6295, 5965, true},
        {18, 6295, 5965, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programs);
        // Worked case, 3 programs: the last button is i = 2 at 45 + 640 = 685, so the area is 630
        // + 685 + 500 = 1815 and the label sits at 685 + 800 = 1485. At 17 programs the last top
        // is 5165, giving an area of 6295, a scroll maximum of 1295, and a last bottom of 5165 +
        // 630 - 1295 = 4500.
        const ActivityLayout layout = activityLayout(c.programs);
        ASSERT_EQ(layout.buttons.size(), size_t(c.programs));
        for (int i = 0; i < c.programs; ++i) {
            // Two columns at x 0 and 2550, rows 640 apart from y 45, all in twips.
            EXPECT_EQ(layout.buttons[size_t(i)], QPoint(i % 2 * 2550, 45 + 640 * (i / 2))) << i;
        }
        EXPECT_EQ(layout.areaHeight, c.areaHeight);
        EXPECT_EQ(layout.moreActsTop, c.moreActsTop);
        EXPECT_EQ(layout.scrollBar, c.scrollBar);
        if (c.scrollBar) {
            EXPECT_EQ(layout.scrollMax, c.areaHeight - 5000);
            // Scrolled to the end, the last button is inside the holder.
            EXPECT_LE(layout.buttons.back().y() + 630 - layout.scrollMax, 5175);
        }
    }
}

TEST_F(Catalogue, GetActivitiesLaysOutTheButtonsWithTheirPictures) {
    // Covers no programs, one, a half-filled row, and enough to need the scroll bar.
    for (int programs : {0, 1, 3, 18}) {
        SCOPED_TRACE(programs);
        restart();
        addPrograms(programs);
        // Messages are let through rather than failing at once; the check after loading then
        // asserts none came.
        port.allowUnexpectedMessages();
        panel().Get_Activities();
        EXPECT_TRUE(port.messages().empty());
        EXPECT_EQ(main().ImgOFF.count(), programs);
        EXPECT_EQ(main().ImgON.count(), programs);
        int shown = 0;
        // btnAct can hold more labels than programs, so only those visible inside picActs are
        // counted.
        for (QLabel* button : main().btnAct) {
            shown += button->isVisibleTo(main().picActs) ? 1 : 0;
        }
        EXPECT_EQ(shown, programs);
        EXPECT_EQ(main().VScroll->isVisibleTo(main().PicActsHolder), programs >= 17);
        if (programs == 3) {
            // px converts twips to pixels; button 2 starts the second row at 685 and is 2415 by
            // 630.
            EXPECT_EQ(main().btnAct[2]->geometry(), QRect(0, px(685), px(2415), px(630)));
            EXPECT_EQ(main().btnAct[1]->pos(), QPoint(px(2550), px(45)));
            EXPECT_EQ(main().lblMoreActs->y(), px(1485));
            EXPECT_EQ(main().picActs->height(), px(1815));
        }
        if (programs == 18) {
            EXPECT_EQ(main().VScroll->maximum(), 6295 - 5000);
            EXPECT_EQ(main().btnAct[17]->objectName(), QStringLiteral("btnAct_17"));
            // Scrolling by 800 moves the grid up by the same amount, in pixels.
            main().VScroll->setValue(800);
            EXPECT_EQ(main().picActs->y(), -px(800));
            // While the thumb is dragged the grid stays; it follows when the thumb is let go.
            main().VScroll->setSliderDown(true);
            main().VScroll->setSliderPosition(400);
            EXPECT_EQ(main().picActs->y(), -px(800));
            main().VScroll->setSliderDown(false);
            EXPECT_EQ(main().picActs->y(), -px(400));
        }
        for (int i = 0; i < programs; ++i) {
            // Every button shows its resting picture, blue, from the default edition's column.
            EXPECT_EQ(buttonColor(i), QColor(Qt::blue).rgb()) << i;
        }
        // The temporary picture file is gone once loading ends.
        EXPECT_FALSE(QFileInfo::exists(path("tmp/0X2341KLZX.dat")));
    }
}

// Each picture goes through the temporary picture file: written whole, read, deleted. A leftover
// of that name (here a link to a file of the user's) is deleted first, never written through.
// The same when start-up reads the pictures ahead, while the splash pauses.
TEST_F(Catalogue, PicturesPassThroughAFreshTemporaryFile) {
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read when built");
        restart();
        addPrograms(2);
        const QString temp = path("tmp/0X2341KLZX.dat");
        const QString users = path("precious.txt");
        {
            QFile f(users);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        // A leftover at the temporary name is simulated as a symbolic link to the user's file.
        ASSERT_TRUE(QFile::link(users, temp));
        // Non-blocking, so the read loop below ends once no events are queued instead of waiting.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // Watches the folder for files closed after writing and for deletions.
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(path("tmp")).constData(),
                                      IN_CLOSE_WRITE | IN_DELETE),
                  0);
        if (ahead) {
            panel().readPicturesAhead();
        }
        panel().Get_Activities();
        EXPECT_TRUE(port.messages().empty());
        // What happened to the file of that name, in order.
        QStringList seen;
        // Aligned because events are read by casting in place inside this buffer.
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Events without a name concern the watched folder itself and are skipped.
                if (event->len > 0 &&
                    QLatin1String(event->name) == QLatin1String("0X2341KLZX.dat")) {
                    seen << ((event->mask & IN_DELETE) != 0 ? QStringLiteral("deleted")
                                                            : QStringLiteral("written"));
                }
                // Each record is a fixed header followed by a name of len bytes.
                at += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watch);
        // The leftover goes first; then written and deleted once for each of the four pictures.
        QStringList expected{QStringLiteral("deleted")};
        // Two programs with a resting and a lit picture each make four pictures.
        for (int i = 0; i < 4; ++i) {
            expected << QStringLiteral("written") << QStringLiteral("deleted");
        }
        EXPECT_EQ(seen, expected);
        // The user's file keeps its text, so the link was removed rather than written through.
        QFile kept(users);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "keep me");
        EXPECT_FALSE(QFileInfo::exists(temp));
        EXPECT_EQ(buttonColor(1), QColor(Qt::blue).rgb());
    }
}

// The pictures are read from the configuration database as they are: a temporary folder that
// cannot be written (full, read-only, gone) does not make them look damaged.
TEST_F(Catalogue, PicturesLoadWithoutAWritableTemporaryFolder) {
    addPrograms(2);
    port.allowUnexpectedMessages();
    // TMPDIR, which Qt's temporary path follows on Unix, points at a folder that does not exist
    // while loading; it is restored afterwards.
    qputenv("TMPDIR", path(QStringLiteral("no such folder")).toUtf8());
    panel().Get_Activities();
    qputenv("TMPDIR", path(QStringLiteral("tmp")).toUtf8());
    EXPECT_TRUE(port.messages().empty());
    EXPECT_FALSE(endRequested());
    ASSERT_EQ(main().ImgOFF.count(), 2);
    ASSERT_EQ(main().ImgON.count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(buttonColor(i), QColor(Qt::blue).rgb()) << i;
    }
}

TEST_F(Catalogue, TheEditionPicksTheColumnAndTheFirstDotTheDatabase) {
    // The database name is the program name up to its first dot, plus ".cfg": "Word.Game.exe"
    // gives "Word.cfg", and spaces are kept.
    EXPECT_EQ(ActivityPanel::configPath("/a/", "Word.Game.exe"), QStringLiteral("/a/Word.cfg"));
    EXPECT_EQ(ActivityPanel::configPath("/a/", "My game.exe"), QStringLiteral("/a/My game.cfg"));
    for (const char* code : {"lrveng", "lrvfra", "lrvale", "lrvito"}) {
        EXPECT_EQ(ActivityPanel::pictureColumn(code), QStringLiteral("bSpanish")) << code;
    }
    for (const char* code : {"lrvger", "lrvspa", "lrvfre", "lrvita"}) {
        EXPECT_EQ(ActivityPanel::pictureColumn(code), QStringLiteral("bEnglish")) << code;
    }
    // lrveng reads the bSpanish column, whose resting picture is red and whose lit picture is
    // green.
    ProgramCode = QStringLiteral("lrveng");
    addPrograms(2);
    panel().Get_Activities();
    EXPECT_EQ(buttonColor(0), QColor(Qt::red).rgb());
    EXPECT_EQ(main().ImgON.picture(2).toImage().pixel(1, 1), QColor(Qt::green).rgb());
}

// Pictures read ahead for another edition's column, or for other programs, are not shown.
TEST_F(Catalogue, PicturesReadAheadForOtherProgramsOrColumnsAreReadAgain) {
    addPrograms(2);
    // The pictures read ahead come from the bEnglish column (blue); changing the edition
    // afterwards makes Get_Activities read them again, giving red.
    panel().readPicturesAhead();
    ProgramCode = QStringLiteral("lrveng");
    panel().Get_Activities();
    EXPECT_EQ(buttonColor(0), QColor(Qt::red).rgb());
    EXPECT_EQ(buttonColor(1), QColor(Qt::red).rgb());

    restart();
    ProgramCode = QStringLiteral("lrvger");
    addActivity(QStringLiteral("First.exe"));
    build();
    panel().readPicturesAhead();
    // Another program comes before it in the list by the time the buttons are built.
    addActivity(QStringLiteral("Alpha.exe"));
    const QString alpha = ActivityPanel::configPath(m_activities, QStringLiteral("Alpha.exe"));
    // The database addActivity made is removed first and then remade, with every picture green.
    QFile::remove(alpha);
    content::makeActivityConfig(alpha.toStdString(), pngBytes(Qt::green), pngBytes(Qt::green),
                                pngBytes(Qt::green), pngBytes(Qt::green));
    build();
    panel().Get_Activities();
    EXPECT_TRUE(port.messages().empty());
    // Alpha, now first, shows its own green; First, now second, shows blue.
    EXPECT_EQ(buttonColor(0), QColor(Qt::green).rgb());
    EXPECT_EQ(buttonColor(1), QColor(Qt::blue).rgb());
}

TEST_F(Catalogue, ABrokenConfigurationDatabaseEndsTheProgramAfterTwoMessages) {
    struct Case {
        const char* what;
        std::function<void(const QString& cfg)> breakIt;
    };
    // Four ways to break it: the file gone; a first picture that is not an image, with the last
    // two empty; the last picture row deleted; and the picture table dropped.
    const Case cases[] = {
        {"missing", [](const QString& cfg) { QFile::remove(cfg); }},
        {"not a picture",
         [](const QString& cfg) {
             QFile::remove(cfg);
             content::makeActivityConfig(cfg.toStdString(), {'n', 'o'}, pngBytes(Qt::red), {}, {});
         }},
        {"one row",
         [](const QString& cfg) {
             // Opened with the template password, the same way the program reads the database.
             data::Connection c(
                 data::makeConnectionString(cfg.toStdString(), data::kTemplatePassword));
             c.execute(
                 "DELETE FROM tblImages WHERE pkImageID = (SELECT max(pkImageID) FROM tblImages)");
         }},
        {"no table",
         [](const QString& cfg) {
             data::Connection c(
                 data::makeConnectionString(cfg.toStdString(), data::kTemplatePassword));
             c.execute("DROP TABLE tblImages");
         }},
    };
    // Read ahead while start-up pauses, a broken database is read again and reported the same.
    for (const Case& c : cases) {
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(ahead ? "read ahead" : "read when built");
            restart();
            addActivity(QStringLiteral("Alpha.exe"));
            addActivity(QStringLiteral("Word.Game.exe"));
            build();
            // Broken after build(), so the program is still in the list when its pictures are
            // read.
            c.breakIt(ActivityPanel::configPath(m_activities, QStringLiteral("Word.Game.exe")));
            // One OK answer is queued for each of the two expected messages.
            port.answerNext(MsgAnswer::OK);
            port.answerNext(MsgAnswer::OK);
            const size_t before = port.messages().size();  // the port lives through the table

            if (ahead) {
                panel().readPicturesAhead();
            }
            panel().Get_Activities();

            ASSERT_EQ(port.messages().size(), before + 2);
            const MessageRequest& first = port.messages()[before].request;
            const MessageRequest& second = port.messages()[before + 1].request;
            // The critical message names the program between the captions C105 and C106; the
            // warning C107 follows, and then the program is asked to end.
            EXPECT_EQ(first.text, "C105\r\nWord.Game.exe\r\n\r\nC106");
            EXPECT_EQ(first.icon, MsgIcon::Critical);
            EXPECT_EQ(first.title, QStringLiteral("Lorvanta German"));
            EXPECT_EQ(second.text, QStringLiteral("C107"));
            EXPECT_EQ(second.icon, MsgIcon::Warning);
            EXPECT_EQ(second.title, QStringLiteral("Lorvanta German"));
            EXPECT_TRUE(endRequested());
            // No temporary file is left behind, even when reading fails.
            EXPECT_FALSE(QFileInfo::exists(path("tmp/0X2341KLZX.dat")));
        }
    }
}

TEST_F(Catalogue, ThePointerLightsOneButtonAndAPressClicksAndLaunches) {
    addPrograms(3);
    addSubject(QStringLiteral("words.ger"), 2);
    build();
    panel().Get_Activities();
    main().show();
    // The label is underlined first, so the test can see that pointing at a button removes the
    // underline.
    QFont underlined = main().lblMoreActs->font();
    underlined.setUnderline(true);
    main().lblMoreActs->setFont(underlined);

    // The button under the pointer shows its lit picture, yellow, while the others stay blue;
    // moving on puts the previous one back.
    QTest::mouseMove(main().btnAct[1], QPoint(5, 5));
    EXPECT_EQ(buttonColor(1), QColor(Qt::yellow).rgb());
    EXPECT_EQ(buttonColor(0), QColor(Qt::blue).rgb());
    EXPECT_FALSE(main().lblMoreActs->font().underline());
    QTest::mouseMove(main().btnAct[2], QPoint(5, 5));
    EXPECT_EQ(buttonColor(2), QColor(Qt::yellow).rgb());
    EXPECT_EQ(buttonColor(1), QColor(Qt::blue).rgb());
    // Reset returns the lit button to its resting picture.
    panel().Reset_Activity_Pictures();
    EXPECT_EQ(buttonColor(2), QColor(Qt::blue).rgb());

    tree().clickNode(childByText(1, QStringLiteral("Words")));
    QLabel* button = main().btnAct[2];
    // A press shows a box frame and plays a click, but nothing starts until release.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->frameShape(), QFrame::Box);
    EXPECT_EQ(port.sounds().size(), 1u);
    EXPECT_TRUE(port.startedPrograms().empty());
    // A release over the button clears the frame, clicks again and starts that button's program,
    // Game02.exe.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(port.sounds().size(), 2u);
    ASSERT_EQ(port.startedPrograms().size(), 1u);
    EXPECT_EQ(port.startedPrograms()[0].program, m_activities + "Game02.exe");

    // Released outside the button: clicks, but starts nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, 5));
    // Press and release each click, so two more sounds make 4.
    EXPECT_EQ(port.sounds().size(), 4u);
    EXPECT_EQ(port.startedPrograms().size(), 1u);
}

TEST_F(Catalogue, TheKeyboardReachesLightsAndStartsEachActivityByItsName) {
    addActivity(QStringLiteral("Flash_cards.exe"));
    addActivity(QStringLiteral("ListeningQuiz.exe"));
    addSubject(QStringLiteral("words.ger"), 2);
    build();
    panel().Get_Activities();
    main().show();
    QApplication::setActiveWindow(&main());
    tree().clickNode(childByText(1, QStringLiteral("Words")));
    tree().setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tree().hasFocus());

    // Tab goes from control to control until it reaches the first activity.
    QLabel* first = main().btnAct[0];
    QLabel* second = main().btnAct[1];
    // At most 40 tabs, so a focus chain that never reaches the button fails instead of looping.
    for (int i = 0; i < 40 && QApplication::focusWidget() != first; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(buttonColor(0), QColor(Qt::yellow).rgb()) << "the focused activity is lit";
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(named, nullptr);
    // The accessible name comes from the program's file name: "Flash_cards.exe" gives "Flash
    // cards" and "ListeningQuiz.exe" gives "Listening Quiz".
    EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("Flash cards"));
    EXPECT_EQ(second->accessibleName(), QStringLiteral("Listening Quiz"));
    EXPECT_EQ(first->accessibleDescription(), QStringLiteral("C15"));

    // Return starts the focused program and plays a single click.
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_EQ(port.startedPrograms().size(), 1u);
    EXPECT_EQ(port.startedPrograms()[0].program, m_activities + "Flash_cards.exe");
    EXPECT_EQ(port.sounds().size(), 1u) << "the click sounds once, as for a press";

    ASSERT_EQ(QApplication::focusWidget(), first) << "the keyboard stays on the button";
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second)
        << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(buttonColor(1), QColor(Qt::yellow).rgb());
    EXPECT_EQ(buttonColor(0), QColor(Qt::blue).rgb());
    // Space and the keypad's Enter start it too; each start adds one program.
    QTest::keyClick(second, Qt::Key_Space);
    ASSERT_EQ(port.startedPrograms().size(), 2u);
    EXPECT_EQ(port.startedPrograms()[1].program, m_activities + "ListeningQuiz.exe");
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(port.startedPrograms().size(), 3u);
    // Other keys do nothing; leaving the button puts its resting picture back.
    QTest::keyClick(second, Qt::Key_A);
    EXPECT_EQ(port.startedPrograms().size(), 3u);
    // Moving focus off the button puts its resting picture back.
    tree().setFocus(Qt::TabFocusReason);
    EXPECT_EQ(buttonColor(1), QColor(Qt::blue).rgb());
}

TEST_F(Catalogue, TheSplashTellsWhichActivityIsLoading) {
    addPrograms(2);
    // The splash is shown before loading so that its status box exists to receive the lines.
    FrmSplash::get().Show();
    panel().Get_Activities();
    ASSERT_NE(FrmSplash::peek(), nullptr);
    // The newest line comes first (lines of one frame go into the box at its end).
    const auto shown = [] {
        return FrmSplash::peek()->txtStatus->toPlainText().startsWith(
            "C8\nC23 Game01.exe\nC8\nC23 Game00.exe\n");
    };
    // Each program adds "C23 <name>" and then "C8", with the newest at the top; the wait of up to
    // a second lets the end of the frame put the lines in.
    EXPECT_TRUE(QTest::qWaitFor(shown, 1000))
        << FrmSplash::peek()->txtStatus->toPlainText().toStdString();
}

TEST_F(Catalogue, ResetChangesNoButtonWithoutPictures) {
    // With no programs loaded, resetting index 0 leaves its button without any picture.
    main().LastActIndex = 0;
    panel().Reset_Activity_Pictures();
    EXPECT_TRUE(main().btnAct[0]->pixmap().isNull());
}

}  // namespace
}  // namespace lrv::test
