// The two activity programs, run headless on a study set written by the launcher's own code:
// scripted keys, the score row in the user database, and study sets they must refuse.

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <tuple>

#include "activities/study_set.h"
#include "activity_programs/flashcards_window.h"
#include "activity_programs/quiz_window.h"
#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "lrv-content/content_builder.h"
#include "support/app_fixture.h"

namespace lrv::test {
namespace {

using namespace lrv::activity;

// One tblscores row as the tests compare it: numberScore is read as a number, every other column
// as text.
struct ScoreRowSeen {
    std::string name, activity, subject, textScore;
    long long numberScore;
    std::string date, time;
};

// Each test starts from an empty Users.dat holding one user and a ten-phrase English study set;
// tests that need a different set call writeStudySet again, which overwrites the shared globals
// and the files.
class Programs : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        AppDataDir = makeFolder(QStringLiteral("appdata"));
        content::makeUserDatabase(usersPath().toStdString(), {{"Ana", "Díaz", "", 1}});
        writeStudySet(QStringLiteral("English"), 10);
    }
    void TearDown() override {
        modMain::Delete_Study_Files();
        AppFixture::TearDown();
    }
    QString usersPath() const { return AppDataDir + "Users.dat"; }

    // A study set of `count` phrases "Satz n" / "sentence n", written as the main menu does.
    void writeStudySet(const QString& learnerLanguage, int count) {
        ProgramCode = QStringLiteral("lrvger");
        ProductTitle = QStringLiteral("Lorvanta German");
        LearnerLanguage = learnerLanguage;
        TargetLanguage = QStringLiteral("German");
        CurrentUser = QStringLiteral("Ana Díaz");
        // The leading blank and the quotes check that the subject reaches tblscores unchanged, as
        // the first flash-card test expects.
        modMain::StudySubjectText = QStringLiteral(" At \"the\" Station");
        EditionLevel = 2;
        StudySet.assign(11, StudyItem{});
        for (int n = 1; n <= count; ++n) {
            StudyItem& item = StudySet[size_t(n)];
            item.position = n;
            item.phrase = QStringLiteral("Satz %1").arg(n);
            item.translation = QStringLiteral("sentence %1").arg(n);
            // The second translation lets the quiz test check that a further choice that merely
            // repeats it is never offered.
            item.translation2 = QStringLiteral("phrase %1").arg(n);
            item.soundFile = modMain::studySoundFilePath(n);
            const content::Bytes wav = content::tinyWav(80);
            QFile f(item.soundFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(wav.data()), qint64(wav.size()));
        }
        StudyCount = short(count);
        // The further choices are a shared global, so they are cleared here; otherwise choices set
        // by one call would be written with the next study set.
        modMain::StudyFurtherChoices.clear();
        modMain::Write_Study_File();
    }

    std::vector<ScoreRowSeen> scores() {
        data::Connection c(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::Recordset rs(c, "Select * from tblscores");
        std::vector<ScoreRowSeen> rows;
        while (!rs.eof()) {
            // The brace list follows ScoreRowSeen's member order, so the columns must stay in that
            // order.
            rows.push_back({rs.field("tName").text(), rs.field("tActivity").text(),
                            rs.field("tSubject").text(), rs.field("textScore").text(),
                            rs.field("numberScore").number(), rs.field("nDate").text(),
                            rs.field("nTime").text()});
            rs.moveNext();
        }
        return rows;
    }

    // tblAnswers, one line per row: name|file|phrase|right|date|time.
    std::vector<std::string> answers() {
        data::Connection c(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::Recordset rs(c, "Select * from tblAnswers");
        std::vector<std::string> rows;
        while (!rs.eof()) {
            // Fields are joined with '|' in a fixed order, so answerLine can build the expected
            // strings.
            rows.push_back(rs.field("tName").text() + "|" + rs.field("tSubjectFile").text() + "|" +
                           rs.field("nPhrase").text() + "|" + rs.field("bRight").text() + "|" +
                           rs.field("nDate").text() + "|" + rs.field("nTime").text());
            rs.moveNext();
        }
        return rows;
    }

    // Gives phrase n of the study set the key "<odd|even>.ger", number 100 + n, and writes the
    // study set again (with its keys file) as the main menu does.
    void keyStudySet() {
        // Odd positions get odd.ger and even ones even.ger; for example, phrase 4 becomes number
        // 104 of even.ger.
        for (int n = 1; n <= StudyCount; ++n) {
            StudySet[size_t(n)].subjectFile = n % 2 ? QStringLiteral("odd.ger") : "even.ger";
            StudySet[size_t(n)].phraseNo = 100 + n;
        }
        // The study file is written again so that the keys file reflects the new subject files and
        // numbers.
        modMain::Write_Study_File();
    }
    // For example, answerLine(3, false) gives the user, odd.ger, 103, 0, and the fixed clock's
    // date and time.
    static std::string answerLine(int n, bool right) {
        return std::string("Ana Díaz|") + (n % 2 ? "odd.ger" : "even.ger") + "|" +
               std::to_string(100 + n) + "|" + (right ? "1" : "0") + "|2026-12-12|21:05:09";
    }

    template <class Window>
    std::unique_ptr<Window> open(std::function<std::unique_ptr<Window>(StudySetFile)> make) {
        // made keeps the concrete type across the upcast. If openActivity refuses the set before
        // the factory runs, made stays null and an empty pointer comes back, which the tests check
        // with ASSERT_TRUE.
        Window* made = nullptr;
        auto window = openActivity(modMain::studySetFileName(), [&](StudySetFile set) {
            auto w = make(std::move(set));
            made = w.get();
            // A fixed clock makes the nDate and nTime columns predictable.
            w->clock = [] { return QDateTime(QDate(2026, 12, 12), QTime(21, 5, 9)); };
            return std::unique_ptr<ActivityWindow>(std::move(w));
        });
        // The base-class owner releases the object, and the same object is handed back as a Window
        // owner, so it is owned once.
        window.release();
        return std::unique_ptr<Window>(made);
    }

    // QTest::keyClick sends both a press and a release to w.
    static void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
    // Turns each of the ten cards and says it was known.
    static void knowAllCards(QWidget* cards) {
        // The loop runs exactly ten times, so this helper fits only a ten-phrase study set.
        for (int n = 1; n <= 10; ++n) {
            key(cards, Qt::Key_Space);
            key(cards, Qt::Key_1);
        }
    }
    static QString labelText(QWidget* w, const char* name) {
        auto* label = w->findChild<QLabel*>(QLatin1String(name));
        return label != nullptr ? label->text() : QStringLiteral("<no %1>").arg(name);
    }
    static QPushButton* button(QWidget* w, const QString& name) {
        return w->findChild<QPushButton*>(name);
    }
    // The random source always returns 0.0, so option order depends only on the shuffle's handling
    // of that value.
    static std::unique_ptr<QuizWindow> quiz(Programs& test) {
        return test.open<QuizWindow>([](StudySetFile s) {
            // Always the first option for a draw: the right answer moves with the shuffle.
            return std::make_unique<QuizWindow>(std::move(s), [] { return 0.0; });
        });
    }
    // The sound files played so far, by slot number (0 for another file).
    std::vector<int> soundSlots() const {
        std::vector<int> found;
        for (const PlayedSound& s : port.sounds()) {
            int slot = 0;
            for (int n = 1; n <= 10; ++n) {
                // The last matching slot wins, and a path that matches no study sound stays 0.
                slot = s.path == modMain::studySoundFilePath(n) ? n : slot;
            }
            found.push_back(slot);
        }
        return found;
    }
};

TEST_F(Programs, FlashCardsWithASecondRoundRecordTheCardsKnownAtTheFirstTry) {
    auto window = open<FlashcardsWindow>(
        [](StudySetFile s) { return std::make_unique<FlashcardsWindow>(std::move(s)); });
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Flash cards - Lorvanta German"));
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(window->phraseLabel()->text(), QStringLiteral("Satz %1").arg(n));
        EXPECT_TRUE(window->translationLabel()->text().isEmpty());
        key(window.get(), Qt::Key_Space);
        EXPECT_EQ(window->translationLabel()->text(), QStringLiteral("sentence %1").arg(n));
        // Cards 3, 6 and 9 get Key_2 (not known) and the rest get Key_1, so seven are known at the
        // first try: 7/10, stored as 70.
        key(window.get(), n % 3 == 0 ? Qt::Key_2 : Qt::Key_1);  // misses 3, 6 and 9
    }
    // The second round brings back the three missed cards, in order.
    for (int n : {3, 6, 9}) {
        ASSERT_FALSE(window->finished());
        EXPECT_EQ(window->phraseLabel()->text(), QStringLiteral("Satz %1").arg(n));
        // In the second round, Return turns the card and Y marks it known, as alternatives to
        // Space and 1.
        key(window.get(), Qt::Key_Return);
        key(window.get(), Qt::Key_Y);
    }
    EXPECT_TRUE(window->finished());
    EXPECT_TRUE(window->scoreWritten());

    const auto rows = scores();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Ana Díaz");
    EXPECT_EQ(rows[0].activity, "Flash cards");
    EXPECT_EQ(rows[0].subject, " At \"the\" Station");
    EXPECT_EQ(rows[0].textScore, "7/10");
    EXPECT_EQ(rows[0].numberScore, 70);
    EXPECT_EQ(rows[0].date, "2026-12-12");
    EXPECT_EQ(rows[0].time, "21:05:09");

    // Every card played its own sound when shown; R plays it again. Nothing is written twice.
    ASSERT_EQ(port.sounds().size(), 13u);
    EXPECT_EQ(port.sounds()[0].path, modMain::studySoundFilePath(1));
    EXPECT_EQ(port.sounds()[10].path, modMain::studySoundFilePath(3));
    // A key after the end must not write a second score row.
    key(window.get(), Qt::Key_1);
    EXPECT_EQ(scores().size(), 1u);
}

TEST_F(Programs, FlashCardsRecordTheFirstAnswerToEachCardBesideTheScore) {
    keyStudySet();
    auto window = open<FlashcardsWindow>(
        [](StudySetFile s) { return std::make_unique<FlashcardsWindow>(std::move(s)); });
    ASSERT_TRUE(window);
    for (int n = 1; n <= 10; ++n) {
        key(window.get(), Qt::Key_Space);
        key(window.get(), n % 3 == 0 ? Qt::Key_2 : Qt::Key_1);
    }
    // Only the first answer to each card is recorded, so the second-round knowns leave cards 3, 6
    // and 9 at 0.
    for (int n = 0; n < 3; ++n) {  // known in the second round: that does not count
        key(window.get(), Qt::Key_Space);
        key(window.get(), Qt::Key_1);
    }
    ASSERT_TRUE(window->scoreWritten());
    std::vector<std::string> expected;
    for (int n = 1; n <= 10; ++n) {
        expected.push_back(answerLine(n, n % 3 != 0));
    }
    EXPECT_EQ(answers(), expected);
    EXPECT_EQ(scores().size(), 1u);
}

TEST_F(Programs, TheListeningQuizRecordsEachFirstChoice) {
    keyStudySet();
    auto window =
        open<QuizWindow>([](StudySetFile s) { return std::make_unique<QuizWindow>(std::move(s)); });
    ASSERT_TRUE(window);
    std::vector<std::string> expected;
    for (int n = 1; n <= 10; ++n) {
        // The option list is read before each answer because its order changes between questions.
        const int right = int(window->options().indexOf(window->rightAnswer()));
        const bool pickRight = n == 2 || n > 7;
        // Questions 2, 8, 9 and 10 are answered right. A wrong pick is the next option modulo 4;
        // for example, with right = 3 it presses Key_1.
        key(window.get(), Qt::Key(Qt::Key_1 + (pickRight ? right : (right + 1) % 4)));
        key(window.get(), Qt::Key(Qt::Key_1 + right));  // a second choice counts for nothing
        key(window.get(), Qt::Key_Return);
        expected.push_back(answerLine(n, pickRight));
    }
    ASSERT_TRUE(window->scoreWritten());
    EXPECT_EQ(answers(), expected);
}

// With a keys file that does not fit the study set, no answers are written, but the score still
// is.
TEST_F(Programs, WithoutFittingKeysOnlyTheScoreIsRecorded) {
    struct Case {
        const char* what;
        std::function<QByteArray(QByteArray)> change;  // of the keys file; empty: no file
    };
    const Case cases[] = {
        {"no keys file", nullptr},
        {"a line short", [](QByteArray b) { return b.left(b.lastIndexOf("110\t")); }},
        {"a line too many", [](QByteArray b) { return b + "111\todd.ger\r\n"; }},
        {"no number", [](QByteArray b) { return b.replace("104\t", "four\t"); }},
        {"no TAB", [](QByteArray b) { return b.replace("104\t", "104 "); }},
        {"no subject", [](QByteArray b) { return b.replace("104\teven.ger", "104\t"); }},
    };
    keyStudySet();
    const QString keysPath = modMain::studyKeysFilePath();
    QFile good(keysPath);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray keys = good.readAll();
    good.close();
    // Checks the layout the cases edit: number, TAB, subject file, CRLF per line.
    ASSERT_TRUE(keys.startsWith("101\todd.ger\r\n102\teven.ger\r\n"));
    int played = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first, so the case without a change function runs with no keys file
        // at all.
        QFile::remove(keysPath);
        if (c.change) {
            QFile f(keysPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.change(keys));
        }
        auto window = open<FlashcardsWindow>(
            [](StudySetFile s) { return std::make_unique<FlashcardsWindow>(std::move(s)); });
        ASSERT_TRUE(window);
        knowAllCards(window.get());
        EXPECT_TRUE(window->scoreWritten());
        // The database is not reset between cases, so score rows build up: after the third case
        // there are three.
        EXPECT_EQ(scores().size(), size_t(++played));
        EXPECT_TRUE(answers().empty());
    }
}

TEST_F(Programs, TheScoreAndItsAnswersAreSavedTogetherOrNotAtAll) {
    keyStudySet();
    {
        data::Connection c(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        c.execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON tblAnswers WHEN NEW.nPhrase = 107 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    auto window = open<FlashcardsWindow>(
        [](StudySetFile s) { return std::make_unique<FlashcardsWindow>(std::move(s)); });
    ASSERT_TRUE(window);
    // Queues the OK answer for the failure message box, so the test does not block on it.
    port.answerNext(MsgAnswer::OK);
    knowAllCards(window.get());
    EXPECT_FALSE(window->scoreWritten());
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.startsWith(
        QStringLiteral("Your score could not be saved:")));
    // Neither table has rows, so the score and the first six answers were undone together with the
    // refused seventh.
    EXPECT_TRUE(scores().empty());
    EXPECT_TRUE(answers().empty());
}

TEST_F(Programs, FlashCardsForSpanishSpeakersNameTheirKeysInSpanish) {
    writeStudySet(QStringLiteral("Spanish"), 10);
    auto window = open<FlashcardsWindow>(
        [](StudySetFile s) { return std::make_unique<FlashcardsWindow>(std::move(s)); });
    ASSERT_TRUE(window);
    QStringList buttons;
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        buttons << button->text();
    }
    // On failure, all button texts are printed joined by '|'.
    EXPECT_TRUE(buttons.contains(QStringLiteral("Dar la vuelta  [Espacio]")))
        << buttons.join(QLatin1Char('|')).toStdString();
    // No button may keep the English key name.
    EXPECT_FALSE(buttons.join(QLatin1Char('|')).contains(QStringLiteral("Space")));
}

TEST_F(Programs, TheListeningQuizCountsTheRightChoicesInSpanish) {
    writeStudySet(QStringLiteral("Spanish"), 10);
    // Each draw takes the fractional part of next × 7.31: the first gives 0.37 × 7.31 = 2.7047, so
    // 0.7047.
    double next = 0.37;
    auto window = open<QuizWindow>([&next](StudySetFile s) {
        return std::make_unique<QuizWindow>(std::move(s), [&next] {
            next = next * 7.31 - int(next * 7.31);
            return next;
        });
    });
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Escucha y elige - Lorvanta German"));
    for (int n = 1; n <= 10; ++n) {
        const QStringList options = window->options();
        ASSERT_EQ(options.size(), 4);
        // removeDuplicates returns how many it removed, so 0 means the four options are distinct.
        EXPECT_EQ(QStringList(options).removeDuplicates(), 0);
        const int right = int(options.indexOf(QStringLiteral("sentence %1").arg(n)));
        ASSERT_GE(right, 0);
        // Questions 1 to 6 are right and 7 to 10 wrong, giving 6/10, stored as 60.
        const int pick = n <= 6 ? right : (right + 1) % 4;  // six right, four wrong
        key(window.get(), Qt::Key(Qt::Key_1 + pick));
        EXPECT_TRUE(window->answered());
        // After the first choice, pressing Key_3 changes nothing, even when it is a different
        // option.
        key(window.get(), Qt::Key_3);  // a second choice counts for nothing
        key(window.get(), Qt::Key_Return);
    }
    EXPECT_TRUE(window->finished());
    const auto rows = scores();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].activity, "Escucha y elige");
    EXPECT_EQ(rows[0].textScore, "6/10");
    EXPECT_EQ(rows[0].numberScore, 60);
}

TEST_F(Programs, HearItAgainPlaysTheCurrentPhraseOnceMoreInBothPrograms) {
    // Three phrases keep the sound list short. The inner block destroys the flash-card window
    // before the quiz opens.
    writeStudySet(QStringLiteral("English"), 3);
    {
        auto cards = open<FlashcardsWindow>(
            [](StudySetFile s) { return std::make_unique<FlashcardsWindow>(std::move(s)); });
        ASSERT_TRUE(cards);
        EXPECT_EQ(soundSlots(), std::vector<int>({1}));
        key(cards.get(), Qt::Key_R);
        key(cards.get(), Qt::Key_Space);
        key(cards.get(), Qt::Key_1);  // on to card 2, which is heard
        for (QPushButton* b : cards->findChildren<QPushButton*>()) {
            if (b->text().startsWith(QStringLiteral("Hear it again"))) {
                b->click();
            }
        }
        // Card 1 on opening, R for card 1 again, card 2 when shown, then the button for card 2
        // again.
        EXPECT_EQ(soundSlots(), std::vector<int>({1, 1, 2, 2}));
        for (const PlayedSound& s : port.sounds()) {
            // Every sound, replays included, is played with the same Async and NoDefault flags.
            EXPECT_EQ(s.flags, SoundFlags::Async | SoundFlags::NoDefault);
        }
    }
    // Sounds from the flash cards stay in the port, so only those after this point are compared.
    const size_t before = port.sounds().size();
    auto window = quiz(*this);
    ASSERT_TRUE(window);
    key(window.get(), Qt::Key_1);
    key(window.get(), Qt::Key_Return);  // question 2
    key(window.get(), Qt::Key_R);
    const std::vector<int> all = soundSlots();
    EXPECT_EQ(std::vector<int>(all.begin() + std::ptrdiff_t(before), all.end()),
              std::vector<int>({1, 2, 2}));
    EXPECT_FALSE(window->phraseShown());
}

TEST_F(Programs, AQuizPhraseThatCannotBeHeardIsShownInstead) {
    writeStudySet(QStringLiteral("English"), 3);
    // Phrase 2 has no recording: its sound file is empty.
    QFile(modMain::studySoundFilePath(2)).resize(0);
    auto window = quiz(*this);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->phraseShown());
    EXPECT_EQ(labelText(window.get(), "lblQuestion"),
              QStringLiteral("Which is the translation of what you hear?"));
    key(window.get(), Qt::Key_1);
    key(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->phraseShown());
    EXPECT_EQ(labelText(window.get(), "lblPhrase"), QStringLiteral("Satz 2"));
    EXPECT_EQ(labelText(window.get(), "lblQuestion"),
              QStringLiteral("This phrase cannot be heard, so read it. Which is its translation?"));
    // R on a phrase that cannot be heard leaves it shown.
    key(window.get(), Qt::Key_R);  // still nothing to hear
    EXPECT_TRUE(window->phraseShown());
    key(window.get(), Qt::Key_1);
    key(window.get(), Qt::Key_Return);
    // Each question is judged anew, so phrase 3 is heard rather than shown.
    EXPECT_FALSE(window->phraseShown()) << "phrase 3 is heard again";

    // Without a sound device no phrase can be heard: every one is shown, and still counts.
    port.setSoundOutput(false);
    auto silent = quiz(*this);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(silent->phraseShown()) << n;
        EXPECT_EQ(labelText(silent.get(), "lblPhrase"), QStringLiteral("Satz %1").arg(n));
        key(silent.get(), Qt::Key(Qt::Key_1 + silent->options().indexOf(silent->rightAnswer())));
        key(silent.get(), Qt::Key_Return);
    }
    EXPECT_TRUE(silent->finished());
    ASSERT_EQ(scores().size(), 1u);
    EXPECT_EQ(scores()[0].textScore, "3/3");
}

TEST_F(Programs, TheQuizCountsQuestionsInTheLearnersLanguage) {
    // Each language rewrites the two-phrase set before its quiz opens, so the progress text
    // follows LearnerLanguage.
    for (const auto& [language, first, last] :
         {std::tuple<QString, QString, QString>{"English", "Question 1 of 2", "Question 2 of 2"},
          {"Spanish", "Pregunta 1 de 2", "Pregunta 2 de 2"}}) {
        writeStudySet(language, 2);
        auto window = quiz(*this);
        ASSERT_TRUE(window);
        EXPECT_EQ(labelText(window.get(), "lblProgress"), first);
        key(window.get(), Qt::Key_1);
        key(window.get(), Qt::Key_Return);
        EXPECT_EQ(labelText(window.get(), "lblProgress"), last);
    }
}

TEST_F(Programs, AnAnswerMarksTheChosenAndTheRightOption) {
    // Four phrases give four options for each question.
    writeStudySet(QStringLiteral("English"), 4);
    auto window = quiz(*this);
    ASSERT_TRUE(window);
    struct Case {
        bool pickRight;
    };
    // The same window answers question 1 wrong and question 2 right, with Return between the two.
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.pickRight);
        const int right = int(window->options().indexOf(window->rightAnswer()));
        ASSERT_GE(right, 0);
        // A wrong choice is the option after the right one; for example, right = 3 marks
        // btnOption1 as the wrong choice.
        const int chosen = c.pickRight ? right : (right + 1) % 4;
        for (int k = 0; k < 4; ++k) {
            QPushButton* option = button(window.get(), QStringLiteral("btnOption%1").arg(k + 1));
            // The marks from the previous question must be cleared once the next one appears.
            EXPECT_TRUE(option->styleSheet().isEmpty()) << "unmarked before the answer";
            EXPECT_TRUE(option->accessibleDescription().isEmpty());
        }
        key(window.get(), Qt::Key(Qt::Key_1 + chosen));
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            QPushButton* option = button(window.get(), QStringLiteral("btnOption%1").arg(k + 1));
            // The plain text is the 1-based number, a dot, two blanks and the option, for example
            // "2.  sentence 3".
            const QString plain = QStringLiteral("%1.  %2").arg(k + 1).arg(window->options()[k]);
            if (k == right) {
                EXPECT_EQ(option->text(), QStringLiteral("\u2714 ") + plain);
                EXPECT_TRUE(option->styleSheet().contains(QStringLiteral("#1b7f3b")));
                // The accessible description carries the marking for screen readers as well as the
                // glyph and colour.
                EXPECT_EQ(option->accessibleDescription(),
                          c.pickRight ? QStringLiteral("the right answer, your choice")
                                      : QStringLiteral("the right answer"));
            } else if (k == chosen) {
                EXPECT_EQ(option->text(), QStringLiteral("\u2718 ") + plain);
                EXPECT_TRUE(option->styleSheet().contains(QStringLiteral("#b3261e")));
                EXPECT_EQ(option->accessibleDescription(), QStringLiteral("your choice"));
            } else {
                EXPECT_EQ(option->text(), plain);
                EXPECT_TRUE(option->styleSheet().isEmpty());
                EXPECT_TRUE(option->accessibleDescription().isEmpty());
            }
        }
        key(window.get(), Qt::Key_Return);
    }
}

// Two phrases give only two options; the list is not padded to four.
TEST_F(Programs, AQuizOfTwoPhrasesOffersTwoTranslations) {
    writeStudySet(QStringLiteral("English"), 2);
    auto window =
        open<QuizWindow>([](StudySetFile s) { return std::make_unique<QuizWindow>(std::move(s)); });
    ASSERT_TRUE(window);
    EXPECT_EQ(window->options().size(), 2);
    EXPECT_TRUE(window->options().contains(window->rightAnswer()));
}

TEST_F(Programs, TheQuizOffersFourChoicesWithTheFurtherTranslationsBesideTheSet) {
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    // One phrase and what the main menu found beside it: the same texts in other case or
    // blanks, its second translation, and empty lines are never offered.
    writeStudySet(QStringLiteral("English"), 1);
    // "SENTENCE 1" matches the right answer except for case, " phrase  1" is the second
    // translation with extra blanks, "Another" repeats "another" and "   " is blank, so the first
    // four that remain are offered: another, more and yet more beside sentence 1.
    modMain::StudyFurtherChoices = {QStringLiteral("SENTENCE 1"), QStringLiteral(" phrase  1"),
                                    QStringLiteral("another"),    QStringLiteral("Another"),
                                    QStringLiteral("   "),        QStringLiteral("more"),
                                    QStringLiteral("yet more"),   QStringLiteral("the last")};
    // The choices are a global read by the writer, so the study file is written again to include
    // them.
    modMain::Write_Study_File();
    {
        auto window = quiz(*this);
        ASSERT_TRUE(window);
        EXPECT_EQ(sorted(window->options()),
                  QStringList({"another", "more", "sentence 1", "yet more"}));
    }

    // Three phrases, the third reading as the first: the set's other translation comes before
    // those beside it, and the third's gives no second right answer to the first.
    writeStudySet(QStringLiteral("English"), 3);
    // The edit comes after writeStudySet, so the study file has to be written once more.
    StudySet[3].phrase = QStringLiteral("satz  1");
    modMain::StudyFurtherChoices = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    modMain::Write_Study_File();
    {
        auto window = quiz(*this);
        ASSERT_TRUE(window);
        // sentence 2 comes from the set before x and y. sentence 3 is left out because its phrase
        // reads as phrase 1 apart from case and blanks.
        EXPECT_EQ(sorted(window->options()), QStringList({"sentence 1", "sentence 2", "x", "y"}));
    }

    // A study set without the file (an older main menu) offers what the set holds.
    QFile::remove(modMain::studyChoicesFilePath());
    auto window = quiz(*this);
    ASSERT_TRUE(window);
    EXPECT_EQ(sorted(window->options()), QStringList({"sentence 1", "sentence 2"}));
}

TEST_F(Programs, TheQuizEndsWithTheScoreAlone) {
    writeStudySet(QStringLiteral("English"), 2);
    // With sound output off, every phrase is shown, so the final question's phrase must also be
    // cleared.
    port.setSoundOutput(false);  // every phrase is shown, the last one too
    auto window = quiz(*this);
    ASSERT_TRUE(window);
    auto* keys = window->findChild<QLabel*>(QStringLiteral("lblKeys"));
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE(keys->isHidden());
    for (int n = 1; n <= 2; ++n) {
        key(window.get(), Qt::Key(Qt::Key_1 + window->options().indexOf(window->rightAnswer())));
        key(window.get(), Qt::Key_Return);
    }
    ASSERT_TRUE(window->finished());
    EXPECT_FALSE(window->phraseShown());
    EXPECT_TRUE(labelText(window.get(), "lblPhrase").isEmpty());
    EXPECT_TRUE(keys->isHidden());
    // Once finished, the question label holds the score, which includes the count 2.
    EXPECT_TRUE(labelText(window.get(), "lblQuestion").contains(QLatin1String("2")));
}

TEST_F(Programs, AStudySetThatCannotBeUsedIsRefusedWithAClearMessage) {
    struct Case {
        const char* what;
        // A null change function means no study file is written at all.
        std::function<QByteArray(QByteArray)> change;  // of the good file's bytes; empty: no file
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, "The study set was not found:"},
        {"foreign", [](QByteArray) { return QByteArray("hello\r\nworld\r\n"); },
         "This file is not a study set of this course:"},
        {"count", [](QByteArray b) { return b.replace("\r\n10\r\n", "\r\nten\r\n"); },
         "The study set is damaged:"},
        {"cut short", [](QByteArray b) { return b.left(b.lastIndexOf("\"sentence 10\"")); },
         "The study set is damaged:"},
        {"unquoted", [](QByteArray b) { return b.replace("\"Satz 4\"", "Satz 4"); },
         "The study set is damaged:"},
        {"not EMPTY",
         [](QByteArray b) { return b.replace("EMPTY\r\nEMPTY\r\n 2 ", "EMPTY\r\nFULL\r\n 2 "); },
         "The study set is damaged:"},
    };
    // The bytes of the ten-phrase set written in SetUp, which each case changes.
    const QByteArray good = modMain::studySetText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(modMain::studySetFilePath());
        if (c.change) {
            QFile f(modMain::studySetFilePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.change(good));
        }
        const size_t before = port.messages().size();
        // Each refusal shows one message box, and this queued OK closes it.
        port.answerNext(MsgAnswer::OK);
        auto window = openActivity(modMain::studySetFileName(), [](StudySetFile s) {
            return std::unique_ptr<ActivityWindow>(
                std::make_unique<FlashcardsWindow>(std::move(s)));
        });
        EXPECT_FALSE(window);
        ASSERT_EQ(port.messages().size(), before + 1);
        const MessageRequest& shown = port.messages()[before].request;
        EXPECT_TRUE(shown.text.startsWith(QLatin1String(c.message))) << shown.text.toStdString();
        // The message names the study set's full path as well as the reason.
        EXPECT_TRUE(shown.text.contains(modMain::studySetFilePath()));
        EXPECT_EQ(shown.icon, MsgIcon::Critical);
    }
    // No window opened, so no score was written.
    EXPECT_TRUE(scores().empty());
}

TEST_F(Programs, AScoreThatCannotBeSavedIsReportedAndTheWindowStays) {
    // The database is removed, so saving the score fails at the end.
    QFile::remove(usersPath());
    auto window = open<FlashcardsWindow>(
        [](StudySetFile s) { return std::make_unique<FlashcardsWindow>(std::move(s)); });
    ASSERT_TRUE(window);
    port.answerNext(MsgAnswer::OK);
    knowAllCards(window.get());
    EXPECT_TRUE(window->finished());
    EXPECT_FALSE(window->scoreWritten());
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.startsWith(
        QStringLiteral("Your score could not be saved:")));
    // After the failure, the window stays open so the score can be saved again.
    EXPECT_TRUE(window->isVisible());

    // Saved again once the database is back: the button, then nothing more to save.
    QPushButton* again = button(window.get(), QStringLiteral("btnSaveAgain"));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isHidden());
    port.answerNext(MsgAnswer::OK);
    // Without a database, the button reports a second failure and stays visible.
    again->click();  // still no database: a second report, the button stays
    EXPECT_EQ(port.messages().size(), 2u);
    EXPECT_FALSE(again->isHidden());
    content::makeUserDatabase(usersPath().toStdString(), {{"Ana", "Díaz", "", 1}});
    // With the database recreated, the same button writes the score and then hides.
    again->click();
    EXPECT_TRUE(window->scoreWritten());
    EXPECT_TRUE(again->isHidden());
    ASSERT_EQ(scores().size(), 1u);
    EXPECT_EQ(scores()[0].textScore, "10/10");
    // Clicking again after a successful save writes nothing more and shows no message.
    again->click();
    EXPECT_EQ(scores().size(), 1u) << "written once";
    EXPECT_EQ(port.messages().size(), 2u);
}

TEST_F(Programs, TheQuizSavesAFailedScoreAgainWithTheKey) {
    writeStudySet(QStringLiteral("English"), 2);
    QFile::remove(usersPath());
    auto window = quiz(*this);
    ASSERT_TRUE(window);
    // S before the end has nothing to save and shows no message, since only one message is counted
    // at the end.
    key(window.get(), Qt::Key_S);  // nothing to save yet
    port.answerNext(MsgAnswer::OK);
    for (int n = 1; n <= 2; ++n) {
        key(window.get(), Qt::Key(Qt::Key_1 + window->options().indexOf(window->rightAnswer())));
        key(window.get(), Qt::Key_Return);
    }
    ASSERT_TRUE(window->finished());
    EXPECT_FALSE(window->scoreWritten());
    EXPECT_FALSE(button(window.get(), QStringLiteral("btnSaveAgain"))->isHidden());
    content::makeUserDatabase(usersPath().toStdString(), {{"Ana", "Díaz", "", 1}});
    // After the database is recreated, S saves the score just as the button does.
    key(window.get(), Qt::Key_S);
    EXPECT_TRUE(window->scoreWritten());
    ASSERT_EQ(scores().size(), 1u);
    EXPECT_EQ(scores()[0].textScore, "2/2");
    EXPECT_EQ(port.messages().size(), 1u);
}

}  // namespace
}  // namespace lrv::test
