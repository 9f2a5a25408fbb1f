#pragma once
// Listening quiz: hear a phrase and pick its translation among four, the others drawn from the
// rest of the study set, then from the further translations beside it (fewer only when the
// course has fewer). The score counts the right first choices.

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "activity_programs/activity_window.h"

namespace lrv::activity {

class QuizWindow : public ActivityWindow {
    Q_OBJECT
public:
    // `random` gives numbers in [0, 1); empty uses a generator seeded by the clock.
    explicit QuizWindow(StudySetFile set, std::function<double()> random = {});

    // The user's moves, also bound to keys: 1 to 4 choose, R hears again, Enter or Space goes
    // on after a choice, Escape closes.
    void choose(int option);
    void next();
    void hearAgain();

    // The translations offered for the current phrase, in the order shown.
    QStringList options() const { return m_options; }
    // The translation that is right for the current phrase.
    QString rightAnswer() const;
    bool answered() const { return m_answered; }
    // True while the current phrase is shown because it could not be heard.
    bool phraseShown() const { return m_shownPhrase != nullptr && !m_shownPhrase->isHidden(); }
    bool finished() const { return m_finished; }
    int rightCount() const { return m_right; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showQuestion();
    // Marks the right option and the chosen one, in colour, with a sign and for screen readers.
    void markOptions(int chosen);
    void showPhraseUnheard();
    void showEnd();
    double rnd();

    std::function<double()> m_random;
    std::mt19937 m_generator;
    size_t m_at = 0;
    int m_right = 0;
    bool m_answered = false;
    bool m_finished = false;
    QStringList m_options;
    std::vector<std::optional<bool>> m_firstAnswers;  // per phrase: the first choice was right

    QLabel* m_progress = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_shownPhrase = nullptr;  // the phrase, when it cannot be heard
    QLabel* m_feedback = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
    QPushButton* m_hear = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_keys = nullptr;  // what the keys do, while questions are asked
};

}  // namespace lrv::activity
