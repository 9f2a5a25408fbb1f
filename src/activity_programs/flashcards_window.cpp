/*
 * Runs a flash-card session in at most two rounds. m_queue holds phrase indices and m_at the
 * current position. showCard shows the front, turn reveals the back, and answer records the result
 * and advances. Cards missed in round 1 form the queue of round 2, after which the session ends.
 * Only round-1 answers count toward the score and the per-phrase first answers. The first-side and
 * order settings can change mid-session by F2/F3 or the combo boxes; they are saved at once and
 * reorder only cards not yet shown.
 */
#include "activity_programs/flashcards_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>

namespace lrv::activity {

// The generator is seeded from the time of day in milliseconds, so shuffles differ between
// sessions. A supplied random function replaces it in rnd().
FlashcardsWindow::FlashcardsWindow(StudySetFile set, std::function<double()> random)
    : ActivityWindow(std::move(set), Text::FlashcardsName),
      m_settings(loadCardSettings(m_set.student)),
      m_random(std::move(random)),
      m_generator(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay())) {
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

    // The settings: lists the window's keys work, so that focus never leaves the window.
    auto makeChoice = [this](Text caption, const char* key, const char* name,
                             std::initializer_list<Text> items, bool second) {
        QLabel* label = makeLabel(10);
        label->setText(say(caption) + QStringLiteral("  [") + QLatin1String(key) +
                       QLatin1Char(']'));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setWordWrap(false);
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        for (Text item : items) {
            box->addItem(say(item));
        }
        // The box is set before its signal is connected below, so this initial index neither calls
        // the setters nor saves.
        box->setCurrentIndex(second ? 1 : 0);
        // NoFocus keeps every key with the window, so F2, F3 and the answer keys keep working
        // after a mouse pick.
        box->setFocusPolicy(Qt::NoFocus);
        box->setAccessibleName(say(caption));
        box->setAccessibleDescription(QLatin1String(key));
        label->setBuddy(box);
        return std::pair{label, box};
    };
    auto [sideLabel, side] =
        makeChoice(Text::FirstSide, "F2", "cboFirstSide", {Text::PhraseSide, Text::TranslationSide},
                   m_settings.translationFirst);
    auto [orderLabel, order] = makeChoice(Text::CardOrder, "F3", "cboOrder",
                                          {Text::InOrder, Text::Shuffled}, m_settings.shuffled);
    m_firstSide = side;
    m_order = order;
    auto* settings = new QHBoxLayout;
    settings->addStretch();
    settings->addWidget(sideLabel);
    settings->addWidget(m_firstSide);
    settings->addSpacing(16);
    settings->addWidget(orderLabel);
    settings->addWidget(m_order);
    // Setting the box from F2 comes back through this signal; the early return in
    // setTranslationFirst ends that loop.
    connect(m_firstSide, &QComboBox::currentIndexChanged, this,
            [this](int index) { setTranslationFirst(index == 1); });
    connect(m_order, &QComboBox::currentIndexChanged, this,
            [this](int index) { setShuffled(index == 1); });

    auto* answers = new QHBoxLayout;
    answers->addWidget(m_knew);
    answers->addWidget(m_missedButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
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
    // The lambda reads m_queue[m_at] when it is called, so it always follows the card currently
    // shown.
    m_voice = new VoicePanel(
        m_set.learnerLanguage,
        [this] { return m_set.phrases[static_cast<size_t>(m_queue[m_at])].soundFile; }, this);
    layout->addWidget(m_voice);
    layout->addWidget(saveAgainButton());
    layout->addWidget(m_close);
    layout->addWidget(keys);

    connect(m_turn, &QPushButton::clicked, this, &FlashcardsWindow::turn);
    connect(m_knew, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_missedButton, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_hear, &QPushButton::clicked, this, &FlashcardsWindow::hearAgain);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // Starts with every phrase in study-set order; arrange(0) shuffles them when the setting says
    // so.
    for (int i = 0; i < static_cast<int>(m_set.phrases.size()); ++i) {
        m_queue.push_back(i);
    }
    arrange(0);
    // Indexed by phrase number, not queue position, so round 2 cannot overwrite a round-1 answer.
    m_firstAnswers.resize(m_set.phrases.size());
    resize(680, 560);
    // The study set must hold at least one phrase here, because showCard reads m_queue[0].
    showCard();
}

// Returns a value from 0 up to, but not including, 1 from the generator.
double FlashcardsWindow::rnd() {
    if (m_random) {
        return m_random();
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_generator);
}

// Positions before from are never touched, so cards already shown keep their places. In order
// sorts the rest by phrase number.
void FlashcardsWindow::arrange(size_t from) {
    if (from >= m_queue.size()) {
        return;
    }
    const auto first = m_queue.begin() + static_cast<std::ptrdiff_t>(from);
    if (!m_settings.shuffled) {
        std::sort(first, m_queue.end());
        return;
    }
    // Fisher-Yates over the rest.
    for (size_t k = m_queue.size() - 1; k > from; --k) {
        // The pick lies between from and k inclusive. For example, with rnd() 0.99 and three
        // candidates, 2.97 truncates to 2, giving from + 2. min() caps it if a supplied function
        // returns 1.0.
        const auto pick =
            from + std::min(static_cast<size_t>(rnd() * double(k - from + 1)), k - from);
        std::swap(m_queue[k], m_queue[pick]);
    }
}

// The choice is saved at once. Only an unturned card is redrawn, which also replays its sound when
// the phrase is in front; a turned card keeps its sides until the next one.
void FlashcardsWindow::setTranslationFirst(bool on) {
    if (m_settings.translationFirst == on) {
        return;
    }
    m_settings.translationFirst = on;
    m_firstSide->setCurrentIndex(on ? 1 : 0);
    saveCardSettings(m_set.student, m_settings);
    if (!m_finished && !m_turned) {
        showCard();
    }
}

// Reordering starts after the current card, so the card on screen stays. Switching back to in
// order sorts the cards that remain.
void FlashcardsWindow::setShuffled(bool on) {
    if (m_settings.shuffled == on) {
        return;
    }
    m_settings.shuffled = on;
    m_order->setCurrentIndex(on ? 1 : 0);
    saveCardSettings(m_set.student, m_settings);
    if (!m_finished) {
        arrange(m_at + 1);
    }
}

// Resets the card to its front: the answer buttons are hidden until turn().
void FlashcardsWindow::showCard() {
    const int i = m_queue[m_at];
    const StudyPhrase& p = m_set.phrases[static_cast<size_t>(i)];
    m_turned = false;
    m_voice->clear();
    // Counts within the current round; a second round of 3 cards reads "Card 1 of 3".
    m_progress->setText(say(Text::CardOf).arg(m_at + 1).arg(m_queue.size()));
    m_phrase->setText(m_settings.translationFirst ? p.translation : p.phrase);
    m_translation->clear();
    m_translation2->clear();
    m_turn->setVisible(true);
    m_knew->setVisible(false);
    m_missedButton->setVisible(false);
    m_close->setVisible(false);
    // With the translation in front, the sound would tell the answer: it comes with the turn.
    if (!m_settings.translationFirst) {
        playPhrase(i);
    }
}

// Ignored after the end or on a card already turned.
void FlashcardsWindow::turn() {
    if (m_finished || m_turned) {
        return;
    }
    const StudyPhrase& p = m_set.phrases[static_cast<size_t>(m_queue[m_at])];
    m_turned = true;
    m_translation->setText(m_settings.translationFirst ? p.phrase : p.translation);
    m_translation2->setText(p.translation2);
    if (m_settings.translationFirst) {
        playPhrase(m_queue[m_at]);
    }
    m_turn->setVisible(false);
    m_knew->setVisible(true);
    m_missedButton->setVisible(true);
}

// Ignored until the card is turned, so 1 or 2 on a front side does nothing.
void FlashcardsWindow::answer(bool knew) {
    if (m_finished || !m_turned) {
        return;
    }
    // Clearing here means the second-round note shows only on the first card of round 2.
    m_note->clear();
    if (knew && m_round == 1) {
        ++m_known;
    }
    if (m_round == 1) {
        m_firstAnswers[static_cast<size_t>(m_queue[m_at])] = knew;
    }
    // Cards missed in round 2 are collected too, but after round 2 the session ends anyway.
    if (!knew) {
        m_missed.push_back(m_queue[m_at]);
    }
    if (++m_at < m_queue.size()) {
        showCard();
        return;
    }
    // For example, 10 cards with 3 missed give a second round of those 3, ordered by the current
    // setting.
    if (m_round == 1 && !m_missed.empty()) {
        m_round = 2;
        // The moved-from vector is cleared to put it back in a known empty state.
        m_queue = std::move(m_missed);
        m_missed.clear();
        m_at = 0;
        arrange(0);
        showCard();
        m_note->setText(say(Text::SecondRound).arg(m_queue.size()));
        return;
    }
    showEnd();
}

// Before turning with the translation in front, replay is refused, since the sound would give the
// answer away.
void FlashcardsWindow::hearAgain() {
    if (!m_finished && (m_turned || !m_settings.translationFirst)) {
        playPhrase(m_queue[m_at]);
    }
}

// The total is every phrase, against round-1 knowns, e.g. 7 of 10. finish() comes last, so the end
// screen is in place if a save error is shown.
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
    m_voice->clear();
    m_voice->setVisible(false);
    m_close->setVisible(true);
    finish({m_known, total, m_firstAnswers});
}

// Space and Enter turn the card, or close the window after the end; on a turned card they do
// nothing, so an answer needs 1, 2 or an alias. F5 records only during the session. Unhandled
// keys, S among them, go to the base.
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
        case Qt::Key_F2:
            setTranslationFirst(!m_settings.translationFirst);
            return;
        case Qt::Key_F3:
            setShuffled(!m_settings.shuffled);
            return;
        case Qt::Key_F5:
            if (!m_finished) {
                m_voice->toggle();
            }
            return;
        case Qt::Key_Escape:
            close();
            return;
        default:
            ActivityWindow::keyPressEvent(event);
    }
}

}  // namespace lrv::activity
