/*
 * The writing activity: each phrase of the study set is played, or only its translation is shown,
 * and the student types it. Enter checks the spelling, marks the differing letters in both texts
 * and describes them; the next Enter moves on. Phrases go through a queue of indexes: the first
 * round holds all of them, and the phrases missed there form a second round. Only first-round
 * answers count towards the score and the per-phrase results passed to finish. m_checked separates
 * typing from reading the verdict, and m_finished ends all input once the result is shown.
 */
#include "activity_programs/writing_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace lrv::activity {

namespace {

// Marks on the window's dark blue that still read in black and white: a light background and
// an underline.
const QString kTypedMark = QStringLiteral(
    "<span style=\"background-color:#ffd6d6; color:#7a0010; text-decoration: "
    "underline;\">");
const QString kRightMark = QStringLiteral(
    "<span style=\"background-color:#c8f7c5; color:#0b4d1a; text-decoration: "
    "underline;\">");

// `text` as rich text with the characters at `marked` in a span opened by `mark`.
QString marked(const QString& text, const std::vector<int>& positions, const QString& mark) {
    // Each character is escaped on its own, so marks land on single characters; positions are
    // indexes into `text`.
    QString html;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString c = QString(text[i]).toHtmlEscaped();
        const bool on = std::find(positions.begin(), positions.end(), int(i)) != positions.end();
        html += on ? mark + c + QStringLiteral("</span>") : c;
    }
    return html;
}

}  // namespace

WritingWindow::WritingWindow(StudySetFile set) : ActivityWindow(std::move(set), Text::WriteItName) {
    m_progress = makeLabel(10);
    m_progress->setObjectName(QStringLiteral("lblProgress"));
    m_question = makeLabel(12);
    m_question->setObjectName(QStringLiteral("lblQuestion"));
    m_translation = makeLabel(20, true);
    m_translation->setObjectName(QStringLiteral("lblTranslation"));
    m_note = makeLabel(11);
    m_note->setObjectName(QStringLiteral("lblNote"));
    m_answer = new QLineEdit(this);
    m_answer->setObjectName(QStringLiteral("edtAnswer"));
    m_answer->setAccessibleName(say(Text::YourAnswer));
    m_answer->setPlaceholderText(say(Text::YourAnswer));
    QFont big = m_answer->font();
    big.setPointSize(18);
    m_answer->setFont(big);
    m_answer->installEventFilter(this);
    m_verdict = makeLabel(14, true);
    m_verdict->setObjectName(QStringLiteral("lblVerdict"));
    m_typed = makeLabel(16);
    m_typed->setObjectName(QStringLiteral("lblTyped"));
    m_typed->setTextFormat(Qt::RichText);
    m_rightText = makeLabel(16);
    m_rightText->setObjectName(QStringLiteral("lblRightText"));
    m_rightText->setTextFormat(Qt::RichText);
    m_differences = makeLabel(10);
    m_differences->setObjectName(QStringLiteral("lblDifferences"));
    m_enter = makeButton(say(Text::Check) + QStringLiteral("  [Enter]"));
    m_enter->setObjectName(QStringLiteral("btnEnter"));
    m_hear = makeButton(say(Text::HearAgain) + QStringLiteral("  [Ctrl+R]"));
    m_hear->setObjectName(QStringLiteral("btnHear"));
    m_close = makeButton(say(Text::Close));
    QLabel* keys = makeLabel(9);
    keys->setText(say(Text::KeysWriting));

    auto* letters = new QHBoxLayout;
    letters->addStretch();
    const QStringList extra = extraLetters(m_set.targetLanguage);
    // Button k is reached through letterKey(k): the first ten by Ctrl with 1 to 9 and then 0, the
    // next ones by Alt with the same digits.
    for (int k = 0; k < extra.size(); ++k) {
        QPushButton* b = makeButton(extra[k]);
        b->setObjectName(QStringLiteral("btnLetter%1").arg(k + 1));
        b->setAccessibleName(say(Text::InsertLetter).arg(extra[k]));
        const QString key = letterKey(k).toString(QKeySequence::NativeText);
        b->setAccessibleDescription(key);
        b->setToolTip(key);
        b->setMinimumWidth(36);
        letters->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, letter = extra[k]] { insertLetter(letter); });
        m_letters.push_back(b);
    }
    letters->addStretch();
    auto* moves = new QHBoxLayout;
    moves->addWidget(m_hear);
    moves->addWidget(m_enter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progress);
    layout->addWidget(m_question);
    layout->addWidget(m_translation);
    layout->addWidget(m_note);
    layout->addStretch();
    layout->addWidget(m_answer);
    layout->addLayout(letters);
    layout->addWidget(m_verdict);
    layout->addWidget(m_typed);
    layout->addWidget(m_rightText);
    layout->addWidget(m_differences);
    layout->addStretch();
    layout->addLayout(moves);
    // The lambda reads the phrase at m_at of the queue each time it is called, so the model
    // follows the phrase on show, in the second round too.
    m_voice = new VoicePanel(
        m_set.learnerLanguage,
        [this] { return m_set.phrases[static_cast<size_t>(m_queue[m_at])].soundFile; }, this);
    layout->addWidget(m_voice);
    layout->addWidget(saveAgainButton());
    layout->addWidget(m_close);
    layout->addWidget(keys);

    connect(m_enter, &QPushButton::clicked, this, &WritingWindow::enter);
    connect(m_hear, &QPushButton::clicked, this, &WritingWindow::hearAgain);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // The first round asks every phrase in file order; m_firstAnswers holds one result per phrase
    // of the set.
    for (int i = 0; i < static_cast<int>(m_set.phrases.size()); ++i) {
        m_queue.push_back(i);
    }
    m_firstAnswers.resize(m_set.phrases.size());
    resize(720, 640);
    showPhrase();
}

// Example: index 0 gives Ctrl+1, 8 gives Ctrl+9, 9 gives Ctrl+0, 10 gives Alt+1 and 19 gives
// Alt+0. eventFilter maps the keys back in the same way.
QKeySequence WritingWindow::letterKey(int index) {
    if (index < 10) {
        return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + (index + 1) % 10));
    }
    return QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + (index - 9) % 10));
}

// Clears every part of the verdict and reopens the answer for typing before the phrase is played.
// m_note is left as it is, so the second-round note set by next stays shown through that round.
void WritingWindow::showPhrase() {
    const int i = m_queue[m_at];
    const StudyPhrase& p = m_set.phrases[static_cast<size_t>(i)];
    m_checked = false;
    m_voice->clear();
    m_progress->setText(say(Text::PhraseOf).arg(m_at + 1).arg(m_queue.size()));
    m_translation->setText(p.translation);
    m_answer->clear();
    m_answer->setReadOnly(false);
    m_answer->setFocus();
    m_verdict->clear();
    m_typed->clear();
    m_typed->setAccessibleName(QString());
    m_typed->setAccessibleDescription(QString());
    m_rightText->clear();
    m_rightText->setAccessibleName(QString());
    m_differences->clear();
    m_enter->setText(say(Text::Check) + QStringLiteral("  [Enter]"));
    m_close->setVisible(false);
    for (QPushButton* b : m_letters) {
        b->setEnabled(true);
    }
    // Without the sound (none recorded, or no device) the translation alone is the prompt.
    const bool heard = playPhrase(i);
    m_question->setText(say(heard ? Text::WriteWhatYouHear : Text::WriteFromTranslation));
}

// Enter steps through three states: check the typed answer, then go to the next phrase, and close
// once the result is shown.
void WritingWindow::enter() {
    if (m_finished) {
        close();
    } else if (m_checked) {
        next();
    } else {
        check();
    }
}

void WritingWindow::check() {
    // Composed, so that the positions of the differences are those of the texts shown.
    const QString typed = m_answer->text().trimmed().normalized(QString::NormalizationForm_C);
    if (typed.isEmpty()) {
        return;  // an Enter pressed once too often must not cost the phrase
    }
    const int i = m_queue[m_at];
    const QString right =
        m_set.phrases[static_cast<size_t>(i)].phrase.normalized(QString::NormalizationForm_C);
    const SpellingCheck verdict = checkSpelling(typed, right, m_set.targetLanguage);
    m_checked = true;
    m_answer->setReadOnly(true);
    for (QPushButton* b : m_letters) {
        b->setEnabled(false);
    }
    // Only the first round scores, so a phrase missed there and right in the second still counts
    // as wrong. A phrase missed in round 2 is added to m_missed, but no third round follows.
    if (m_round == 1) {
        m_firstAnswers[static_cast<size_t>(i)] = verdict.right;
        m_right += verdict.right ? 1 : 0;
    }
    if (!verdict.right) {
        m_missed.push_back(i);
    }
    m_verdict->setText(say(verdict.right ? Text::RightSpelling : Text::NotQuite).arg(right));

    // Differences are computed only for a wrong answer. Each one has a position in the typed text,
    // in the right text, or in both; a negative position means none.
    std::vector<LetterDifference> differences;
    if (!verdict.right) {
        differences = letterDifferences(typed, right, m_set.targetLanguage);
    }
    std::vector<int> inTyped;
    std::vector<int> inRight;
    for (const LetterDifference& d : differences) {
        if (d.typedAt >= 0) {
            inTyped.push_back(d.typedAt);
        }
        if (d.rightAt >= 0) {
            inRight.push_back(d.rightAt);
        }
    }
    m_typed->setText(say(Text::YouWrote).arg(marked(typed, inTyped, kTypedMark)));
    m_typed->setAccessibleName(say(Text::YouWrote).arg(typed));
    m_rightText->setText(marked(right, inRight, kRightMark));
    m_rightText->setAccessibleName(say(Text::CorrectText) + QStringLiteral(": ") + right);
    const QString sentence = differenceSentence(differences, typed, right);
    m_differences->setText(sentence);
    m_typed->setAccessibleDescription(sentence);
    m_enter->setText(say(Text::Next) + QStringLiteral("  [Enter]"));
}

// Positions are given counting from 1. Example: for "cosa" typed instead of "casa", a Wrong
// difference at index 1 gives DiffWrong with 2, 'a' and 'o', placed in LetterDiffers. Two or more
// differences use LettersDiffer with their count.
QString WritingWindow::differenceSentence(const std::vector<LetterDifference>& differences,
                                          const QString& typed, const QString& right) const {
    if (differences.empty()) {
        return {};
    }
    QStringList parts;
    for (const LetterDifference& d : differences) {
        switch (d.kind) {
            case LetterDifference::Kind::Wrong:
                parts << say(Text::DiffWrong)
                             .arg(d.rightAt + 1)
                             .arg(right.at(d.rightAt))
                             .arg(typed.at(d.typedAt));
                break;
            case LetterDifference::Kind::Missing:
                parts << say(Text::DiffMissing).arg(d.rightAt + 1).arg(right.at(d.rightAt));
                break;
            case LetterDifference::Kind::Extra:
                parts << say(Text::DiffExtra).arg(typed.at(d.typedAt));
                break;
        }
    }
    const QString list = parts.join(QStringLiteral("; "));
    return differences.size() == 1 ? say(Text::LetterDiffers).arg(list)
                                   : say(Text::LettersDiffer).arg(differences.size()).arg(list);
}

// After the last phrase of round 1, the missed phrases become the queue of round 2, in the order
// they were missed. clear puts the moved-from vector into a known empty state for the misses of
// round 2. A round with no misses, or the end of round 2, shows the result.
void WritingWindow::next() {
    if (++m_at < m_queue.size()) {
        showPhrase();
        return;
    }
    if (m_round == 1 && !m_missed.empty()) {
        m_round = 2;
        m_queue = std::move(m_missed);
        m_missed.clear();
        m_at = 0;
        showPhrase();
        m_note->setText(say(Text::WriteSecondRound).arg(m_queue.size()));
        return;
    }
    showEnd();
}

// The score is the first-round right answers out of all the phrases of the set. Focus moves to the
// window itself, so that Enter and Escape reach keyPressEvent once the answer field is hidden.
void WritingWindow::showEnd() {
    m_finished = true;
    const int total = static_cast<int>(m_set.phrases.size());
    m_progress->clear();
    m_question->clear();
    m_translation->setText(say(Text::WriteResult).arg(m_right).arg(total));
    m_note->clear();
    m_answer->setVisible(false);
    for (QPushButton* b : m_letters) {
        b->setVisible(false);
    }
    m_verdict->clear();
    m_typed->clear();
    m_rightText->clear();
    m_differences->clear();
    m_enter->setVisible(false);
    m_hear->setVisible(false);
    m_voice->clear();
    m_voice->setVisible(false);
    m_close->setVisible(true);
    setFocus();
    finish({m_right, total, m_firstAnswers});
}

void WritingWindow::hearAgain() {
    if (!m_finished) {
        playPhrase(m_queue[m_at]);
    }
}

// Letters are added only while the answer is being typed. Focus returns to the field so that
// typing can go on after a click.
void WritingWindow::insertLetter(const QString& letter) {
    if (m_finished || m_checked) {
        return;
    }
    m_answer->insert(letter);
    m_answer->setFocus();
}

// Keys typed in the answer field are caught here, so that Enter, Escape, F5 and the letter
// shortcuts act on the window while the field has focus. A Ctrl or Alt digit beyond the letter
// buttons is swallowed and types nothing.
bool WritingWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_answer && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped, so digits on the number pad work as shortcuts too.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const int k = key->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            enter();
            return true;
        }
        if (k == Qt::Key_Escape) {
            close();
            return true;
        }
        if (k == Qt::Key_F5) {
            m_voice->toggle();
            return true;
        }
        if (k == Qt::Key_R && mods == Qt::ControlModifier) {
            hearAgain();
            return true;
        }
        if (k >= Qt::Key_0 && k <= Qt::Key_9 &&
            (mods == Qt::ControlModifier || mods == Qt::AltModifier)) {
            const int digit = (k - Qt::Key_0 + 9) % 10;  // Ctrl+1 is the first, Ctrl+0 the tenth
            const int index = mods == Qt::ControlModifier ? digit : 10 + digit;
            if (index < static_cast<int>(m_letters.size())) {
                m_letters[size_t(index)]->click();
            }
            return true;
        }
    }
    return ActivityWindow::eventFilter(watched, event);
}

// Handles the keys when focus is outside the answer field, as after the result is shown. F5 then
// does nothing, because the voice panel is hidden.
void WritingWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enter();
            return;
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_F5:
            if (!m_finished) {
                m_voice->toggle();
            }
            return;
        default:
            ActivityWindow::keyPressEvent(event);
    }
}

}  // namespace lrv::activity
