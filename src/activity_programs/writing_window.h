#pragma once
// Write it: hear the phrase, see its translation, type the phrase. Enter checks it (the typed and
// the right text shown with the letters that differ marked), Enter again goes on. The phrases
// written wrong come back in a second round; the score counts those right at the first try.

#include <QLineEdit>
#include <optional>
#include <vector>

#include "activity_programs/activity_window.h"
#include "activity_programs/spelling.h"
#include "activity_programs/voice_panel.h"

namespace lrv::activity {

class WritingWindow : public ActivityWindow {
    Q_OBJECT
public:
    explicit WritingWindow(StudySetFile set);

    // The user's moves, also bound to keys (in the answer box): Enter checks, then goes on;
    // Ctrl+R hears again; Ctrl+1 ... Ctrl+9, Ctrl+0, then Alt+1 ... insert the letters of the
    // buttons; F5 records the student's voice (VoicePanel); Escape closes.
    void enter();
    void hearAgain();
    void insertLetter(const QString& letter);

    bool checked() const { return m_checked; }
    bool finished() const { return m_finished; }
    int rightAtFirstTry() const { return m_right; }
    QLineEdit* answerBox() const { return m_answer; }
    VoicePanel* voicePanel() const { return m_voice; }
    // The key combination of the letter button at `index` (from 0), e.g. "Ctrl+1".
    static QKeySequence letterKey(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPhrase();
    void check();
    void next();
    void showEnd();
    // The differences as one sentence for screen readers (and for eyes that tell no colours).
    QString differenceSentence(const std::vector<LetterDifference>& differences,
                               const QString& typed, const QString& right) const;

    std::vector<int> m_queue;  // phrases of this round, in order
    std::vector<int> m_missed;
    std::vector<std::optional<bool>> m_firstAnswers;
    size_t m_at = 0;
    int m_round = 1;
    int m_right = 0;
    bool m_checked = false;
    bool m_finished = false;

    QLabel* m_progress = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_translation = nullptr;
    QLabel* m_note = nullptr;
    QLineEdit* m_answer = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_typed = nullptr;
    QLabel* m_rightText = nullptr;
    QLabel* m_differences = nullptr;
    QPushButton* m_enter = nullptr;
    QPushButton* m_hear = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<QPushButton*> m_letters;
    VoicePanel* m_voice = nullptr;
};

}  // namespace lrv::activity
