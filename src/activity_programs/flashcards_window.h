#pragma once
// Flash cards: hear the phrase and see it, turn the card for its translation, say whether you
// knew it. The cards you did not know come back in a second round; the score counts the
// cards known at the first try.

#include <optional>
#include <vector>

#include "activity_programs/activity_window.h"

namespace lrv::activity {

class FlashcardsWindow : public ActivityWindow {
    Q_OBJECT
public:
    explicit FlashcardsWindow(StudySetFile set);

    // The user's moves, also bound to keys: Space or Enter turns, 1 / Y / Right knew it,
    // 2 / N / Left did not, R hears again, Escape closes.
    void turn();
    void answer(bool knew);
    void hearAgain();

    bool turned() const { return m_turned; }
    bool finished() const { return m_finished; }
    int knownAtFirstTry() const { return m_known; }
    QLabel* phraseLabel() const { return m_phrase; }
    QLabel* translationLabel() const { return m_translation; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCard();
    void showEnd();

    std::vector<int> m_queue;                         // phrases of this round, in order
    std::vector<int> m_missed;                        // phrases not known in this round
    std::vector<std::optional<bool>> m_firstAnswers;  // per phrase: known at the first try
    size_t m_at = 0;
    int m_round = 1;
    int m_known = 0;
    bool m_turned = false;
    bool m_finished = false;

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
};

}  // namespace lrv::activity
