// The flash cards both ways and shuffled: the settings in their window, remembered per student.

#include <QComboBox>
#include <QTest>

#include "activities/program_fixture.h"
#include "activities/study_set.h"
#include "activity_programs/flashcards_window.h"
#include "app/shared_state.h"

namespace lrv::test {
namespace {

using namespace lrv::activity;

// Their position here fixes their phrase numbers: the answers test below records them as nPhrase
// 101 to 104 in this order.
const std::vector<StudyPair> kFour = {{"Satz 1", "sentence 1"},
                                      {"Satz 2", "sentence 2"},
                                      {"Satz 3", "sentence 3"},
                                      {"Satz 4", "sentence 4"}};

class CardSettingsTest : public ProgramFixture {
protected:
    // A window whose shuffle always draws 0: [0 1 2 3] becomes [1 2 3 0].
    std::unique_ptr<FlashcardsWindow> open() {
        // Each call builds a new window over the study set openWindow supplies, so opening twice
        // shows what the first window remembered.
        return openWindow<FlashcardsWindow>([](StudySetFile s) {
            return std::make_unique<FlashcardsWindow>(std::move(s), [] { return 0.0; });
        });
    }
    // Finds a list by its object name; null when the window has none of that name.
    static QComboBox* box(QWidget& w, const char* name) {
        return w.findChild<QComboBox*>(QLatin1String(name));
    }
};

TEST_F(CardSettingsTest, TheDefaultsAreThePhraseFirstInTheStudySetsOrder) {
    writeStudySet(kFour);
    auto cards = open();
    ASSERT_TRUE(cards);
    EXPECT_FALSE(cards->settings().translationFirst);
    EXPECT_FALSE(cards->settings().shuffled);
    // The queue holds study-set indexes in the order the cards are shown.
    EXPECT_EQ(cards->queue(), std::vector<int>({0, 1, 2, 3}));
    EXPECT_EQ(box(*cards, "cboFirstSide")->currentText(), QStringLiteral("the phrase"));
    EXPECT_EQ(box(*cards, "cboOrder")->currentText(), QStringLiteral("in order"));
    EXPECT_EQ(box(*cards, "cboOrder")->accessibleName(), QStringLiteral("Cards:"));
    EXPECT_EQ(cards->phraseLabel()->text(), QStringLiteral("Satz 1"));
    // With the phrase side first, its sound plays as soon as the card appears.
    EXPECT_EQ(port.sounds().size(), 1u) << "the phrase is heard with its card";
}

TEST_F(CardSettingsTest, TheTranslationFirstAndShuffledAreKeptForTheStudent) {
    writeStudySet(kFour);
    {
        auto cards = open();
        ASSERT_TRUE(cards);
        QTest::keyClick(cards.get(), Qt::Key_F2);  // the card not yet turned shows its other side
        EXPECT_EQ(cards->phraseLabel()->text(), QStringLiteral("sentence 1"));
        QTest::keyClick(cards.get(), Qt::Key_F3);  // the cards after this one are shuffled
        // Only the cards after the current one move: card 0 stays, and [1 2 3] drawn with 0
        // becomes [2 3 1].
        EXPECT_EQ(cards->queue(), std::vector<int>({0, 2, 3, 1}));
        EXPECT_EQ(box(*cards, "cboFirstSide")->currentIndex(), 1);
        EXPECT_EQ(box(*cards, "cboOrder")->currentIndex(), 1);
    }
    auto cards = open();
    ASSERT_TRUE(cards);
    EXPECT_TRUE(cards->settings().translationFirst);
    EXPECT_TRUE(cards->settings().shuffled);
    // On reopening, the whole set is shuffled, so index 1 comes first and shows its translation
    // side, "sentence 2".
    EXPECT_EQ(cards->queue(), std::vector<int>({1, 2, 3, 0}));
    const size_t heard = port.sounds().size();
    EXPECT_EQ(cards->phraseLabel()->text(), QStringLiteral("sentence 2"));
    EXPECT_EQ(port.sounds().size(), heard) << "the sound would give the answer away";
    QTest::keyClick(cards.get(), Qt::Key_Space);
    EXPECT_EQ(cards->translationLabel()->text(), QStringLiteral("Satz 2"));
    ASSERT_EQ(port.sounds().size(), heard + 1);
    // The sound file number counts from 1: the card of index 1, "Satz 2", plays file 2.
    EXPECT_EQ(port.sounds().back().path, modMain::studySoundFilePath(2));

    // Another student starts from the defaults; the list puts the order back.
    CurrentUser = QStringLiteral("Bob Brown");
    // The study file is written again under the new user before opening, so the window reads that
    // user's settings.
    modMain::Write_Study_File();
    auto other = open();
    EXPECT_FALSE(other->settings().translationFirst);
    EXPECT_FALSE(other->settings().shuffled);
    box(*other, "cboOrder")->setCurrentIndex(1);
    // Choosing "shuffled" in the list works like F3 on the first card, giving [0 2 3 1]; choosing
    // "in order" restores [0 1 2 3].
    EXPECT_EQ(other->queue(), std::vector<int>({0, 2, 3, 1}));
    box(*other, "cboOrder")->setCurrentIndex(0);
    EXPECT_EQ(other->queue(), std::vector<int>({0, 1, 2, 3}));
}

TEST_F(CardSettingsTest, ShuffledCardsRecordTheirAnswersUnderTheirOwnPhrase) {
    writeStudySet(kFour);
    {
        auto cards = open();
        QTest::keyClick(cards.get(), Qt::Key_F3);
    }
    auto cards = open();
    ASSERT_EQ(cards->queue(), std::vector<int>({1, 2, 3, 0}));
    // Space turns a card; 1 marks it right and 2 marks it missed. The queue shows Satz 2, Satz 3,
    // Satz 4 and Satz 1 in that order.
    for (int n = 0; n < 4; ++n) {
        QTest::keyClick(cards.get(), Qt::Key_Space);
        // Misses the card of "Satz 3", the second one shown.
        QTest::keyClick(cards.get(),
                        cards->phraseLabel()->text() == "Satz 3" ? Qt::Key_2 : Qt::Key_1);
    }
    // The missed card comes back once the four have been shown.
    EXPECT_EQ(cards->phraseLabel()->text(), QStringLiteral("Satz 3")) << "the second round";
    QTest::keyClick(cards.get(), Qt::Key_Space);
    QTest::keyClick(cards.get(), Qt::Key_1);
    ASSERT_TRUE(cards->scoreWritten());
    // Answers are stored by phrase, not by queue position: Satz 3, shown second, is 103 and wrong;
    // the score counts 3 of the 4 phrases right.
    EXPECT_EQ(rows("Select * from tblAnswers order by nPhrase", {"nPhrase", "bRight"}),
              std::vector<std::string>({"101|1", "102|1", "103|0", "104|1"}));
    EXPECT_EQ(rows("Select * from tblscores", {"textScore"}), std::vector<std::string>({"3/4"}));
}

}  // namespace
}  // namespace lrv::test
