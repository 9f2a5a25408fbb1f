#include "activity_programs/flashcards_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace lrv::activity {

FlashcardsWindow::FlashcardsWindow(StudySetFile set)
    : ActivityWindow(std::move(set), Text::FlashcardsName) {
    m_progress = makeLabel(10);
    m_phrase = makeLabel(22, true);
    m_phrase->setObjectName(QStringLiteral("lblPhrase"));
    m_translation = makeLabel(18);
    m_translation->setObjectName(QStringLiteral("lblTranslation"));
    m_translation2 = makeLabel(12);
    m_note = makeLabel(11);
    m_turn = makeButton(say(Text::TurnCard) + QStringLiteral("  [") + say(Text::SpaceKey) +
                        QLatin1Char(']'));
    m_knew = makeButton(say(Text::KnewIt) + QStringLiteral("  [1]"));
    m_missedButton = makeButton(say(Text::MissedIt) + QStringLiteral("  [2]"));
    m_hear = makeButton(say(Text::HearAgain) + QStringLiteral("  [R]"));
    m_close = makeButton(say(Text::Close));
    QLabel* keys = makeLabel(9);
    keys->setText(say(Text::KeysFlashcards));

    auto* answers = new QHBoxLayout;
    answers->addWidget(m_knew);
    answers->addWidget(m_missedButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progress);
    layout->addStretch();
    layout->addWidget(m_phrase);
    layout->addWidget(m_translation);
    layout->addWidget(m_translation2);
    layout->addWidget(m_note);
    layout->addStretch();
    layout->addWidget(m_turn);
    layout->addLayout(answers);
    layout->addWidget(m_hear);
    layout->addWidget(saveAgainButton());
    layout->addWidget(m_close);
    layout->addWidget(keys);

    connect(m_turn, &QPushButton::clicked, this, &FlashcardsWindow::turn);
    connect(m_knew, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_missedButton, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_hear, &QPushButton::clicked, this, &FlashcardsWindow::hearAgain);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    for (int i = 0; i < static_cast<int>(m_set.phrases.size()); ++i) {
        m_queue.push_back(i);
    }
    m_firstAnswers.resize(m_set.phrases.size());
    showCard();
}

void FlashcardsWindow::showCard() {
    const int i = m_queue[m_at];
    const StudyPhrase& p = m_set.phrases[static_cast<size_t>(i)];
    m_turned = false;
    m_progress->setText(say(Text::CardOf).arg(m_at + 1).arg(m_queue.size()));
    m_phrase->setText(p.phrase);
    m_translation->clear();
    m_translation2->clear();
    m_turn->setVisible(true);
    m_knew->setVisible(false);
    m_missedButton->setVisible(false);
    m_close->setVisible(false);
    playPhrase(i);
}

void FlashcardsWindow::turn() {
    if (m_finished || m_turned) {
        return;
    }
    const StudyPhrase& p = m_set.phrases[static_cast<size_t>(m_queue[m_at])];
    m_turned = true;
    m_translation->setText(p.translation);
    m_translation2->setText(p.translation2);
    m_turn->setVisible(false);
    m_knew->setVisible(true);
    m_missedButton->setVisible(true);
}

void FlashcardsWindow::answer(bool knew) {
    if (m_finished || !m_turned) {
        return;
    }
    m_note->clear();
    if (knew && m_round == 1) {
        ++m_known;
    }
    if (m_round == 1) {
        m_firstAnswers[static_cast<size_t>(m_queue[m_at])] = knew;
    }
    if (!knew) {
        m_missed.push_back(m_queue[m_at]);
    }
    if (++m_at < m_queue.size()) {
        showCard();
        return;
    }
    if (m_round == 1 && !m_missed.empty()) {
        m_round = 2;
        m_queue = std::move(m_missed);
        m_missed.clear();
        m_at = 0;
        showCard();
        m_note->setText(say(Text::SecondRound).arg(m_queue.size()));
        return;
    }
    showEnd();
}

void FlashcardsWindow::hearAgain() {
    if (!m_finished) {
        playPhrase(m_queue[m_at]);
    }
}

void FlashcardsWindow::showEnd() {
    m_finished = true;
    const int total = static_cast<int>(m_set.phrases.size());
    m_progress->clear();
    m_phrase->setText(say(Text::FlashcardsResult).arg(m_known).arg(total));
    m_translation->clear();
    m_translation2->clear();
    m_note->clear();
    m_turn->setVisible(false);
    m_knew->setVisible(false);
    m_missedButton->setVisible(false);
    m_hear->setVisible(false);
    m_close->setVisible(true);
    finish({m_known, total, m_firstAnswers});
}

void FlashcardsWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_finished) {
                close();
            } else if (!m_turned) {
                turn();
            }
            return;
        case Qt::Key_1:
        case Qt::Key_Y:
        case Qt::Key_Right:
            answer(true);
            return;
        case Qt::Key_2:
        case Qt::Key_N:
        case Qt::Key_Left:
            answer(false);
            return;
        case Qt::Key_R:
            hearAgain();
            return;
        case Qt::Key_Escape:
            close();
            return;
        default:
            ActivityWindow::keyPressEvent(event);
    }
}

}  // namespace lrv::activity
