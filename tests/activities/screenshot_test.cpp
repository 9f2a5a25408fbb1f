// Not a test but a camera: the two activity windows and the activity buttons of the staged
// program folder, saved as pictures for the docs. Run by hand (under Xvfb for real fonts):
//   LRV_SCREENSHOT_DIR=docs/screenshots build/tests_activities
//     --gtest_also_run_disabled_tests --gtest_filter='*Camera*'

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "activities/activities_fixture.h"
#include "activities/study_set.h"
#include "activity_programs/flashcards_window.h"
#include "activity_programs/quiz_window.h"
#include "app/shared_state.h"

namespace lrv::test {
namespace {

// Fixture for the disabled camera tests; it writes a five-phrase study set and gives each picture
// a path in the output folder.
class Camera : public ActivitiesFixture {
protected:
    // The folder comes from LRV_SCREENSHOT_DIR, or the working folder when it is unset; it is
    // created first so that the later save has somewhere to go.
    QString out(const QString& name) {
        const QString folder = qEnvironmentVariable("LRV_SCREENSHOT_DIR", QStringLiteral("."));
        QDir().mkpath(folder);
        return folder + "/" + name;
    }
    void writeStudySet() {
        const char* rows[][3] = {{"Guten Morgen!", "Good morning!", "Morning!"},
                                 {"Wie geht es dir?", "How are you?", ""},
                                 {"Ich heiße Anna.", "My name is Anna.", "I am called Anna."},
                                 {"Danke schön.", "Thank you very much.", "Thanks a lot."},
                                 {"Bis morgen!", "See you tomorrow!", ""}};
        // Eleven slots are used from index 1, so slot 0 and slots 6 to 10 stay empty items.
        StudySet.assign(11, StudyItem{});
        for (int n = 1; n <= 5; ++n) {
            // Slot n takes row n - 1 of the table, its own sound path and n twice; rows 2 and 5
            // have an empty third text.
            StudySet[size_t(n)] = {"greetings.ger",
                                   n,
                                   QString::fromUtf8(rows[n - 1][0]),
                                   QString::fromUtf8(rows[n - 1][1]),
                                   QString::fromUtf8(rows[n - 1][2]),
                                   modMain::studySoundFilePath(n),
                                   n};
        }
        // The count and subject text are set before Write_Study_File, which is called last.
        StudyCount = 5;
        modMain::StudySubjectText = QStringLiteral("Greetings");
        modMain::Write_Study_File();
    }
};

TEST_F(Camera, DISABLED_ActivityWindows) {
    writeStudySet();
    // Both windows are built from the file as read back, not from StudySet.
    const activity::StudySetFile set = activity::readStudySetFile(modMain::studySetFilePath());
    {
        activity::FlashcardsWindow cards(set);
        cards.show();
        // One Space before the grab, so the picture shows the card after that key.
        QTest::keyClick(&cards, Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_TRUE(cards.grab().save(out("activity-flashcards.png")));
    }
    {
        activity::QuizWindow quiz(set);
        quiz.show();
        // The right answer's place among the options is chosen, so the quiz is pictured after a
        // right choice.
        const int right = int(quiz.options().indexOf(quiz.rightAnswer()));
        quiz.choose(right);
        QCoreApplication::processEvents();
        EXPECT_TRUE(quiz.grab().save(out("activity-quiz.png")));
    }
}

TEST_F(Camera, DISABLED_ActivityButtons) {
    const QString shipped = QStringLiteral(LRV_TEST_PROGRAM_DIR "/Activities/");
    if (!QFileInfo::exists(shipped + "Flashcards.cfg")) {
        GTEST_SKIP() << "no staged activities in " << shipped.toStdString();
    }
    // The main window is pointed at the staged folder and its list refreshed; LastActIndex becomes
    // the last index of that list before Get_Activities builds the buttons.
    main().ActivitiesDir = shipped;
    main().FileAct.setPath(shipped);
    main().FileAct.Refresh();
    main().LastActIndex = short(main().FileAct.ListCount() - 1);
    panel().Get_Activities();
    main().lblSelectActivity->setText(QStringLiteral("2. Select an activity"));
    main().lblMoreActs->setText(QStringLiteral("Download more activities"));
    main().show();
    // Button 1 is hovered so the picture shows it lit.
    panel().buttonMouseMove(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main().PicActsHolder->grab().save(out("activity-buttons.png")));
}

}  // namespace
}  // namespace lrv::test
