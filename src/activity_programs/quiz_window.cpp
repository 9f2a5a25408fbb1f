/*
 * Runs the listening quiz one phrase of the study set at a time. showQuestion builds up to four
 * options and plays the phrase: the right translation, other translations of the set drawn at
 * random, then the further choices. choose records the first answer and marks the buttons, and
 * next moves m_at on until showEnd hands the score and per-phrase answers to finish. m_answered
 * sets the order: one choice per question, and next only after that choice. rnd draws from the
 * injected function when one is given, otherwise from the clock-seeded generator.
 */
#include "activity_programs/quiz_window.h"

#include <QKeyEvent>
#include <QSet>
#include <QTime>
#include <QVBoxLayout>

namespace lrv::activity {

namespace {
// Matches the four-element m_buttons array and the keys 1 to 4 handled in keyPressEvent; raising
// it alone would index past the buttons.
constexpr int kOptions = 4;

// Two texts are the same choice when they differ only in case or blanks.
QString choiceKey(const QString& text) {
    // simplified trims and collapses blanks, and toCaseFolded folds case, so " Good  Morning " and
    // "good morning" both give "good morning".
    return text.simplified().toCaseFolded();
}
}  // namespace

QuizWindow::QuizWindow(StudySetFile set, std::function<double()> random)
    : ActivityWindow(std::move(set), Text::QuizName),
      m_random(std::move(random)),
      m_generator(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay())) {
    m_progress = makeLabel(10);
    m_progress->setObjectName(QStringLiteral("lblProgress"));
    m_question = makeLabel(16, true);
    m_question->setObjectName(QStringLiteral("lblQuestion"));
    m_shownPhrase = makeLabel(20, true);
    m_shownPhrase->setObjectName(QStringLiteral("lblPhrase"));
    m_shownPhrase->setVisible(false);
    m_feedback = makeLabel(14);
    m_feedback->setObjectName(QStringLiteral("lblFeedback"));
    m_hear = makeButton(say(Text::HearAgain) + QStringLiteral("  [R]"));
    m_next = makeButton(say(Text::Next) + QStringLiteral("  [Enter]"));
    m_close = makeButton(say(Text::Close));
    m_keys = makeLabel(9);
    m_keys->setObjectName(QStringLiteral("lblKeys"));
    m_keys->setText(say(Text::KeysQuiz));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progress);
    layout->addWidget(m_question);
    layout->addWidget(m_shownPhrase);
    layout->addWidget(m_hear);
    for (int k = 0; k < kOptions; ++k) {
        m_buttons[size_t(k)] = makeButton(QString());
        m_buttons[size_t(k)]->setObjectName(QStringLiteral("btnOption%1").arg(k + 1));
        layout->addWidget(m_buttons[size_t(k)]);
        // k is captured by value, so each button calls choose with its own index.
        connect(m_buttons[size_t(k)], &QPushButton::clicked, this, [this, k] { choose(k); });
    }
    layout->addWidget(m_feedback);
    layout->addStretch();
    layout->addWidget(m_next);
    layout->addWidget(saveAgainButton());
    layout->addWidget(m_close);
    layout->addWidget(m_keys);

    connect(m_hear, &QPushButton::clicked, this, &QuizWindow::hearAgain);
    connect(m_next, &QPushButton::clicked, this, &QuizWindow::next);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // One empty slot per phrase, made before showQuestion so that choose can store at m_at;
    // phrases left unanswered stay nullopt.
    m_firstAnswers.resize(m_set.phrases.size());
    // Reads phrases[0] at once, so the set needs at least one phrase; readStudySetFile rejects a
    // count below 1.
    showQuestion();
}

double QuizWindow::rnd() {
    if (m_random) {
        return m_random();
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_generator);
}

QString QuizWindow::rightAnswer() const {
    // Only the main translation counts as right; translation2 is never offered, but it is kept out
    // of the wrong options.
    return m_set.phrases[m_at].translation;
}

void QuizWindow::showQuestion() {
    m_answered = false;
    const StudyPhrase& asked = m_set.phrases[m_at];
    // Texts that would also be right: the phrase's two translations and those of any phrase of
    // the set that reads the same. No text is offered twice, whatever its case or blanks.
    QSet<QString> taken;
    // Example: if two phrases both read "Hola", with "Hello" and "Hi", then asking either keeps
    // both texts out of the wrong options.
    auto takeRight = [&taken](const StudyPhrase& p) {
        taken.insert(choiceKey(p.translation));
        if (!choiceKey(p.translation2).isEmpty()) {
            taken.insert(choiceKey(p.translation2));
        }
    };
    takeRight(asked);
    for (const StudyPhrase& p : m_set.phrases) {
        if (choiceKey(p.phrase) == choiceKey(asked.phrase)) {
            takeRight(p);
        }
    }
    // Rejects empty texts and texts already taken, and takes each new one. A text thus enters the
    // options at most once, and the right translations never enter as wrong ones.
    auto fresh = [&taken](const QString& text) {
        const QString key = choiceKey(text);
        if (key.isEmpty() || taken.contains(key)) {
            return false;
        }
        taken.insert(key);
        return true;
    };
    // The wrong choices: the set's other translations, drawn at random; then the further
    // translations the main menu put beside the set, in their order.
    QStringList others;
    // The asked translation is already taken, so it never lands in `others`. Every set translation
    // becomes taken here, so a further choice equal to any of them is rejected later.
    for (const StudyPhrase& p : m_set.phrases) {
        if (fresh(p.translation)) {
            others << p.translation;
        }
    }
    m_options = {asked.translation};
    while (m_options.size() < kOptions && !others.isEmpty()) {
        // Truncates rnd() times the count; min guards a generator that returns exactly 1.0. With 5
        // others and rnd 0.5, pick is 2. takeAt removes the pick, so no text is drawn twice.
        const auto pick =
            std::min<qsizetype>(qsizetype(rnd() * double(others.size())), others.size() - 1);
        m_options << others.takeAt(pick);
    }
    // Further choices only fill the slots the set's own translations could not.
    for (const QString& further : m_set.furtherChoices) {
        if (m_options.size() >= kOptions) {
            break;
        }
        if (fresh(further)) {
            m_options << further;
        }
    }
    // Fisher–Yates shuffle from the end, with j in [0, i]. With four options and rnd 0.6 at i = 3,
    // j = 2 and the last two swap. The right answer, first at index 0, can end anywhere.
    for (qsizetype i = m_options.size() - 1; i > 0; --i) {
        const auto j = std::min<qsizetype>(qsizetype(rnd() * double(i + 1)), i);
        m_options.swapItemsAt(i, j);
    }
    m_progress->setText(say(Text::QuestionOf).arg(m_at + 1).arg(m_set.phrases.size()));
    m_question->setText(say(Text::WhichTranslation));
    m_shownPhrase->clear();
    m_shownPhrase->setVisible(false);
    // Buttons beyond the options are hidden. Style and accessible description are reset, because
    // markOptions changed them for the previous question.
    for (int k = 0; k < kOptions; ++k) {
        QPushButton* button = m_buttons[size_t(k)];
        button->setVisible(k < m_options.size());
        button->setEnabled(true);
        button->setText(k < m_options.size()
                            ? QStringLiteral("%1.  %2").arg(k + 1).arg(m_options[k])
                            : QString());
        button->setStyleSheet(QString());
        button->setAccessibleDescription(QString());
    }
    m_feedback->clear();
    m_next->setVisible(false);
    m_close->setVisible(false);
    // When playPhrase reports failure, the phrase is shown as text instead.
    if (!playPhrase(static_cast<int>(m_at))) {
        showPhraseUnheard();
    }
}

void QuizWindow::showPhraseUnheard() {
    // Never a blind guess: what cannot be heard is read, and the question counts as asked.
    m_question->setText(say(Text::CannotHear));
    m_shownPhrase->setText(m_set.phrases[m_at].phrase);
    m_shownPhrase->setVisible(true);
}

void QuizWindow::markOptions(int chosen) {
    const QString right = rightAnswer();
    // Options are matched to the right answer by exact text. Only the right button and the chosen
    // one are restyled. A right choice gets both notes on one button.
    for (int k = 0; k < m_options.size(); ++k) {
        QPushButton* button = m_buttons[size_t(k)];
        const bool isRight = m_options[k] == right;
        const bool isChosen = k == chosen;
        QStringList notes;
        QString sign;
        QString colour;
        if (isRight) {
            sign = QStringLiteral("\u2714 ");
            colour = QStringLiteral("#1b7f3b");
            notes << say(Text::RightMark);
        } else if (isChosen) {
            sign = QStringLiteral("\u2718 ");
            colour = QStringLiteral("#b3261e");
        }
        if (isChosen) {
            notes << say(Text::ChosenMark);
        }
        // A button neither right nor chosen keeps its plain text and style.
        if (colour.isEmpty()) {
            continue;
        }
        button->setText(sign + QStringLiteral("%1.  %2").arg(k + 1).arg(m_options[k]));
        // Also while disabled: the marks stay readable until the next question.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold; }")
                .arg(colour));
        button->setAccessibleDescription(notes.join(QStringLiteral(", ")));
    }
}

void QuizWindow::choose(int option) {
    // Refuses a choice after the end, a second choice for the same question, and an index with no
    // option, such as key 4 when only three options show.
    if (m_finished || m_answered || option < 0 || option >= m_options.size()) {
        return;
    }
    m_answered = true;
    const bool right = m_options[option] == rightAnswer();
    if (right) {
        ++m_right;
    }
    // Written once per phrase, because m_answered blocks any later choice.
    m_firstAnswers[m_at] = right;
    const StudyPhrase& p = m_set.phrases[m_at];
    // The phrase itself appears only now, after the answer, under the verdict.
    m_feedback->setText((right ? say(Text::Right) : say(Text::NotQuite).arg(p.translation)) +
                        QStringLiteral("\n") + p.phrase);
    // All four buttons are disabled, including the hidden ones, until showQuestion enables them
    // again.
    for (QPushButton* button : m_buttons) {
        button->setEnabled(false);
    }
    markOptions(option);
    m_next->setVisible(true);
}

void QuizWindow::next() {
    if (m_finished || !m_answered) {
        return;
    }
    // m_at is raised first. After the last phrase it equals the phrase count, and showEnd does not
    // index the phrases with it.
    if (++m_at < m_set.phrases.size()) {
        showQuestion();
    } else {
        showEnd();
    }
}

void QuizWindow::hearAgain() {
    // Not tied to m_answered: the phrase can be heard again after the choice as well.
    if (!m_finished && !playPhrase(static_cast<int>(m_at))) {
        showPhraseUnheard();
    }
}

void QuizWindow::showEnd() {
    // m_finished is set first, so choose, next and hearAgain ignore any later input.
    m_finished = true;
    const int total = static_cast<int>(m_set.phrases.size());
    m_progress->clear();
    m_question->setText(say(Text::QuizResult).arg(m_right).arg(total));
    // The score stands alone: no phrase of the last question, no keys that choose.
    m_shownPhrase->clear();
    m_shownPhrase->setVisible(false);
    m_keys->setVisible(false);
    m_feedback->clear();
    for (QPushButton* button : m_buttons) {
        button->setVisible(false);
    }
    m_hear->setVisible(false);
    m_next->setVisible(false);
    m_close->setVisible(true);
    finish({m_right, total, m_firstAnswers});
}

void QuizWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Qt's Key_1 to Key_4 are consecutive, so key - Key_1 gives the option index 0 to 3.
    if (key >= Qt::Key_1 && key <= Qt::Key_4) {
        choose(key - Qt::Key_1);
        return;
    }
    switch (key) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Once finished, next does nothing, so Enter or Space closes the window instead.
            if (m_finished) {
                close();
            } else {
                next();
            }
            return;
        case Qt::Key_R:
            hearAgain();
            return;
        case Qt::Key_Escape:
            close();
            return;
        default:
            // Other keys go to the base window.
            ActivityWindow::keyPressEvent(event);
    }
}

}  // namespace lrv::activity
