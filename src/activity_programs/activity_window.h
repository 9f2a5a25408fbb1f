#pragma once
// What the two activity windows share: the study set, the texts in the learner's language, the
// sounds, the score row at the end, and the start of the program with its checks.

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "activity_programs/activity_texts.h"
#include "activity_programs/score_row.h"
#include "activity_programs/study_set_file.h"
#include "platform/system_port.h"

namespace lrv::activity {

class ActivityWindow : public QWidget {
    Q_OBJECT
public:
    ActivityWindow(StudySetFile set, Text nameText);

    QString say(Text id) const { return text(id, m_set.learnerLanguage); }
    const StudySetFile& studySet() const { return m_set; }
    // The activity's name in the learner's language: tActivity of its score rows.
    QString activityName() const { return say(m_nameText); }
    // True once the score row has been written.
    bool scoreWritten() const { return m_scoreWritten; }
    // Tries again to write a score that could not be saved (the button shown after the
    // failure, or the S key).
    void saveScoreAgain();

    // The clock of the score row: the system port's, which tests set.
    std::function<QDateTime()> clock = [] { return sys().currentDateTime(); };

protected:
    // Plays the sound file of phrase i (from 0) without waiting. False when it cannot be heard:
    // the phrase has no recording (an empty file) or no sound device could be opened.
    bool playPhrase(int i);
    // Writes the score row (with the answers per phrase) once; a failure is shown, the window
    // stays and offers to try again.
    void finish(const Score& score);
    // The button that saves a failed score again; hidden until a save fails. The subclass
    // places it in its layout.
    QPushButton* saveAgainButton() const { return m_saveAgain; }
    void keyPressEvent(QKeyEvent* event) override;
    // A label with the window's look.
    QLabel* makeLabel(int points, bool bold = false);
    QPushButton* makeButton(const QString& caption);

    StudySetFile m_set;

private:
    Text m_nameText;
    bool m_scoreWritten = false;
    bool m_finishing = false;  // finish() has run: a score waits to be written
    Score m_score;
    QPushButton* m_saveAgain = nullptr;
};

using ActivityFactory = std::function<std::unique_ptr<ActivityWindow>(StudySetFile)>;

// Reads the study set named by `argument`; on success returns the activity's window, shown.
// A missing, damaged or foreign study set is reported with a message box and gives nullptr.
std::unique_ptr<ActivityWindow> openActivity(const QString& argument, const ActivityFactory& make);

// The whole program: the application, openActivity on argv[1], the event loop. Returns the
// exit code: 0 after a session, 2 when the study set could not be used.
int activityMain(int argc, char** argv, const ActivityFactory& make);

}  // namespace lrv::activity
