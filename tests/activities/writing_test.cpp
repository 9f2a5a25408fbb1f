// The writing activity, run headless on a study set written by the launcher's own code: typed
// answers, the marks on the letters that differ, the letter buttons and their keys, the score
// row and the answers per phrase.

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "activities/program_fixture.h"
#include "activities/study_set.h"
#include "activity_programs/writing_window.h"

namespace lrv::test {
namespace {

using namespace lrv::activity;

// The tests rely on this order: the first phrase holds "ß" for the substitute check, and the
// second is the one answered wrongly and brought back.
const std::vector<StudyPair> kGerman = {
    {"Die Straße ist lang.", "The street is long."},
    {"Guten Morgen.", "Good morning."},
    {"Wo ist das Bad?", "Where is the bathroom?"},
    {"Ich heiße Anna.", "My name is Anna."},
};

class Writing : public ProgramFixture {
protected:
    // The window is built through the fixture's openWindow, which supplies the study set.
    std::unique_ptr<WritingWindow> open() {
        return openWindow<WritingWindow>(
            [](StudySetFile s) { return std::make_unique<WritingWindow>(std::move(s)); });
    }
    // Typing and then Return submits the answer. A further Return, sent separately by the tests,
    // moves on to the next phrase.
    static void type(WritingWindow& w, const QString& text) {
        QTest::keyClicks(w.answerBox(), text);
        QTest::keyClick(w.answerBox(), Qt::Key_Return);
    }
};

// Walks through one full session: a substitute accepted, a wrong answer marked, a second round for
// the missed phrase, then the score, the answer rows and the sounds.
TEST_F(Writing, FirstAnswersAreJudgedMarkedScoredAndRecorded) {
    writeStudySet(kGerman);
    auto window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Write it - Lorvanta German"));
    EXPECT_EQ(label(*window, "lblProgress"), QStringLiteral("Phrase 1 of 4"));
    EXPECT_EQ(label(*window, "lblTranslation"), QStringLiteral("The street is long."));
    EXPECT_EQ(label(*window, "lblQuestion"), QStringLiteral("Write what you hear. It means:"));

    // "ss" for "ß": right, and the right spelling shown.
    type(*window, QStringLiteral("Die Strasse ist lang."));
    // After checking, the box is read-only until Return moves on, so the judged text cannot be
    // edited.
    EXPECT_TRUE(window->checked());
    EXPECT_TRUE(window->answerBox()->isReadOnly());
    EXPECT_EQ(label(*window, "lblVerdict"),
              QString::fromUtf8("Right! It is written: Die Straße ist lang."));
    // A substitute answer is right, so no letter difference is listed.
    EXPECT_TRUE(label(*window, "lblDifferences").isEmpty());
    QTest::keyClick(window->answerBox(), Qt::Key_Return);

    // A wrong one: the letters that differ are marked and named.
    EXPECT_EQ(label(*window, "lblProgress"), QStringLiteral("Phrase 2 of 4"));
    EXPECT_TRUE(window->answerBox()->text().isEmpty());
    // "Gutn Morgan." against "Guten Morgen." gives one missing "e" and one wrong "a".
    type(*window, QStringLiteral("Gutn Morgan."));
    EXPECT_EQ(label(*window, "lblVerdict"),
              QStringLiteral("Not quite. The answer is: Guten Morgen."));
    // Letter numbers are counted from 1 in the right text, spaces included: G1 u2 t3 e4, and in
    // "Morgen" the "e" is letter 11.
    const QString sentence = QStringLiteral(
        "2 letters differ: letter 4, \"e\", is missing; letter 11 is \"e\", not \"a\"");
    EXPECT_EQ(label(*window, "lblDifferences"), sentence);
    EXPECT_EQ(labelWidget(*window, "lblTyped")->accessibleDescription(), sentence);
    EXPECT_EQ(labelWidget(*window, "lblTyped")->accessibleName(),
              QStringLiteral("You wrote: Gutn Morgan."));
    EXPECT_EQ(labelWidget(*window, "lblRightText")->accessibleName(),
              QStringLiteral("The right text: Guten Morgen."));
    // The typed "a" and the right "e"s are marked; nothing else is.
    const QString typedHtml = label(*window, "lblTyped");
    // The typed text carries one span, around the wrong "a" just before "n.". The missing "e" has
    // no typed letter to mark.
    EXPECT_EQ(typedHtml.count(QStringLiteral("<span")), 1) << typedHtml.toStdString();
    EXPECT_TRUE(
        typedHtml.contains(QStringLiteral("#ffd6d6; color:#7a0010; text-decoration: "
                                          "underline;\">a</span>n.")));
    // The right text carries two spans, one for the missing "e" and one for the "e" that replaced
    // "a".
    const QString rightHtml = label(*window, "lblRightText");
    EXPECT_EQ(rightHtml.count(QStringLiteral("<span")), 2) << rightHtml.toStdString();
    // Opening the first span right after "Gut" shows that the marks start at letter 4.
    EXPECT_TRUE(rightHtml.startsWith(QStringLiteral("Gut<span")));
    QTest::keyClick(window->answerBox(), Qt::Key_Return);

    // Other capitals and no question mark: right.
    type(*window, QStringLiteral("wo ist das bad"));
    EXPECT_TRUE(label(*window, "lblVerdict").startsWith(QStringLiteral("Right!")));
    QTest::keyClick(window->answerBox(), Qt::Key_Return);
    // An Enter too many on an empty box costs nothing.
    QTest::keyClick(window->answerBox(), Qt::Key_Return);
    // The extra Return on an empty box neither checks an answer nor counts as one.
    EXPECT_FALSE(window->checked());
    type(*window, QString::fromUtf8("Ich heiße Anna."));
    QTest::keyClick(window->answerBox(), Qt::Key_Return);

    // The second round brings back the missed phrase; right there, it still counts as missed.
    ASSERT_FALSE(window->finished());
    EXPECT_EQ(label(*window, "lblProgress"), QStringLiteral("Phrase 1 of 1"));
    EXPECT_EQ(label(*window, "lblTranslation"), QStringLiteral("Good morning."));
    EXPECT_EQ(label(*window, "lblNote"), QStringLiteral("Second round: the 1 phrases you missed."));
    // A right answer in the second round still leaves the phrase counted as missed, so the score
    // stays at 3 of 4.
    type(*window, QStringLiteral("Guten Morgen"));
    QTest::keyClick(window->answerBox(), Qt::Key_Return);
    ASSERT_TRUE(window->finished());
    EXPECT_TRUE(window->scoreWritten());
    EXPECT_EQ(label(*window, "lblTranslation"),
              QStringLiteral("You wrote 3 of 4 phrases right at the first try."));

    // The score row records 3/4 as text and as 75 percent. The name, subject, date and time come
    // from the fixture's setup.
    EXPECT_EQ(rows("Select * from tblscores", {"tName", "tActivity", "tSubject", "textScore",
                                               "numberScore", "nDate", "nTime"}),
              std::vector<std::string>({"Ana Díaz|Write it|At Home|3/4|75|2026-12-12|21:05:09"}));
    // One row per phrase, judged only on the first try. The second-round answer adds no row, so
    // phrase 102 stays at 0.
    EXPECT_EQ(rows("Select * from tblAnswers order by pkAnswerID",
                   {"tName", "tSubjectFile", "nPhrase", "bRight"}),
              std::vector<std::string>({"Ana Díaz|s.ger|101|1", "Ana Díaz|s.ger|102|0",
                                        "Ana Díaz|s.ger|103|1", "Ana Díaz|s.ger|104|1"}));
    // Every phrase was heard when shown, the missed one again in the second round.
    ASSERT_EQ(port.sounds().size(), 5u);
    // Four phrases each played once, plus the missed one played again in the second round, make
    // five sounds. The last sound is phrase 2.
    EXPECT_EQ(port.sounds()[4].path, modMain::studySoundFilePath(2));
}

// Ctrl with digit n inserts the taught language's nth extra letter: German Ctrl+1 gives "ä" and
// Ctrl+4 gives "ß", and Spanish Ctrl+8 gives "¿". French has more letters than digits, and Alt+3
// reaches its thirteenth and last letter, "œ".
TEST_F(Writing, LetterButtonsAndTheirKeysInsertAtTheCursor) {
    struct Case {
        const char* taught;
        int buttons;
        QKeyCombination key;
        const char* inserted;
    };
    const Case cases[] = {
        {"German", 4, Qt::CTRL | Qt::Key_1, "ä"},  {"German", 4, Qt::CTRL | Qt::Key_4, "ß"},
        {"French", 13, Qt::CTRL | Qt::Key_0, "ô"}, {"French", 13, Qt::ALT | Qt::Key_3, "œ"},
        {"Spanish", 9, Qt::CTRL | Qt::Key_8, "¿"}, {"Italian", 6, Qt::CTRL | Qt::Key_6, "ù"},
        {"English", 0, Qt::CTRL | Qt::Key_1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taught);
        writeStudySet({{"Satz", "sentence"}}, QString::fromLatin1(c.taught));
        auto window = open();
        ASSERT_TRUE(window);
        const QList<QPushButton*> letters =
            window->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^btnLetter")));
        EXPECT_EQ(letters.size(), c.buttons);
        for (QPushButton* b : letters) {
            // Each button's accessible name starts with "Insert " and its letter, and its
            // description is not empty.
            EXPECT_TRUE(b->accessibleName().startsWith(QStringLiteral("Insert ") + b->text()));
            EXPECT_FALSE(b->accessibleDescription().isEmpty()) << "names its key";
        }
        QTest::keyClicks(window->answerBox(), QStringLiteral("abcd"));
        // The cursor is placed between "ab" and "cd", so the test shows insertion at the cursor
        // rather than at the end.
        window->answerBox()->setCursorPosition(2);
        // English has no letters, so its Ctrl+1 inserts nothing and the text stays "abcd".
        QTest::keyClick(window->answerBox(), c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(window->answerBox()->text(),
                  QStringLiteral("ab") + QString::fromUtf8(c.inserted) + QStringLiteral("cd"));
        // After the key, the cursor sits behind the inserted letter, so clicking the second button
        // puts its letter right after it.
        if (c.buttons > 1) {
            letters[1]->click();  // the button itself, at the cursor moved on
            EXPECT_EQ(window->answerBox()->text(), QStringLiteral("ab") +
                                                       QString::fromUtf8(c.inserted) +
                                                       letters[1]->text() + QStringLiteral("cd"));
        }
    }
}

// With a Spanish learner, the title, progress, box name, difference sentence and recorded activity
// name are all Spanish.
TEST_F(Writing, SpanishSpeakersReadTheirOwnTexts) {
    writeStudySet({{"Satz eins", "frase uno"}, {"Satz zwei", "frase dos"}}, "German", "Spanish");
    auto window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Escríbelo - Lorvanta German"));
    EXPECT_EQ(label(*window, "lblProgress"), QStringLiteral("Frase 1 de 2"));
    EXPECT_EQ(window->answerBox()->accessibleName(), QStringLiteral("Tu respuesta"));
    type(*window, QStringLiteral("Satz eins"));
    QTest::keyClick(window->answerBox(), Qt::Key_Return);
    EXPECT_EQ(label(*window, "lblProgress"), QStringLiteral("Frase 2 de 2"));
    type(*window, QStringLiteral("Satz zwej"));
    EXPECT_EQ(label(*window, "lblDifferences"),
              QString::fromUtf8("1 letra es distinta: la letra 9 es «i», no «j»"));
    QTest::keyClick(window->answerBox(), Qt::Key_Return);
    type(*window, QStringLiteral("Satz zwei"));
    QTest::keyClick(window->answerBox(), Qt::Key_Return);
    ASSERT_TRUE(window->finished());
    EXPECT_EQ(rows("Select * from tblscores", {"tActivity", "textScore"}),
              std::vector<std::string>({"Escríbelo|1/2"}));
}

// Without sound output, the prompt asks for the phrase from its translation, and Ctrl+R tries the
// sound again.
TEST_F(Writing, WithoutSoundTheTranslationIsThePrompt) {
    writeStudySet(kGerman);
    port.setSoundOutput(false);
    auto window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(label(*window, "lblQuestion"),
              QStringLiteral("This phrase cannot be heard: write it from its translation."));
    EXPECT_EQ(label(*window, "lblTranslation"), QStringLiteral("The street is long."));
    // Ctrl+R tries the sound once more; R alone is a letter of the answer.
    QTest::keyClick(window->answerBox(), Qt::Key_R, Qt::ControlModifier);
    // Plain R is typed into the box as "r", while Ctrl+R added a second sound attempt.
    QTest::keyClick(window->answerBox(), Qt::Key_R);
    EXPECT_EQ(window->answerBox()->text(), QStringLiteral("r"));
    EXPECT_EQ(port.sounds().size(), 2u);
    // With output back on, the next phrase returns to the usual listening prompt.
    port.setSoundOutput(true);
    window->answerBox()->clear();
    type(*window, QString::fromUtf8("Die Straße ist lang"));
    QTest::keyClick(window->answerBox(), Qt::Key_Return);
    EXPECT_EQ(label(*window, "lblQuestion"), QStringLiteral("Write what you hear. It means:"));
}

}  // namespace
}  // namespace lrv::test
