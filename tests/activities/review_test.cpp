// "Phrases to review" through the real main window after a login: the due phrases in their
// order, the placeholder when nothing is due, phrases gone from their subjects, a launch on the
// node, and the whole loop from a flash-card session to the next day's review.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "activities/activity_panel.h"
#include "activities/study_set.h"
#include "activity_programs/button_pictures.h"
#include "activity_programs/flashcards_window.h"
#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/review_phrases.h"
#include "catalogue/subject_tree.h"
#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "lrv-content/content_builder.h"
#include "platform/services.h"
#include "profiles/frm_login.h"
#include "support/app_fixture.h"
#include "support/program_folder.h"

namespace lrv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ReviewTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        m_program = makeProgramFolder(path(QStringLiteral("program")), folderOptions());
        m_installed = m_program + kInstalledFolder + QLatin1Char('/');
        addSubject(QStringLiteral("food.ger"), 10);
        addSubject(QStringLiteral("home.ger"), 6);
        addActivity(QStringLiteral("Flashcards.exe"));
        content::makeUserDatabase(usersPath().toStdString(),
                                  {{"Ann", "Admin", "", 5}, {"Bob", "Brown", "", 12}});
    }
    void TearDown() override {
        modMain::Delete_Study_Files();
        AppFixture::TearDown();
        modMain::overrideProgramDir(QString());
    }

    virtual ProgramFolderOptions folderOptions() const {
        ProgramFolderOptions options;
        options.captionCount = 204;
        return options;
    }
    QString usersPath() const { return m_program + QStringLiteral("Users.dat"); }

    // Phrases "p<n>", "t<n>", "u<n>" with a sound of 100 + n samples.
    void addSubject(const QString& file, int count, const content::OptText& code = "lrvger") {
        std::vector<content::PhraseRow> rows;
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back({"p" + n, "t" + n, "u" + n, content::tinyWav(100 + size_t(i)), 0});
        }
        content::makeInstalledSubject((m_installed + file).toStdString(), code, rows);
    }
    void addActivity(const QString& program) {
        const QString dir = m_program + QStringLiteral("Activities/");
        QFile file(dir + program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        const content::Bytes png = pngBytes();
        content::makeActivityConfig(ActivityPanel::configPath(dir, program).toStdString(), png, png,
                                    png, png);
    }
    static content::Bytes pngBytes() {
        // The smallest picture the loader takes: a PNG of one pixel.
        static const unsigned char bytes[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
            0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
            0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
            0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        return content::Bytes(std::begin(bytes), std::end(bytes));
    }
    void answer(const std::string& name, const std::string& file, long long phrase, bool right,
                const std::string& date, const std::string& time) {
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::addAnswers(cn, {{name, file, phrase, right, date, time}});
    }

    // Starts the program and logs in as entry `entry` of the login list.
    FrmMain& start(int entry) {
        FrmMain& main = FrmMain::get();
        EXPECT_FALSE(port.ended());
        logIn(entry);
        return main;
    }
    static void logIn(int entry) {
        FrmLogin& login = FrmLogin::get();
        login.ListView1->clickEntry(entry);
        login.btnLogin[0]->click();
    }
    TreeView& tree() { return *FrmMain::get().TreeFolders; }
    int reviewNode() { return FrmMain::get().review().node(); }
    // The texts of the review node's children.
    std::vector<QString> listed() {
        std::vector<QString> texts;
        for (int child : tree().children(reviewNode())) {
            texts.push_back(tree().text(child));
        }
        return texts;
    }
    void clickReview() { tree().clickNode(reviewNode()); }
    // Clicks activity button k as the user does.
    static void clickActivity(int k) {
        QLabel* button = FrmMain::get().btnAct[size_t(k)];
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The flash cards on the study set just written, as the started program would run them;
    // card n (from 1) is answered known unless it is in `missed`; missed cards are known in the
    // second round. Returns whether the score was saved.
    static bool studyFlashCards(std::vector<int> missed) {
        std::unique_ptr<activity::ActivityWindow> window =
            activity::openActivity(modMain::studySetFileName(), [](activity::StudySetFile s) {
                return std::make_unique<activity::FlashcardsWindow>(std::move(s));
            });
        if (!window) {
            return false;
        }
        auto& cards = static_cast<activity::FlashcardsWindow&>(*window);
        for (int n = 1; !cards.finished(); ++n) {
            const bool miss = std::find(missed.begin(), missed.end(), n) != missed.end();
            QTest::keyClick(&cards, Qt::Key_Space);
            QTest::keyClick(&cards, miss ? Qt::Key_2 : Qt::Key_1);
        }
        const bool saved = cards.scoreWritten();
        cards.close();
        return saved;
    }
    static QStringList studySetLines() {
        QFile file(modMain::studySetFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }

    QString m_program;
    QString m_installed;
};

TEST_F(ReviewTest, TheNodeListsTheStudentsDuePhrasesMostOverdueFirst) {
    port.setDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    answer("Bob Brown", "food.ger", 4, false, "2026-03-09", "10:00:00");  // due the 9th
    answer("Bob Brown", "home.ger", 2, true, "2026-03-01", "08:00:00");   // due the 2nd
    answer("Bob Brown", "food.ger", 7, true, "2026-03-08", "08:00:00");   // due the 9th, earlier
    answer("Bob Brown", "home.ger", 5, true, "2026-03-10", "08:00:00");   // due the 11th
    answer("Ann Admin", "food.ger", 1, false, "2026-03-01", "08:00:00");
    FrmMain& main = start(2);

    // After the random phrases, closed, bold, with the folders' picture.
    std::vector<QString> roots;
    for (int root : tree().children(0)) {
        roots.push_back(tree().text(root));
    }
    EXPECT_THAT(roots, ElementsAre("Caption 2", "Caption 117", "Caption 119", "Caption 200"));
    const int review = reviewNode();
    EXPECT_EQ(tree().tag(review), kReviewTag);
    EXPECT_TRUE(tree().bold(review));
    EXPECT_EQ(tree().image(review), TreeImage::FolderClosed);
    EXPECT_EQ(tree().childCount(review), 0);

    clickReview();
    EXPECT_THAT(listed(), ElementsAre("t2", "t7", "t4"));
    EXPECT_TRUE(tree().expanded(review));
    EXPECT_EQ(tree().image(review), TreeImage::FolderOpen);
    const std::vector<int> phrases = tree().children(review);
    EXPECT_EQ(tree().tag(phrases[0]), "home.ger*2*p2*t2*u2");
    EXPECT_EQ(tree().image(phrases[0]), TreeImage::Phrase);

    // A phrase of the list is heard by a double click, from its own subject.
    tree().clickNode(phrases[2]);
    EXPECT_TRUE(port.messages().empty());
    tree().onDblClick();
    ASSERT_FALSE(port.sounds().empty());
    const QString heard = modMain::Get_Temp_Path() + QStringLiteral("~selectedphrase.wav");
    EXPECT_EQ(port.sounds().back().path, heard);
    QFile sound(heard);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const content::Bytes wav = content::tinyWav(104);
    EXPECT_EQ(sound.readAll(),
              QByteArray(reinterpret_cast<const char*>(wav.data()), qsizetype(wav.size())));

    // A click on the open node closes it; the next reads again, at the clock's new time.
    clickReview();
    EXPECT_EQ(tree().childCount(review), 0);
    EXPECT_FALSE(tree().expanded(review));
    port.advance(24 * 3600);
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("t2", "t7", "t4", "t5"));

    // Another student logs in: the node starts closed and lists that student's phrases.
    main.btnChangeUser->click();
    logIn(1);
    EXPECT_EQ(reviewNode(), review);
    EXPECT_EQ(tree().childCount(review), 0);
    EXPECT_EQ(tree().image(review), TreeImage::FolderClosed);
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("t1"));
}

TEST_F(ReviewTest, WithNothingDueItSaysWhenTheNextIsDueOrThatNothingWasAnswered) {
    port.setDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    answer("Bob Brown", "food.ger", 3, true, "2026-03-10", "11:00:00");  // due the 11th, 11:00
    answer("Bob Brown", "food.ger", 4, true, "2026-03-10", "11:00:00");
    answer("Bob Brown", "food.ger", 4, true, "2026-03-10", "11:30:00");  // the 12th
    FrmMain& main = start(2);
    clickReview();
    ASSERT_EQ(tree().childCount(reviewNode()), 1);
    const int placeholder = tree().firstChild(reviewNode());
    EXPECT_EQ(tree().tag(placeholder), kTagIgnore);
    EXPECT_EQ(
        tree().text(placeholder),
        nextReviewText(QStringLiteral("Caption 202"), QDateTime(QDate(2026, 3, 11), QTime(11, 0))));

    // An activity started on it has nothing to study.
    port.answerNext(MsgAnswer::OK);
    clickActivity(0);
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.text, QStringLiteral("Caption 203"));
    EXPECT_TRUE(port.startedPrograms().empty());

    main.btnChangeUser->click();
    logIn(1);
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("Caption 201"));
}

TEST_F(ReviewTest, PhrasesAndSubjectsGoneOrChangedSinceAreLeftOut) {
    addSubject(QStringLiteral("gone.ger"), 3);
    addSubject(QStringLiteral("other.ger"), 3, "lrvspa");  // now of another edition
    addSubject(QStringLiteral("broken.ger"), 3);
    const struct {
        const char* file;
        long long phrase;
    } answered[] = {{"food.ger", 3},   {"gone.ger", 1}, {"food.ger", 99}, {"other.ger", 2},
                    {"broken.ger", 1}, {"home.ger", 6}, {"", 1}};
    int minute = 0;
    for (const auto& a : answered) {
        answer("Bob Brown", a.file, a.phrase, false, "2026-03-01",
               QStringLiteral("08:%1:00").arg(minute++, 2, 10, QLatin1Char('0')).toStdString());
    }
    QFile::remove(m_installed + QStringLiteral("gone.ger"));
    {
        QFile broken(m_installed + QStringLiteral("broken.ger"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a database any more");
    }
    start(2);
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("t3", "t6"));
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(ReviewTest, AnActivityStartedOnTheNodeStudiesExactlyThePhrasesListed) {
    // Twelve due phrases: the ten most overdue are listed and studied.
    for (int n = 1; n <= 12; ++n) {
        answer("Bob Brown", n % 2 ? "food.ger" : "home.ger", (n + 1) / 2, false, "2026-03-01",
               QStringLiteral("%1:00:00").arg(n + 8, 2, 10, QLatin1Char('0')).toStdString());
    }
    start(2);
    clickReview();
    // The ten, and a last line that says how many are due in all.
    const std::vector<QString> shown = listed();
    EXPECT_THAT(shown, ElementsAre("t1", "t1", "t2", "t2", "t3", "t3", "t4", "t4", "t5", "t5",
                                   "Caption 204 12"));
    const std::vector<int> phrases = tree().children(reviewNode());
    ASSERT_EQ(phrases.size(), 11u);
    EXPECT_EQ(tree().tag(phrases[10]), kTagIgnore);
    tree().clickNode(phrases[4]);  // a phrase selected stands for its set
    clickActivity(0);
    ASSERT_EQ(port.startedPrograms().size(), 1u);
    EXPECT_EQ(tree().selectedIndex(), reviewNode());

    const QStringList lines = studySetLines();
    ASSERT_EQ(lines.size(), 15 + 4 * 10);
    EXPECT_EQ(lines[5], QStringLiteral("Bob Brown"));
    EXPECT_EQ(lines[6], QStringLiteral("Caption 200"));
    EXPECT_EQ(lines[7], QStringLiteral("10"));
    QFile keys(modMain::studyKeysFilePath());
    ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
    QStringList keyLines = QString::fromUtf8(keys.readAll()).split(QStringLiteral("\r\n"));
    keyLines.removeLast();
    for (int slot = 1; slot <= 10; ++slot) {
        SCOPED_TRACE(slot);
        const QString tag = tree().tag(phrases[size_t(slot - 1)]);
        EXPECT_EQ(lines[15 + 4 * (slot - 1)], '"' + tagElement(tag, 2) + '"');
        EXPECT_EQ(lines[16 + 4 * (slot - 1)], '"' + tagElement(tag, 3) + '"');
        EXPECT_EQ(keyLines[slot - 1], tagElement(tag, 1) + '\t' + tagElement(tag, 0));
        QFile sound(modMain::studySoundFilePath(slot));
        ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
        EXPECT_EQ(sound.size(), qint64(content::tinyWav(100 + tagElement(tag, 1).toUInt()).size()));
    }
}

TEST_F(ReviewTest, MissedCardsComeBackUntilKnownAndAgainTheNextDay) {
    FrmMain& main = start(2);
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("Caption 201"));
    clickReview();  // closed again
    EXPECT_THAT(listed(), ElementsAre());

    // Flash cards on "Food": three cards not known.
    tree().clickNode(TreeNode::InstalledSubjects);
    const std::vector<int> subjects = tree().children(TreeNode::InstalledSubjects);
    tree().clickNode(subjects[0]);
    ASSERT_EQ(tree().text(subjects[0]), QStringLiteral("Food"));
    clickActivity(0);
    ASSERT_EQ(port.startedPrograms().size(), 1u);
    ASSERT_TRUE(studyFlashCards({2, 5, 9}));

    // The review lists those three.
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("t2", "t5", "t9"));

    // Known in a review run a few minutes later, they leave the list.
    port.advance(5 * 60);
    clickActivity(0);
    ASSERT_EQ(port.startedPrograms().size(), 2u);
    EXPECT_EQ(studySetLines().value(6), QStringLiteral("Caption 200"));
    EXPECT_EQ(studySetLines().value(7), QStringLiteral("3"));
    ASSERT_TRUE(studyFlashCards({}));
    clickReview();
    // The next due are the cards known in the first session, a day after it.
    EXPECT_THAT(listed(), ElementsAre(nextReviewText(QStringLiteral("Caption 202"),
                                                     QDateTime(QDate(2026, 3, 3), QTime(9, 30)))));

    // A day after the review they are due again, after the cards known at once (due earlier).
    // The open list says when the next is due; that moment has come, so a click reads it again.
    port.advance(24 * 3600);
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("t1", "t3", "t4", "t6", "t7", "t8", "t10", "t2", "t5", "t9"));
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(ReviewTest, TheOpenListIsReadAgainWhenAnActivityEndsOrWhenClickedOutOfDate) {
    FrmMain& main = start(2);
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("Caption 201"));

    // Flash cards on "Food" with the list open: three cards not known.
    tree().clickNode(TreeNode::InstalledSubjects);
    const int food = tree().children(TreeNode::InstalledSubjects)[0];
    tree().clickNode(food);
    clickActivity(0);
    ASSERT_EQ(port.startedPrograms().size(), 1u);
    ASSERT_TRUE(studyFlashCards({2, 5, 9}));
    EXPECT_THAT(listed(), ElementsAre("Caption 201")) << "the activity has not ended yet";
    port.endStartedProgram(0);
    EXPECT_THAT(listed(), ElementsAre("t2", "t5", "t9"));
    EXPECT_TRUE(tree().expanded(reviewNode()));

    // Studied again, its end not noticed: a click on the open list reads it again and keeps it
    // open; the next click, on a list up to date, closes it.
    tree().clickNode(food);
    clickActivity(0);
    ASSERT_EQ(port.startedPrograms().size(), 2u);
    ASSERT_TRUE(studyFlashCards({1, 2}));
    EXPECT_THAT(listed(), ElementsAre("t2", "t5", "t9"));
    clickReview();
    EXPECT_THAT(listed(), ElementsAre("t1", "t2"));
    EXPECT_TRUE(tree().expanded(reviewNode()));
    clickReview();
    EXPECT_THAT(listed(), ElementsAre());

    // The end of an activity leaves a closed list closed.
    port.endStartedProgram(1);
    EXPECT_THAT(listed(), ElementsAre());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(ReviewTest, TheNodeIsInSightAfterTheLogin) {
    for (int n = 1; n <= 20; ++n) {
        addSubject(QStringLiteral("s%1.ger").arg(n, 2, 10, QLatin1Char('0')), 1);
    }
    auto inSight = [this](int node) {
        const QRect drawn = tree().nodeRect(node);
        return !drawn.isEmpty() && tree().viewport()->rect().contains(drawn);
    };
    // The installed subjects open, as a student leaves them before a change of user.
    FrmMain& main = start(2);
    tree().setExpanded(TreeNode::InstalledSubjects, true);
    tree().scrollToTop();
    QCoreApplication::processEvents();
    ASSERT_FALSE(inSight(reviewNode())) << "the tree is longer than its window";
    main.btnChangeUser->click();
    logIn(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inSight(reviewNode()));
    EXPECT_TRUE(tree().expanded(TreeNode::InstalledSubjects)) << "the tree is as it was left";
}

TEST_F(ReviewTest, ManyAnswersOfPhrasesGoneOpenEachSubjectOnceAndOddRowsAreSkipped) {
    port.setDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    answer("Bob Brown", "food.ger", 3, false, "2026-03-01", "08:00:00");
    {
        std::vector<data::AnswerRow> gone;
        for (long long n = 1; n <= 300; ++n) {
            gone.push_back({"Bob Brown", "food.ger", 1000 + n, false, "2026-03-01", "09:00:00"});
            gone.push_back({"Bob Brown", "home.ger", 2000 + n, false, "2026-03-01", "09:00:00"});
            gone.push_back({"Bob Brown", "gone.ger", n, false, "2026-03-01", "09:00:00"});
        }
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::Transaction transaction(cn);
        data::addAnswers(cn, gone);
        // Rows another program wrote, that no reading makes sense of.
        cn.execute(
            "INSERT INTO tblAnswers (tName, tSubjectFile, nPhrase, bRight, nDate, nTime) VALUES "
            "('Bob Brown', 'food.ger', 'abc', 0, '2026-03-01', '07:00:00'), "
            "('Bob Brown', 'food.ger', 1e308, 0, '2026-03-01', '07:00:00'), "
            "('Bob Brown', 'food.ger', 3, 'true', '2026-03-10', '07:00:00')");
        transaction.commit();
    }
    start(2);
    const long long before = data::openStatistics().opens;
    clickReview();
    const long long opens = data::openStatistics().opens - before;
    EXPECT_THAT(listed(), ElementsAre("t3"));
    // The user database, and each subject file once: food, home, and the one gone.
    EXPECT_LE(opens, 4);
    EXPECT_TRUE(port.messages().empty());
}

// Not a test but a camera: the main window with English texts and a few phrases due, the review
// node open, saved for the docs. Run by hand:
//   LRV_SCREENSHOT=docs/screenshots/review.png build/test/tests_activities
//     --gtest_also_run_disabled_tests --gtest_filter='*ReviewCamera*'
class ReviewCamera : public ReviewTest {
protected:
    ProgramFolderOptions folderOptions() const override {
        ProgramFolderOptions options;
        options.captionCount = 202;
        options.captions = {{2, "Installed subjects"},
                            {14, "Select a subject"},
                            {15, "Select an activity"},
                            {62, "Welcome to"},
                            {65, "Create virtual subjects"},
                            {91, "Level"},
                            {99, "Change user"},
                            {114, "Download more activities"},
                            {117, "Random subject"},
                            {119, "Random phrases"},
                            {142, "Open subjects folder"},
                            {200, "Phrases to review"},
                            {201, "Nothing to review yet"},
                            {202, "Nothing to review now. Next review:"}};
        return options;
    }
};

TEST_F(ReviewCamera, DISABLED_ThePhrasesToReviewOpen) {
    const std::vector<std::pair<std::string, std::string>> food = {
        {"Ich habe Hunger.", "I am hungry."},
        {"Das Brot ist frisch.", "The bread is fresh."},
        {"Einen Kaffee, bitte.", "A coffee, please."},
        {"Die Suppe ist heiß.", "The soup is hot."},
        {"Wir essen um sieben.", "We eat at seven."},
        {"Ich trinke Wasser.", "I drink water."}};
    const std::vector<std::pair<std::string, std::string>> home = {
        {"Das ist mein Zimmer.", "This is my room."},
        {"Die Tür ist offen.", "The door is open."},
        {"Wo ist die Küche?", "Where is the kitchen?"}};
    for (const auto& [file, phrases] :
         {std::pair{"Food_and_drink.ger", food}, std::pair{"At_home.ger", home}}) {
        std::vector<content::PhraseRow> rows;
        for (const auto& [phrase, translation] : phrases) {
            rows.push_back({phrase, translation, "", content::tinyWav(200), 0});
        }
        content::makeInstalledSubject((m_installed + file).toStdString(), "lrvger", rows);
    }
    // The shipped activities' buttons.
    const QString activities = m_program + QStringLiteral("Activities/");
    for (const auto& [program, art] : {std::pair{"Flashcards.exe", activity::ButtonArt::Flashcards},
                                       std::pair{"ListeningQuiz.exe", activity::ButtonArt::Quiz}}) {
        if (!QFile::exists(activities + QString::fromLatin1(program))) {
            addActivity(QString::fromLatin1(program));
        }
        const QString cfg = ActivityPanel::configPath(activities, QString::fromLatin1(program));
        QFile::remove(cfg);
        auto picture = [art](bool lit) {
            const QByteArray png = activity::buttonPicture(art, QStringLiteral("English"), lit);
            return content::Bytes(png.begin(), png.end());
        };
        content::makeActivityConfig(cfg.toStdString(), picture(false), picture(true),
                                    picture(false), picture(true));
    }
    port.setDateTime(QDateTime(QDate(2026, 3, 10), QTime(18, 0)));
    answer("Bob Brown", "Food_and_drink.ger", 2, false, "2026-03-10", "17:20:00");
    answer("Bob Brown", "At_home.ger", 3, false, "2026-03-09", "19:05:00");
    answer("Bob Brown", "Food_and_drink.ger", 4, true, "2026-03-08", "17:00:00");
    answer("Bob Brown", "Food_and_drink.ger", 5, false, "2026-03-10", "17:20:00");
    answer("Bob Brown", "At_home.ger", 1, true, "2026-03-10", "17:20:00");
    FrmMain& main = start(2);
    clickReview();
    tree().clickNode(tree().firstChild(reviewNode()));
    QCoreApplication::processEvents();
    const QString out = qEnvironmentVariable("LRV_SCREENSHOT", QStringLiteral("review.png"));
    EXPECT_TRUE(main.grab().save(out));
}

}  // namespace
}  // namespace lrv::test
