/*
 * Drives the program's start-up through FrmMain::get(), and checks the order of its steps, the
 * windows it leaves loaded, the settings it writes, the splash window's look and the unload that
 * ends the program. The fixture builds a program folder for each test and installs
 * FrmMain::stepObserver, which start-up calls with each step's name. The default observer records
 * the names in steps; single tests replace it to act at one chosen step, such as pressing a key,
 * swapping a file or setting a flag. The fixture's port yields the message boxes shown, answers
 * queued for them, the online state and whether and how the program ended.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include "activities/activity_panel.h"
#include "activities/study_set.h"
#include "app/build_info.h"
#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "lrv-content/content_builder.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "profiles/frm_login.h"
#include "support/app_fixture.h"
#include "support/program_folder.h"

namespace lrv {
namespace {

using namespace modRegistry;
using ::testing::ElementsAreArray;

class StartupTest : public test::AppFixture {
protected:
    // The observer is set only once the program folder exists, so every step name from a test's
    // first FrmMain::get() lands in steps.
    void SetUp() override {
        AppFixture::SetUp();
        programDir = test::makeProgramFolder(path(QStringLiteral("program")));
        FrmMain::stepObserver = [this](const char* step) { steps.emplace_back(step); };
    }
    // The observer captures this, so it is cleared before the fixture goes away; a later start-up
    // would otherwise call a lambda that points at a destroyed fixture.
    void TearDown() override {
        FrmMain::stepObserver = nullptr;
        AppFixture::TearDown();
    }

    // Every value these tests read or write lives under this one key of the current user, with the
    // edition code lrvger as its last part.
    QString key() const { return QStringLiteral("Software\\Lorvanta\\lrvger"); }
    QString read(const char* name) const {
        return Get_Registry_Value(HKEY_CURRENT_USER, key(), QLatin1String(name),
                                  QStringLiteral("<none>"));
    }
    void write(const char* name, const QString& value) {
        Save_Registry_Value(HKEY_CURRENT_USER, key(), QLatin1String(name), value);
    }
    // Gives the date in ISO form, the same form the tests expect DateChecked to hold; daysAgo(0)
    // is today.
    static QString daysAgo(int days) {
        return QDate::currentDate().addDays(-days).toString(Qt::ISODate);
    }
    // Only Check_For_Update counts as a check. Weekly_Update_Check is a separate step name that
    // only decides, so a test must clear steps before it calls that again.
    bool ranUpdateCheck() const {
        return std::find(steps.begin(), steps.end(), "Check_For_Update") != steps.end();
    }

    QString programDir;
    std::vector<std::string> steps;
};

TEST_F(StartupTest, RunsItsStepsInOrder) {
    // The login window is loaded hidden while the splash is up, and shown at the end.
    bool loginLoadedHidden = false;
    // Replacing the observer drops the fixture's recording, so this one records the names itself
    // and also looks at the login window at the pause.
    FrmMain::stepObserver = [&](const char* step) {
        steps.emplace_back(step);
        if (std::string(step) == "Pause_Seconds") {
            loginLoadedHidden = FrmLogin::isLoaded() && !FrmLogin::get().isVisible();
        }
    };
    // The first get() loads the main window and runs the whole start-up within the call, so every
    // step is recorded by the time it returns.
    FrmMain::get();
    const std::vector<std::string> expected = {
        "Resolve_Edition", "Get_Captions",        "Set_Paths",        "Save_Folder_Settings",
        "FileAct",         "Show_Splash",         "Get_Settings",     "Load_Login",
        "Pause_Seconds",   "Create_Folders",      "Get_Subjects",     "Get_vSubjects",
        "Get_Menu_Links",  "Get_System_Messages", "Get_Tips",         "Get_Activities",
        "Unload_Splash",   "Show_Login",          "Check_Resolution", "Weekly_Update_Check"};
    // ElementsAreArray demands this exact order and count: a step that is added, dropped or moved
    // fails here.
    EXPECT_THAT(steps, ElementsAreArray(expected));
    EXPECT_FALSE(FrmMain::get().isVisible()) << "the main window waits for the login";
    EXPECT_TRUE(loginLoadedHidden);
    ASSERT_TRUE(FrmLogin::isLoaded());
    EXPECT_TRUE(FrmLogin::get().isVisible());
    EXPECT_FALSE(FrmSplash::isLoaded());
    // Start-up ends with the login window shown and the program still running.
    EXPECT_FALSE(port.ended());
}

// While the splash pauses, the login window is painted once out of sight, so that its first
// showing finds its fonts and pictures loaded; nobody sees it before the end.
TEST_F(StartupTest, TheLoginWindowIsPaintedUnseenDuringThePause) {
    // Counts paints of widgets whose top window is named frmLogin, split by whether that window
    // was visible, and only between the pause and Create_Folders.
    struct LoginPaints : QObject {
        bool counting = false;
        int unseen = 0;
        int seen = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (counting && event->type() == QEvent::Paint && watched->isWidgetType()) {
                const QWidget* window = static_cast<QWidget*>(watched)->window();
                if (window->objectName() == QLatin1String("frmLogin")) {
                    ++(window->isVisible() ? seen : unseen);
                }
            }
            // Returning false lets each paint go on to its widget; the filter only counts.
            return false;
        }
    } paints;
    // A filter on the application sees the paints of every widget, child widgets included, which
    // is why each one is mapped to its top window.
    qApp->installEventFilter(&paints);
    bool hiddenAfterThePause = false;
    FrmMain::stepObserver = [&](const char* step) {
        const std::string name(step);
        if (name == "Pause_Seconds") {
            paints.counting = true;
        } else if (name == "Create_Folders") {
            paints.counting = false;
            hiddenAfterThePause = FrmLogin::isLoaded() && !FrmLogin::get().isVisible();
        }
    };
    FrmMain::get();
    // Removed before paints leaves scope at the end of the test.
    qApp->removeEventFilter(&paints);
    EXPECT_GT(paints.unseen, 0) << "not painted during the pause";
    EXPECT_EQ(paints.seen, 0);
    EXPECT_TRUE(hiddenAfterThePause);
}

// VirtualSubjectsChanged is cleared after the pause, in which handlers may have set it; the
// activity list reads the activities folder.
TEST_F(StartupTest, ClearsTheVirtualSubjectsFlagAndListsTheActivitiesFolder) {
    // An empty file named Quiz.exe is what the activity list is expected to find.
    QFile program(programDir + QStringLiteral("Activities/Quiz.exe"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    // An activity comes with its pictures, or start-up reports it and ends.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    const content::Bytes bytes(png.data().begin(), png.data().end());
    // Writes the activity's config, with the same PNG for all four pictures, at the path
    // ActivityPanel derives from the folder and the file name.
    content::makeActivityConfig(
        ActivityPanel::configPath(programDir + QStringLiteral("Activities/"), "Quiz.exe")
            .toStdString(),
        bytes, bytes, bytes, bytes);
    // The flag is set before start-up and again at the pause, so a clear done only before the
    // pause would leave it true.
    VirtualSubjectsChanged = true;
    FrmMain::stepObserver = [this](const char* step) {
        steps.emplace_back(step);
        if (std::string(step) == "Pause_Seconds") {
            VirtualSubjectsChanged = true;
        }
    };
    FrmMain& main = FrmMain::get();
    EXPECT_FALSE(VirtualSubjectsChanged);
    EXPECT_EQ(main.ActivitiesDir, programDir + QStringLiteral("Activities/"));
    // FileAct's path lacks the trailing slash that ActivitiesDir keeps.
    EXPECT_EQ(main.FileAct.path() + QLatin1Char('/'), main.ActivitiesDir);
    ASSERT_EQ(main.FileAct.ListCount(), 1) << "refreshed after pointing it at the folder";
    EXPECT_EQ(main.FileAct.List(0), QStringLiteral("Quiz.exe"));
}

// The caption table is read at its step, as it is then: one changed while the windows are built
// (here for a damaged one) is the one read, and the damage ends the program.
TEST_F(StartupTest, ACaptionTableChangedWhileTheWindowsAreBuiltIsReadAgain) {
    test::ProgramFolderOptions few;
    few.captionCount = 12;
    const QString damaged =
        test::makeProgramFolder(path(QStringLiteral("damaged")), few) + "Lorvanta.tpl";
    modMain::overrideProgramDir(programDir);
    const QString file = programDir + QStringLiteral("Lorvanta.tpl");
    FrmMain::stepObserver = [&](const char* step) {
        // The file is swapped at the first step, after start-up has begun but before Get_Captions,
        // so only a table read at its own step sees the damaged copy.
        if (std::string(step) == "Resolve_Edition") {
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QFile::copy(damaged, file));
        }
    };
    // Queues the answer for the single error box, so that box does not wait for a user.
    port.answerNext(MsgAnswer::OK);
    FrmMain::get();
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(
        port.messages()[0].request.text.contains(QStringLiteral("installation is damaged")));
    EXPECT_TRUE(port.ended());
}

TEST_F(StartupTest, ResolvesTheEditionOfThisBuild) {
    FrmMain::get();
    EXPECT_EQ(ProgramCode, QStringLiteral("lrvger"));
    EXPECT_EQ(ProductTitle, QStringLiteral("Lorvanta German"));
    EXPECT_EQ(LearnerLanguage, QStringLiteral("English"));
    EXPECT_EQ(TargetLanguage, QStringLiteral("German"));
    EXPECT_EQ(LanguageCode, QStringLiteral("ger"));
    EXPECT_EQ(EditionLevel, 3);
    const QImage logo = FrmMain::get().ImgLogo->pixmap().toImage();
    EXPECT_FALSE(logo.isNull());
    // A drawn count of 1 means only the edition's picture was drawn from the list, and picture(3)
    // matches EditionLevel 3.
    EXPECT_EQ(FrmMain::get().imgListLogo.drawnCount(), 1);  // the edition's logo alone
    EXPECT_EQ(logo, FrmMain::get().imgListLogo.picture(3).toImage());
}

// With no stored values, start-up stores all four and marks today as checked, so even online no
// update query is made on a first run.
TEST_F(StartupTest, FirstRunWritesTheFourValuesAndChecksNothing) {
    port.setOnline(true);
    FrmMain::get();
    EXPECT_EQ(read("ProgramDir"), programDir);
    EXPECT_EQ(read("InstalledSubjectsDir"), InstalledSubjectsDir);
    EXPECT_EQ(read("VirtualSubjectsDir"), VirtualSubjectsDir);
    EXPECT_EQ(read("DateChecked"), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_FALSE(ranUpdateCheck());
    EXPECT_EQ(port.onlineQueries(), 0);
}

TEST_F(StartupTest, RewritesFolderSettingsThatDiffer) {
    struct Case {
        const char* name;
        QString stored;
        bool rewritten;
    };
    const Case cases[] = {
        {"moved folder", QStringLiteral("/opt/old/place/"), true},
        // Folder names differ by case on this platform: a folder renamed in case is written.
        {"other letter case", programDir.toUpper(), true},
        {"same folder", programDir, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("ProgramDir", c.stored);
        // The settings file's modification time tells whether Save_Folder_Settings wrote anything;
        // in the same-folder case it must stay as it was.
        QFile ini(test::AppFixture::path(QStringLiteral("config/Lorvanta/lrvger.ini")));
        const QDateTime before = QFileInfo(ini).lastModified();
        // Called directly on the loaded main window, so each case stores its value first and then
        // runs the save alone.
        FrmMain::get().Save_Folder_Settings();
        EXPECT_EQ(read("ProgramDir"), programDir);
        if (!c.rewritten) {
            EXPECT_EQ(QFileInfo(ini).lastModified(), before);
        }
    }
}

TEST_F(StartupTest, ChecksForUpdatesOnceAWeekWhenOnline) {
    struct Case {
        const char* name;
        QString stored;
        bool online;
        bool checks;
        QString afterwards;  // DateChecked after start-up
    };
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // A check is due from seven days on, so six days ago stays as stored. Offline, the old date is
    // kept, so the check comes on the next start that is online. A value that is not a date, or an
    // empty one, is replaced with today without a check.
    const Case cases[] = {
        {"six days ago", daysAgo(6), true, false, daysAgo(6)},
        {"seven days ago, online", daysAgo(7), true, true, today},
        {"a year ago, online", daysAgo(365), true, true, today},
        {"seven days ago, offline", daysAgo(7), false, false, daysAgo(7)},
        {"not a date", QStringLiteral("soon"), true, false, today},
        {"empty", QString(), true, false, today},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("DateChecked", c.stored);
        port.setOnline(c.online);
        steps.clear();
        // Weekly_Update_Check returns false in every case here, whether it checked or not.
        EXPECT_FALSE(FrmMain::get().Weekly_Update_Check());
        EXPECT_EQ(ranUpdateCheck(), c.checks);
        EXPECT_EQ(read("DateChecked"), c.afterwards);
    }
}

TEST_F(StartupTest, SplashShowsVersionHeadlineAndStatus) {
    // versionText joins the three numbers with dots after "v.".
    EXPECT_EQ(FrmSplash::versionText(3, 0, 7), QStringLiteral("v.3.0.7"));
    ProductTitle = QStringLiteral("Lorvanta German");
    // Room for 150 captions. Caption 25 and the product title set above give the expected
    // headline, and caption 53 gives the loading line.
    Captions.redim(150);
    Captions.set(25, QStringLiteral("Learn"));
    Captions.set(53, QStringLiteral("Loading..."));
    FrmSplash& splash = FrmSplash::get();
    EXPECT_EQ(splash.lblVersion->text(),
              FrmSplash::versionText(build::kVersionMajor, build::kVersionMinor,
                                     build::kVersionRevision));
    EXPECT_EQ(splash.lblCopyRight->text(), QString::fromUtf8(build::kLegalNotice));
    for (QLabel* headline : splash.lblCatchyWord) {
        EXPECT_EQ(headline->text(), QStringLiteral("Learn German!"));
    }
    EXPECT_EQ(splash.lblLoading->text(), QStringLiteral("Loading..."));
    splash.Show();
    // Each prepend puts its line on top, so the expected order is third, second, first.
    FrmSplash::setStatus(QStringLiteral("first"));
    FrmSplash::prependStatus(QStringLiteral("second"));
    FrmSplash::prependStatus(QStringLiteral("third"));
    // Lines within one frame go into the box together at its end.
    (void)QTest::qWaitFor([&] { return splash.txtStatus->toPlainText().startsWith("third"); },
                          1000);
    EXPECT_EQ(splash.txtStatus->toPlainText(), QStringLiteral("third\nsecond\nfirst"));
    // The look: white status lines in a flat black box (no lighter frame, even disabled), the
    // white headline over its dark grey shadow, the other lines white.
    const QImage box = splash.txtStatus->grab().toImage();
    const QRgb black = qRgb(0, 0, 0);
    // OR-ing in a full alpha compares the colour alone, whatever alpha grab gives the corner
    // pixels.
    for (const QPoint corner : {QPoint(0, 0), QPoint(box.width() - 1, box.height() - 1)}) {
        EXPECT_EQ(box.pixel(corner) | 0xff000000u, black) << corner.x();
    }
    int whitePixels = 0;  // bright ones: the text's edges are smoothed
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            whitePixels += qGray(box.pixel(x, y)) > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(whitePixels, 20) << "white text";
    // Bright pixels above 20 but below a quarter of the box mean text on black, not a white or
    // light box.
    EXPECT_LT(whitePixels, box.width() * box.height() / 4) << "on black";
    EXPECT_EQ(splash.txtStatus->palette().color(QPalette::Disabled, QPalette::Text), Qt::white);
    EXPECT_EQ(splash.lblCatchyWord[0]->palette().color(QPalette::WindowText),
              QColor(0x40, 0x40, 0x40));
    for (QLabel* white :
         {splash.lblCatchyWord[1], splash.lblVersion, splash.lblLoading, splash.lblCopyRight}) {
        EXPECT_EQ(white->palette().color(QPalette::WindowText), Qt::white)
            << white->objectName().toStdString();
    }
}

// Counts the repaints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST_F(StartupTest, SplashStatusRepaintsAtMostOnceAFrameWhileLinesPourIn) {
    Captions.redim(150);
    FrmSplash& splash = FrmSplash::get();
    splash.Show();
    // Lets the splash's first showing paint before counting starts, so that paint is not counted.
    QTest::qWait(50);
    PaintCounter counter;
    splash.txtStatus->viewport()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    const int lines = 200;
    for (int i = 1; i <= lines; ++i) {
        FrmSplash::prependStatus(QStringLiteral("subject %1").arg(i));
        QCoreApplication::processEvents();  // start-up lets events run after every line
    }
    const qint64 elapsed = clock.elapsed();
    // One repaint a frame, plus the first line's: far fewer than one a line on any machine
    // where lines come faster than frames.
    EXPECT_LE(counter.paints, elapsed / FrmSplash::kFrameMs + 2)
        << counter.paints << " repaints for " << lines << " lines in " << elapsed << " ms";
    // The last lines are shown at the end of their frame, newest on top, none lost.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return splash.txtStatus->toPlainText().startsWith(
                QStringLiteral("subject 200\nsubject 199\n"));
        },
        1000));
    // Each line adds one block to the single block an empty box already has, so 201 means no line
    // was lost when lines were merged within a frame.
    EXPECT_EQ(splash.txtStatus->document()->blockCount(), lines + 1);
    splash.txtStatus->viewport()->removeEventFilter(&counter);
}

TEST_F(StartupTest, AKeyOnTheSplashRemovesItAndStartUpGoesOn) {
    // The key arrives during the one-second pause, while events run.
    bool pressed = false;
    FrmMain::stepObserver = [&](const char* step) {
        steps.emplace_back(step);
        // The key is pressed at Load_Login while the splash is still loaded; start-up must still
        // run on to its last step afterwards.
        if (std::string(step) == "Load_Login" && FrmSplash::isLoaded()) {
            QTest::keyClick(&FrmSplash::get(), Qt::Key_Space);
            pressed = true;
        }
    };
    FrmMain::get();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(FrmSplash::isLoaded());
    EXPECT_EQ(steps.back(), "Weekly_Update_Check");
    EXPECT_TRUE(FrmLogin::isLoaded());
    EXPECT_FALSE(port.ended());
}

TEST_F(StartupTest, AKeyForABoxShownDuringStartUpReachesTheBox) {
    // An error report while the splash is up: its keys must close the box, not the splash.
    FrmSplash::get().Show();
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.activateWindow();
    // The box must be the active modal window, or the key press would not test delivery past the
    // splash.
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible()) << "Esc did not reach the box";
    // The splash stays loaded, which shows Esc went to the box alone.
    EXPECT_TRUE(FrmSplash::isLoaded());
    // With the box gone, a key removes the splash again.
    QTest::keyClick(&FrmSplash::get(), Qt::Key_Space);
    EXPECT_FALSE(FrmSplash::isLoaded());
}

TEST_F(StartupTest, UnloadDeletesTheStudyFilesAndEndsTheProgram) {
    FrmMain& main = FrmMain::get();
    // With three slots, sound files 1 to 3 belong to the set, and slots 0 and 4 lie outside it.
    StudyCount = 3;
    std::vector<QString> files = {modMain::studySetFilePath()};
    for (int slot = 1; slot <= 3; ++slot) {
        files.push_back(modMain::studySoundFilePath(slot));
    }
    // Slots outside 1 to StudyCount are not this study set's: they stay.
    const std::vector<QString> others = {modMain::studySoundFilePath(0),
                                         modMain::studySoundFilePath(4)};
    // std::as_const gives both groups the same const type, so one list of pointers can hold both.
    for (const std::vector<QString>* group : {&std::as_const(files), &others}) {
        for (const QString& f : *group) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    EXPECT_TRUE(files[0].startsWith(path(QStringLiteral("tmp/~lrv"))));
    // The files are gone before the program ends: nothing runs after that.
    std::vector<QString> leftAtEnd;
    // The check runs inside the end callback, so a file deleted only after the program ended would
    // be counted as left.
    port.onEnd([&] {
        for (const QString& f : files) {
            if (QFile::exists(f)) {
                leftAtEnd.push_back(f);
            }
        }
    });
    main.Unload();
    EXPECT_TRUE(leftAtEnd.empty()) << leftAtEnd.front().toStdString();
    for (const QString& f : others) {
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    }
    EXPECT_TRUE(port.ended());
    EXPECT_EQ(port.exitCode(), 0);
    // Unload also unloads the main window itself.
    EXPECT_FALSE(FrmMain::isLoaded());
}

TEST_F(StartupTest, UnloadWithoutAStudySetDeletesNothingElse) {
    // A ~lrv file in the temporary folder with no study set: with StudyCount at 0, Unload must
    // leave it in place.
    QFile other(modMain::Get_Temp_Path() + QStringLiteral("~lrvother.wav"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    FrmMain::get().Unload();
    EXPECT_EQ(StudyCount, 0);
    EXPECT_TRUE(other.exists());
    EXPECT_TRUE(port.ended());
}

}  // namespace
}  // namespace lrv
