#pragma once
// Flash cards: hear the phrase and see it, turn the card for its translation, say whether you
// knew it. The cards you did not know come back in a second round; the score counts the
// cards known at the first try. The student may put the translation on the front and shuffle
// the cards (remembered per student).

#include <QComboBox>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "activity_programs/activity_window.h"
#include "activity_programs/card_settings.h"
#include "activity_programs/voice_panel.h"

namespace lrv::activity {

class FlashcardsWindow : public ActivityWindow {
    Q_OBJECT
public:
    // `random` gives numbers in [0, 1) for the shuffle; empty: a generator of its own.
    explicit FlashcardsWindow(StudySetFile set, std::function<double()> random = {});

    // The user's moves, also bound to keys: Space or Enter turns, 1 / Y / Right knew it,
    // 2 / N / Left did not, R hears again, Escape closes; F2 changes the first side, F3 the
    // order; F5 records the student's voice (VoicePanel).
    void turn();
    void answer(bool knew);
    void hearAgain();
    // The settings, saved for the student at once. The first side shows on the card not yet
    // turned; the order applies to the cards still to come.
    void setTranslationFirst(bool on);
    void setShuffled(bool on);
    const CardSettings& settings() const { return m_settings; }
    // The phrases (from 0) of this round, in the order they come.
    const std::vector<int>& queue() const { return m_queue; }

    bool turned() const { return m_turned; }
    bool finished() const { return m_finished; }
    int knownAtFirstTry() const { return m_known; }
    QLabel* phraseLabel() const { return m_phrase; }
    QLabel* translationLabel() const { return m_translation; }
    VoicePanel* voicePanel() const { return m_voice; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCard();
    void showEnd();
    double rnd();
    // Shuffles or sorts the cards of this round after the one shown (all of them when `from` 0).
    void arrange(size_t from);

    std::vector<int> m_queue;                         // phrases of this round, in order
    std::vector<int> m_missed;                        // phrases not known in this round
    std::vector<std::optional<bool>> m_firstAnswers;  // per phrase: known at the first try
    size_t m_at = 0;
    int m_round = 1;
    int m_known = 0;
    bool m_turned = false;
    bool m_finished = false;
    CardSettings m_settings;
    std::function<double()> m_random;
    std::mt19937 m_generator;

    QLabel* m_progress = nullptr;
    QLabel* m_phrase = nullptr;
    QLabel* m_translation = nullptr;
    QLabel* m_translation2 = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_turn = nullptr;
    QPushButton* m_knew = nullptr;
    QPushButton* m_missedButton = nullptr;
    QPushButton* m_hear = nullptr;
    QPushButton* m_close = nullptr;
    QComboBox* m_firstSide = nullptr;
    QComboBox* m_order = nullptr;
    VoicePanel* m_voice = nullptr;
};

}  // namespace lrv::activity
