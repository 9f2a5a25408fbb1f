/*
 * Runs the main window's message ticker on two timers: Timer1 rolls the panel shut or open one
 * step at a time, and Timer2 ends the reading pause once the panel is open. The roll direction
 * lives in the panel's "tag" property and the link of the shown text in the label's, so both are
 * read back from the widgets. Get_System_Messages and Get_Tips fill 1-based lists from the
 * template before Start_Ticker runs. Each time the panel is shut, changeText picks a queued
 * message, the next tip, a message or a fallback caption, then sets its pause, font size and
 * colour from its length and a draw. The queued text is shared with the main window through its
 * NextMsgText field.
 */
#include "mainwindow/ticker.h"

#include <QFont>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <exception>

#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "mainwindow/presentation.h"
#include "mainwindow/side_menu.h"
#include "mainwindow/ticker_panel.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"

namespace lrv {

namespace {

// Values of the panel's "tag" property: GOUP rolls the panel shut (its height falls), GODOWN rolls
// it open.
const QString kGoUp = QStringLiteral("GOUP");
const QString kGoDown = QStringLiteral("GODOWN");
// One property name serves both widgets: on PicMsg it holds the direction, on lblMsg the link of
// the shown text.
const char* const kTag = "tag";

// Opens the template file in the program directory with the template password; each loader opens
// its own connection.
data::Connection openTemplate() {
    const QString path = modMain::Get_Program_Dir() + QStringLiteral("Lorvanta.tpl");
    return data::Connection(
        data::makeConnectionString(path.toStdString(), data::kTemplatePassword));
}

}  // namespace

// By default the draws come from Qt's global generator, each a fraction from 0 up to, not
// including, 1.
Ticker::Ticker(FrmMain& window)
    : m_window(window), m_random([] { return QRandomGenerator::global()->generateDouble(); }) {}

void Ticker::buildControls() {
    // The white panel inside its frame; its top stays and its height rolls.
    // The white panel inside its frame, at the height it starts with; it rolls within it.
    place(m_window.PicMsg, 240, 240, 5175, kStartHeightTwips);
    setBackColor(*m_window.PicMsg, Qt::white);
    // It paints its white itself, only down to its rolled height.
    m_window.PicMsg->setAutoFillBackground(false);
    // The panel starts fully shown at 1170 twips with direction GOUP, so the first Timer1 steps
    // roll it shut before any text appears.
    panel().setShownHeight(px(kStartHeightTwips));
    m_window.PicMsg->setProperty(kTag, kGoUp);
    setBackColor(*m_window.Picture1, QColor(0x40, 0x40, 0xC8));
    m_window.Picture1->setFrameShape(QFrame::NoFrame);

    QLabel* text = m_window.lblMsg;
    place(text, 120, 50, 5055, 1020);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(text->font().pointSizeF());
    text->setFont(font);
    text->setAlignment(Qt::AlignCenter);
    text->setAutoFillBackground(false);
    // Texts come from the template and the user's name: never read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // An empty link tag: the label is not clickable until showText gives it a link.
    text->setProperty(kTag, QString());
    presentation::setTextColor(text, QColor(0, 0, 255));
    text->setCursor(Qt::PointingHandCursor);
    text->setFocusPolicy(Qt::NoFocus);
}

// Rebuilds the message lists from scratch; entry 0 of both lists is an empty placeholder, so
// message n sits at index n, as MsgIndex expects.
void Ticker::Get_System_Messages() {
    MsgTexts = QStringList{QString()};
    MsgLinks = QStringList{QString()};
    MsgCount = 0;
    try {
        data::Connection connection = openTemplate();
        // Reads the text column of the learner's language and the link, only for messages whose
        // level column is true.
        data::Recordset rows(connection, "Select " + LearnerLanguage.toStdString() +
                                             ", link from tblSystemMessages Where " +
                                             presentation::levelColumn().toStdString() + " = True");
        // No messages for this level is content as it may be, not a failure: tips stand in.
        if (rows.recordCount() == 0) {
            return;
        }
        // The count is read with the cursor on the last row, and reading then starts again from
        // the first.
        rows.moveLast();
        const long count = rows.recordCount();
        rows.moveFirst();
        for (long i = 1; i <= count; ++i) {
            // Each message adds a numbered line to the splash status and lets pending events run,
            // so the splash window repaints while loading.
            FrmSplash::prependStatus(Captions(23) + QStringLiteral(" MSG #00") +
                                     QString::number(i));
            DoEvents();
            MsgTexts.append(QString::fromStdString(rows.field(0).text()));
            MsgLinks.append(QString::fromStdString(rows.field(1).text()));
            // Only messages read completely count, so a failure leaves no empty ones behind.
            MsgCount = static_cast<short>(i);
            rows.moveNext();
            FrmSplash::prependStatus(Captions(8));
            DoEvents();
        }
    } catch (const std::exception& e) {
        // A read error is reported to the user, and the messages read before it stay usable.
        Show_Error_Report(QStringLiteral("Get_System_Messages"), errorText(e));
    }
}

// Like the messages, tips are 1-based behind an empty entry 0; after any tips are read, TipCount
// becomes their number plus 1 and TipIndex a random start.
void Ticker::Get_Tips() {
    Tips = QStringList{QString()};
    TipCount = 0;
    try {
        data::Connection connection = openTemplate();
        data::Recordset rows(connection, "Select " + ProgramCode.toStdString() + " from tblTips");
        if (rows.recordCount() == 0) {
            return;
        }
        rows.moveLast();
        const long count = rows.recordCount();
        rows.moveFirst();
        for (long i = 1; i <= count; ++i) {
            Tips.append(QString::fromStdString(rows.field(0).textStrict()));
            rows.moveNext();
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Get_Tips"), errorText(e));
    }
    // The tips read before a failure are kept; the wrap mark follows them.
    const qsizetype loaded = Tips.size() - 1;
    if (loaded > 0) {
        TipCount = static_cast<short>(loaded + 1);
        // Random start: with 4 tips TipCount is 5, and a draw of 0.5 gives int(2.5) = 2;
        // changeText increments before showing, so tip 3 is shown first. The min keeps TipIndex at
        // most TipCount - 1.
        TipIndex = static_cast<short>(std::min<int>(TipCount - 1, int(draw() * TipCount)));
    }
}

// Only sets the roll interval and starts Timer1; the height, the direction and Timer2 are left as
// they are.
void Ticker::Start_Ticker() {
    m_window.Timer1->setInterval(kRollMs);
    if (!m_window.Timer1->isActive()) {
        m_window.Timer1->start();
    }
}

void Ticker::pause() {
    if (m_rollWasRunning || m_pauseWasRunning) {
        return;  // already paused
    }
    // Remembers which timers ran so that resume restarts exactly those; if neither ran, both flags
    // stay false and a later pause records again.
    m_rollWasRunning = m_window.Timer1->isActive();
    m_pauseWasRunning = m_window.Timer2->isActive();
    m_window.Timer1->stop();
    m_window.Timer2->stop();
}

void Ticker::resume() {
    if (m_pauseWasRunning) {
        m_window.Timer2->start();
    }
    if (m_rollWasRunning) {
        m_window.Timer1->start();
    }
    m_rollWasRunning = false;
    m_pauseWasRunning = false;
}

QString Ticker::direction() const {
    return m_window.PicMsg->property(kTag).toString();
}

QString Ticker::linkShown() const {
    return m_window.lblMsg->property(kTag).toString();
}

// Caps the draw just below 1, so int(draw() * n) is at most n - 1 even when a test source returns
// 1.
double Ticker::draw() {
    const double value = m_random();
    return std::clamp(value, 0.0, 0.999999);
}

// PicMsg must have been created as a TickerPanel; the static_cast does not check it.
TickerPanel& Ticker::panel() {
    return *static_cast<TickerPanel*>(m_window.PicMsg);
}

// Keeps the height in twips, the unit of the roll constants, and gives the panel pixels.
void Ticker::setHeight(int heightTwips) {
    m_heightTwips = heightTwips;
    panel().setShownHeight(px(heightTwips));
}

// Each tick moves the panel 15 twips. Opening from 15 twips takes 63 ticks to reach 960 (at least
// 950), about 1.9 s at 30 ms; shutting from 960 takes 63 ticks back down to 15 (at most 20).
void Ticker::Timer1_Timer() {
    if (direction() == kGoDown) {
        setHeight(m_heightTwips + kStepTwips);
        if (m_heightTwips >= kOpenTwips) {
            m_window.PicMsg->setProperty(kTag, kGoUp);
            // Fully open: Timer1 stops and Timer2 holds the text; Timer2_Timer later starts Timer1
            // again, which then rolls the panel up because the direction is now GOUP.
            m_window.Timer1->stop();
            m_window.Timer2->start();
        }
        return;
    }
    setHeight(m_heightTwips - kStepTwips);
    if (m_heightTwips > kShutTwips) {
        return;
    }
    // Shut: Timer2 is stopped as well, since Timer2_Timer does not stop it. The text changes while
    // none of it shows, and Timer1 runs on, now rolling open.
    m_window.Timer2->stop();
    changeText();
    m_window.PicMsg->setProperty(kTag, kGoDown);
}

// Advances to the next message and queues it; MsgIndex wraps to 0 after the last, so with MsgCount
// 3 the queue runs 1, 2, 3, 1. QStringList::value gives an empty string for an index out of range,
// such as any index when no messages were loaded.
void Ticker::queueNextMessage() {
    ++MsgIndex;
    m_window.NextMsgText = MsgTexts.value(MsgIndex);
    NextMsgLink = MsgLinks.value(MsgIndex);
    if (MsgIndex >= MsgCount) {
        MsgIndex = 0;
    }
}

// Chooses in this order: a queued message, the next tip, the next message when there are no tips,
// or caption 174 when neither was loaded.
void Ticker::changeText() {
    if (!m_window.NextMsgText.isEmpty()) {
        showText(m_window.NextMsgText, NextMsgLink);
        m_window.NextMsgText.clear();
        NextMsgLink.clear();
    } else if (TipCount > 1) {
        // Tips wrap from the last one back to 1, skipping the empty entry 0.
        ++TipIndex;
        if (TipIndex >= TipCount) {
            TipIndex = 1;
        }
        showText(Tips.value(TipIndex), QString());
    } else if (MsgCount > 0) {
        // No tips: the messages stand in.
        queueNextMessage();
        showText(m_window.NextMsgText, NextMsgLink);
        m_window.NextMsgText.clear();
        NextMsgLink.clear();
    } else {
        showText(Captions(174), QString());
    }

    // The new text's length sets its reading pause and font size; its colour index is drawn from 0
    // to 14.
    QLabel* text = m_window.lblMsg;
    const qsizetype length = text->text().size();
    m_window.Timer2->setInterval(pauseMsFor(length));
    QFont font = text->font();
    font.setPointSizeF(fontSizeFor(length));
    text->setFont(font);
    presentation::setTextColor(text, colourFor(static_cast<int>(draw() * 15)));
}

// Storing the link in the label's tag makes the text clickable, and only a linked text takes focus
// by Tab. Without a link, any underline left from an earlier linked text is removed.
void Ticker::showText(const QString& text, const QString& link) {
    QLabel* label = m_window.lblMsg;
    label->setText(text);
    label->setProperty(kTag, link);
    label->setFocusPolicy(link.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    if (link.isEmpty()) {
        presentation::setUnderline(label, false);
    }
}

// At the end of each reading pause a draw decides: 0.5 or more queues the next message (when there
// are any), anything lower clears the queue, so the next change falls back to a tip. Either way
// Timer1 then starts rolling the panel shut.
void Ticker::Timer2_Timer() {
    const int r = static_cast<int>(draw() * 2);
    if (r == 1 && MsgCount > 0) {
        queueNextMessage();
    } else {
        m_window.NextMsgText.clear();
        NextMsgLink.clear();
    }
    m_window.Timer1->start();
}

int Ticker::fontSizeFor(qsizetype length) {
    struct Band {
        qsizetype longest;
        int points;
    };
    static constexpr std::array<Band, 10> bands{{{20, 20},
                                                 {30, 18},
                                                 {49, 16},
                                                 {60, 15},
                                                 {70, 14},
                                                 {80, 13},
                                                 {100, 12},
                                                 {130, 11},
                                                 {160, 10},
                                                 {215, 9}}};
    // Shorter texts get larger type: a length takes the first band whose longest it does not
    // exceed, so 25 characters give 18 points and 150 give 10; an empty text or one over 215
    // characters gets 8.
    if (length >= 1) {
        for (const Band& band : bands) {
            if (length <= band.longest) {
                return band.points;
            }
        }
    }
    return 8;
}

// Holds a text 150 ms per character, up to 59 s: 40 characters give 6000 ms, and from 394
// characters on the cap applies.
int Ticker::pauseMsFor(qsizetype length) {
    if (length <= 0) {
        return kEmptyTextPauseMs;
    }
    return static_cast<int>(std::min<qsizetype>(length * kMsPerCharacter, kLongestPauseMs));
}

QColor Ticker::colourFor(int c) {
    // The classic 16-colour text palette.
    static constexpr std::array<std::array<int, 3>, 16> palette{{{0, 0, 0},
                                                                 {0, 0, 128},
                                                                 {0, 128, 0},
                                                                 {0, 128, 128},
                                                                 {128, 0, 0},
                                                                 {128, 0, 128},
                                                                 {128, 128, 0},
                                                                 {192, 192, 192},
                                                                 {128, 128, 128},
                                                                 {0, 0, 255},
                                                                 {0, 255, 0},
                                                                 {0, 255, 255},
                                                                 {255, 0, 0},
                                                                 {255, 0, 255},
                                                                 {255, 255, 0},
                                                                 {255, 255, 255}}};
    // Four light colours of the palette and any index outside 0 to 15 become dark blue (index 1);
    // changeText only draws from 0 to 14.
    if (c == 7 || c == 10 || c == 11 || c == 14 || c < 0 || c > 15) {
        c = 1;
    }
    const auto& rgb = palette[static_cast<size_t>(c)];
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// Hovering the text hides the side menu; a linked text is also underlined and shows a hand
// pointer.
void Ticker::lblMsg_MouseMove() {
    m_window.sideMenu().Hide_Side_Menu();
    QLabel* text = m_window.lblMsg;
    if (!linkShown().isEmpty()) {
        presentation::setUnderline(text, true);
        text->setCursor(Qt::PointingHandCursor);
    } else {
        text->setCursor(Qt::ArrowCursor);
    }
}

// Pressing a linked text turns it red until the release sets it to blue again.
void Ticker::lblMsg_MouseDown() {
    if (!linkShown().isEmpty()) {
        presentation::setTextColor(m_window.lblMsg, QColor(255, 0, 0));
    }
}

void Ticker::lblMsg_MouseUp() {
    if (!linkShown().isEmpty()) {
        presentation::setTextColor(m_window.lblMsg, QColor(0, 0, 255));
    }
}

// Only a text with a link responds to a click: a click sound plays, then the link is passed to
// Open_Web_Page.
void Ticker::lblMsg_Click() {
    const QString link = linkShown();
    if (link.isEmpty()) {
        return;
    }
    presentation::playClick();
    modMain::Open_Web_Page(link);
}

}  // namespace lrv
