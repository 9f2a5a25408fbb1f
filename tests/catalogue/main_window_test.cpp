// Captions, the main window's settings and its design.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalBlocker>
#include <QTest>

#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "catalogue/catalogue_fixture.h"
#include "platform/services.h"
#include "platform/toolkit/twips.h"

namespace lrv::test {
namespace {

// Fixture for main-window tests that can write a caption template into a private program folder;
// TearDown drops the program-folder override again before the base fixture's own teardown.
class MainWindowTest : public CatalogueFixture {
protected:
    void TearDown() override {
        // Cleared first so a later test does not read the template that makeTemplate pointed this
        // one at.
        modMain::overrideProgramDir(QString());
        CatalogueFixture::TearDown();
    }
    // A template database in a private program folder with `rows` captions "E<n>" / "S<n>".
    void makeTemplate(int rows, int nullRow = 0,
                      const QString& folder = QStringLiteral("program")) {
        // Each call can use its own folder, so one test can build several templates without them
        // overwriting each other.
        const QString dir = makeFolder(folder);
        std::vector<content::CaptionRow> captions;
        // Rows are numbered from 1, so the default nullRow of 0 never matches and every row gets
        // texts; with rows 3 and nullRow 2 the captions are {E1,S1}, {null,null}, {E3,S3}.
        for (int n = 1; n <= rows; ++n) {
            if (n == nullRow) {
                captions.push_back({std::nullopt, std::nullopt});
            } else {
                captions.push_back({"E" + std::to_string(n), "S" + std::to_string(n)});
            }
        }
        // Only the caption rows are filled; the template's other three tables are written empty.
        content::makeTemplate((dir + "Lorvanta.tpl").toStdString(), captions, {}, {}, {});
        // Points the program folder at the new template, so Get_Captions reads this file.
        modMain::overrideProgramDir(dir);
    }
};

// Learner language Spanish selects the "S" column; table row n lands at caption index n, so 149
// rows fill indices 1 to 149.
TEST_F(MainWindowTest, CaptionsComeFromTheLearnersColumnInTableOrder) {
    makeTemplate(149, 7);
    Captions.clear();
    LearnerLanguage = QStringLiteral("Spanish");
    main().Get_Captions();
    EXPECT_TRUE(port.messages().empty());
    // The bound is one above the row count: index 0 and index 150 both exist and read empty, while
    // 151 throws.
    EXPECT_EQ(Captions.upperBound(), 150);
    EXPECT_EQ(Captions(0), QString());
    EXPECT_EQ(Captions(1), "S1");
    // Row 7 was written with both texts null and comes back as an empty caption.
    EXPECT_EQ(Captions(7), QString());
    EXPECT_EQ(Captions(149), "S149");
    EXPECT_EQ(Captions(150), QString());
    EXPECT_THROW(Captions(151), CaptionRangeError);
}

// Too few rows (0 or 148 of the 149 needed) or an unknown language column each end the program
// with one critical message, and Captions stays unsized.
TEST_F(MainWindowTest, CaptionFailuresEndTheProgramAndLeaveCaptionsUnsized) {
    struct Case {
        int rows;
        const char* language;
        const char* cause;
    };
    const Case cases[] = {{0, "English", "it holds 0 of the 149 texts of the program"},
                          {148, "English", "it holds 148 of the 149 texts"},
                          {5, "Klingon", "no such column: Klingon"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Folders "p0", "p148" and "p5" keep each case's template apart.
        makeTemplate(c.rows, 0, QStringLiteral("p%1").arg(c.rows));
        Captions.clear();
        // Reset so each case's end request is seen on its own.
        clearEndRequest();
        LearnerLanguage = QString::fromLatin1(c.language);
        // Queues the answer for the single message box each case raises.
        port.answerNext(MsgAnswer::OK);
        main().Get_Captions();
        EXPECT_FALSE(Captions.isSized());
        EXPECT_TRUE(endRequested());
        ASSERT_FALSE(port.messages().empty());
        const MessageRequest& box = port.messages().back().request;
        // Without captions the message is in English, and says which file is damaged.
        EXPECT_TRUE(box.text.contains(QString::fromLatin1(c.cause))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(modMain::Get_Program_Dir() + "Lorvanta.tpl"));
        EXPECT_EQ(box.icon, MsgIcon::Critical);
    }
    // Three cases give exactly three messages, and the program ends with exit code 1.
    EXPECT_EQ(port.messages().size(), std::size(cases));
    EXPECT_EQ(port.exitCode(), 1);
}

// Get_Settings fills labels and buttons from the captions, lists subject and virtual files for the
// edition, sizes the side menu and writes the splash status.
TEST_F(MainWindowTest, SettingsPutCaptionsFolderListsAndSideMenuInPlace) {
    AppDataDir = makeFolder(QStringLiteral("appdata"));
    EditionLevel = 4;
    // "b.spa" must not be listed: with the German edition File1 filters on "*.ger", so only
    // "a.ger" shows.
    addSubject(QStringLiteral("a.ger"), 1);
    addSubject(QStringLiteral("b.spa"), 1);
    addVirtualFile(QStringLiteral("V.vger"), {});
    // Fresh file lists, so the counts checked below come only from Get_Settings.
    main().File1 = FileList();
    main().File2 = FileList();
    // The splash must exist before Get_Settings so its status text can be read afterwards.
    FrmSplash::get();
    main().Get_Settings();
    EXPECT_TRUE(port.messages().empty());
    // Get_Settings creates a folder named by a caption under AppDataDir.
    EXPECT_TRUE(QDir(AppDataDir + "C10").exists());
    EXPECT_EQ(main().lblLevelString->text(), "C91");
    EXPECT_EQ(main().lblLevelString2->text(), "C91");
    EXPECT_EQ(main().lblLevelNumber->text(), "4");
    EXPECT_EQ(main().lblLevelNumber2->text(), "4");
    EXPECT_EQ(main().File1.pattern(), "*.ger");
    EXPECT_EQ(main().File2.pattern(), "*.vger");
    ASSERT_EQ(main().File1.ListCount(), 1);
    EXPECT_EQ(main().File1.List(0), "a.ger");
    EXPECT_EQ(main().File2.ListCount(), 1);
    EXPECT_EQ(main().lblSelectSubject->text(), "1. C14");
    EXPECT_EQ(main().lblSelectActivity->text(), "2. C15");
    EXPECT_EQ(main().lblCaption->text(), "C20");
    EXPECT_EQ(main().btnChangeUser->text(), "C99");
    EXPECT_EQ(main().btnCreateVirtualSubjects->text(), "C65");
    EXPECT_EQ(main().btnOpenSubjectsFolder->text(), "C142");
    EXPECT_EQ(main().lblMoreActs->text(), "C114");
    EXPECT_EQ(main().windowTitle(), "Lorvanta German");
    EXPECT_EQ(main().NextMsgText, "C63");
    // -1 means no activity has been chosen yet.
    EXPECT_EQ(main().LastActIndex, -1);
    // The designed menu spans -3720 + 3885 = 165 twips; Get_Settings moves it so only 100 twips
    // show at the window's left edge.
    EXPECT_EQ(main().picMenu->x() + main().picMenu->width(), px(100));
    (void)QTest::qWaitFor([] { return !FrmSplash::peek()->txtStatus->toPlainText().isEmpty(); },
                          1000);
    // The status is polled for up to a second above because it may be set after Get_Settings
    // returns; its two captions are joined by a full stop and two spaces.
    EXPECT_EQ(FrmSplash::peek()->txtStatus->toPlainText(), "C12.  C13");
}

// With only 50 captions, Get_Settings reaches an index beyond the bound; the error ends in one
// message whose text begins with the method's name.
TEST_F(MainWindowTest, SettingsWithTooFewCaptionsAreReported) {
    Captions.redim(50);
    port.answerNext(MsgAnswer::OK);
    main().Get_Settings();
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.startsWith("Get_Settings: "));
}

TEST_F(MainWindowTest, OnlyTheAdministratorAndChangeUserButtonsClick) {
    struct Case {
        PictureButton* button;
        size_t sounds;  // one on press, one on release
    };
    // Shown, so QTest's mouse click reaches the buttons.
    main().show();
    for (const Case& c :
         {Case{main().btnAdmin, 2}, Case{main().btnChangeUser, 2},
          Case{main().btnCreateVirtualSubjects, 0}, Case{main().btnOpenSubjectsFolder, 0}}) {
        c.button->setEnabled(true);
        // The handler does not run, so only the sounds of the press and the release are counted.
        const QSignalBlocker noHandler(c.button);  // the press alone, not what it starts
        const size_t before = port.sounds().size();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(port.sounds().size() - before, c.sounds) << c.button->objectName().toStdString();
    }
}

// The open/close arrows of nodes that are not selected show on the tree's white background (the
// window's white text colour must not reach them).
TEST_F(MainWindowTest, TheTreeShowsTheArrowsOfNodesNotSelected) {
    addSubject(QStringLiteral("food.ger"), 2);
    build();
    main().show();
    // Node 2 is selected, so node 1 is drawn unselected.
    tree().select(2);
    QCoreApplication::processEvents();
    // The strip between the viewport's left edge and the start of node 1's row is where its arrow
    // is drawn.
    const QRect row = tree().nodeRect(1);
    ASSERT_GT(row.left(), 0);  // the arrow's column, left of the node
    const QImage arrow =
        tree().viewport()->grab(QRect(0, row.top(), row.left(), row.height())).toImage();
    int dark = 0;
    for (int y = 0; y < arrow.height(); ++y) {
        for (int x = 0; x < arrow.width(); ++x) {
            // A white arrow on the white background would leave no pixel darker than grey 128;
            // three or more dark pixels show a visible arrow.
            dark += qGray(arrow.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GE(dark, 3);
}

TEST_F(MainWindowTest, ControlsStandAtTheirDesignedPlaces) {
    struct Place {
        const char* name;
        int left, top, width, height;
    };
    // Designed places in twips; px converts each to pixels, as it does for the window size.
    const Place places[] = {
        {"btnAdmin", 0, 0, 1935, 300},
        {"btnCreateVirtualSubjects", 1920, 0, 2530, 300},
        {"btnOpenSubjectsFolder", 4440, 0, 2415, 300},
        {"btnChangeUser", 6840, 0, 2530, 300},
        {"ImgLogo", 360, 600, 3750, 1200},
        {"lblLevelString", 4020, 390, 1995, 1200},
        {"lblLevelString2", 3990, 360, 1995, 1200},
        {"lblLevelNumber", 3990, 525, 1995, 1695},
        {"lblLevelNumber2", 3960, 480, 1995, 1695},
        {"Picture1", 6000, 450, 5640, 1530},
        {"Picture4", 360, 2150, 11300, 6165},
        {"lblSelectSubject", 360, 240, 5175, 495},
        {"TreeFolders", 360, 960, 5205, 5055},
        {"lblSelectActivity", 5880, 240, 5055, 615},
        {"PicActsHolder", 5880, 840, 5235, 5175},
        {"picMenu", -3720, -120, 3885, 9765},
    };
    // 12000 x 8610 twips, the same unit as the places below.
    EXPECT_EQ(main().size(), QSize(px(12000), px(8610)));
    // No owner: centred on the screen.
    const QPoint offset =
        main().geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // One pixel of slack allows for rounding when the window is centred.
    EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();
    for (const Place& p : places) {
        auto* w = main().findChild<QWidget*>(QLatin1String(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), QRect(px(p.left), px(p.top), px(p.width), px(p.height))) << p.name;
    }
    // Shadowed pairs: white over dark grey.
    EXPECT_EQ(main().lblLevelString2->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_LT(main().lblLevelString->palette().color(QPalette::WindowText).lightness(), 128);
    EXPECT_GT(main().lblLevelNumber2->y(), 0);
    EXPECT_EQ(main().lblSelectSubject->palette().color(QPalette::WindowText),
              QColor(0x80, 0x80, 0xFF));
    EXPECT_TRUE(main().lblSelectSubject->font().bold());
    EXPECT_EQ(main().lblLevelNumber->font().pointSizeF(), 60);
    // Navy background, RGB (0, 0, 0xC0).
    EXPECT_EQ(main().palette().color(QPalette::Window), QColor(0, 0, 0xC0));
    EXPECT_EQ(main().ImageList2.count(), 11);
    EXPECT_EQ(main().imgListLogo.count(), 8);
    // Pictures are fetched from index 1 to 11, so ImageList2 is read as 1-based.
    for (int i = 1; i <= 11; ++i) {
        EXPECT_FALSE(main().ImageList2.picture(i).isNull()) << i;
    }
}

}  // namespace
}  // namespace lrv::test
