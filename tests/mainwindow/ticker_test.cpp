// The ticker: loading messages and tips, the roll and pause timers, the text rules, the order
// of the queue, the fallbacks, and the clickable linked message.

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "app/shared_state.h"
#include "mainwindow/presentation.h"
#include "mainwindow/presentation_fixture.h"
#include "platform/toolkit/twips.h"

namespace lrv {
namespace {

using presentation::isUnderlined;

class TickerTest : public test::PresentationFixture {
protected:
    void load(const std::vector<content::LinkRow>& messages,
              const std::vector<content::OptText>& tips) {
        writeTemplate(messages, tips, {});
        ticker().Get_System_Messages();
        ticker().Get_Tips();
    }
    // Ticks the roll timer until the text changes; returns the number of ticks.
    int rollShut() {
        int ticks = 0;
        const QString before = ticker().direction();
        while (ticker().direction() == before && ticks < 200) {
            ticker().Timer1_Timer();
            ++ticks;
        }
        return ticks;
    }
    int rollOpen() {
        int ticks = 0;
        while (main().Timer1->isActive() && ticks < 200) {
            ticker().Timer1_Timer();
            ++ticks;
        }
        return ticks;
    }
    // One whole turn from the reading pause: the draw r, shut, next text, open again.
    QString nextText(double pauseDraw) {
        seedDraws({pauseDraw, 0.0});
        ticker().Timer2_Timer();
        rollShut();
        rollOpen();
        return main().lblMsg->text();
    }
    // From the login's start to the first reading pause.
    void firstTurn() {
        ticker().Start_Ticker();
        rollShut();
        rollOpen();
    }
};

TEST_F(TickerTest, TextRules) {
    const struct {
        int length;
        int points;
        int pauseMs;
    } cases[] = {{1, 20, 150},
                 {20, 20, 3000},
                 {21, 18, 3150},
                 {30, 18, 4500},
                 {31, 16, 4650},
                 {40, 16, 6000},
                 {49, 16, 7350},
                 {50, 15, 7500},
                 {60, 15, 9000},
                 {61, 14, 9150},
                 {71, 13, 10650},
                 {81, 12, 12150},
                 {100, 12, 15000},
                 {101, 11, 15150},
                 {131, 10, 19650},
                 {160, 10, 24000},
                 {161, 9, 24150},
                 {215, 9, 32250},
                 {216, 8, 32400},
                 {393, 8, 58950},
                 {400, 8, 59000},
                 {5000, 8, 59000},
                 {0, 8, Ticker::kEmptyTextPauseMs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Ticker::fontSizeFor(c.length), c.points);
        EXPECT_EQ(Ticker::pauseMsFor(c.length), c.pauseMs);
    }
    // The light colours become dark blue.
    const struct {
        int c;
        QColor colour;
    } colours[] = {{0, QColor(0, 0, 0)},      {1, QColor(0, 0, 128)},     {6, QColor(128, 128, 0)},
                   {7, QColor(0, 0, 128)},    {8, QColor(128, 128, 128)}, {9, QColor(0, 0, 255)},
                   {10, QColor(0, 0, 128)},   {11, QColor(0, 0, 128)},    {12, QColor(255, 0, 0)},
                   {13, QColor(255, 0, 255)}, {14, QColor(0, 0, 128)}};
    for (const auto& c : colours) {
        EXPECT_EQ(Ticker::colourFor(c.c), c.colour) << c.c;
    }
}

TEST_F(TickerTest, LoadsTheMessagesOfTheLevelAndTheEditionsTips) {
    content::LinkRow otherLevel = row("Level one only", "one.htm");
    otherLevel.levels = {1};
    seedDraws({0.5});
    load({row("First", "first.htm"), otherLevel, row("Second", std::nullopt),
          row(std::nullopt, "third.htm")},
         {"Tip 1", "Tip 2", "Tip 3", "Tip 4", "Tip 5"});
    EXPECT_TRUE(port.messages().empty());
    EXPECT_EQ(ticker().MsgCount, 3);
    EXPECT_EQ(ticker().MsgTexts.mid(1), (QStringList{"First", "Second", ""}));
    EXPECT_EQ(ticker().MsgLinks.mid(1), (QStringList{"first.htm", "", "third.htm"}));
    EXPECT_EQ(ticker().TipCount, 6);
    EXPECT_EQ(ticker().Tips.mid(1), (QStringList{"Tip 1", "Tip 2", "Tip 3", "Tip 4", "Tip 5"}));
    EXPECT_EQ(ticker().TipIndex, 3);  // int(0.5 * 6)
}

TEST_F(TickerTest, EmptyTablesLoadNothingQuietlyAndMissingColumnsAreReported) {
    load({}, {});
    EXPECT_TRUE(port.messages().empty());
    EXPECT_EQ(ticker().MsgCount, 0);
    EXPECT_EQ(ticker().TipCount, 0);

    // Columns of another language or edition that the template lacks: a real failure.
    LearnerLanguage = QStringLiteral("Klingon");
    ProgramCode = QStringLiteral("lrvxxx");
    port.answerNext(MsgAnswer::OK);
    port.answerNext(MsgAnswer::OK);
    load({row("M1", "1.htm")}, {"T1"});
    ASSERT_EQ(port.messages().size(), 2u);
    EXPECT_TRUE(port.messages()[0].request.text.contains(QStringLiteral("Get_System_Messages: ")));
    EXPECT_TRUE(port.messages()[1].request.text.contains(QStringLiteral("Get_Tips: ")));
    EXPECT_EQ(port.messages()[1].request.title, QStringLiteral("ERROR"));
    EXPECT_EQ(ticker().MsgCount, 0);
    EXPECT_EQ(ticker().TipCount, 0);
}

TEST_F(TickerTest, TheWelcomeRollsShutThenCaption63OpensAndIsHeld) {
    load({row("Message", "m.htm")}, {"Tip"});
    main().lblMsg->setText(QStringLiteral("Welcome"));
    ticker().Start_Ticker();
    EXPECT_TRUE(main().Timer1->isActive());
    EXPECT_EQ(main().Timer1->interval(), 30);
    EXPECT_EQ(ticker().direction(), QStringLiteral("GOUP"));

    for (int i = 0; i < 76; ++i) {
        ticker().Timer1_Timer();
    }
    EXPECT_EQ(ticker().heightTwips(), 30);
    EXPECT_EQ(main().lblMsg->text(), QStringLiteral("Welcome"));
    seedDraws({12.0 / 15});
    ticker().Timer1_Timer();  // the 77th step shuts the panel
    EXPECT_EQ(ticker().heightTwips(), 15);
    const QString caption63 = Captions(63);
    EXPECT_EQ(main().lblMsg->text(), caption63);
    EXPECT_TRUE(main().NextMsgText.isEmpty());
    EXPECT_EQ(ticker().direction(), QStringLiteral("GODOWN"));
    EXPECT_EQ(main().Timer2->interval(), caption63.size() * 150);
    EXPECT_FALSE(main().Timer2->isActive());
    EXPECT_EQ(main().lblMsg->font().pointSize(), Ticker::fontSizeFor(caption63.size()));
    EXPECT_EQ(presentation::textColor(main().lblMsg), QColor(255, 0, 0));

    EXPECT_EQ(rollOpen(), 63);
    EXPECT_EQ(ticker().heightTwips(), 960);
    EXPECT_EQ(ticker().direction(), QStringLiteral("GOUP"));
    EXPECT_FALSE(main().Timer1->isActive());
    EXPECT_TRUE(main().Timer2->isActive());

    // The pause ends: the panel shuts again, from 960 to 15.
    seedDraws({0.0});
    ticker().Timer2_Timer();
    EXPECT_TRUE(main().Timer1->isActive());
    EXPECT_TRUE(main().Timer2->isActive()) << "the shut step stops the pause timer";
    EXPECT_EQ(rollShut(), 63);
    EXPECT_FALSE(main().Timer2->isActive());
}

TEST_F(TickerTest, MessagesComeInOrderAndTipsWrapFromTheDrawnStart) {
    seedDraws({0.5});  // TipIndex int(0.5 * 6) = 3
    load({row("M1", "1.htm"), row("M2", "2.htm"), row("M3", "3.htm")},
         {"T1", "T2", "T3", "T4", "T5"});
    firstTurn();
    const double message = 0.9;
    const double tip = 0.1;
    std::vector<QString> shown;
    for (const double draw : {message, tip, message, tip, message, message, tip, tip, message}) {
        shown.push_back(nextText(draw));
    }
    EXPECT_EQ(shown, (std::vector<QString>{"M1", "T4", "M2", "T5", "M3", "M1", "T1", "T2", "M2"}));
}

TEST_F(TickerTest, EachTextSetsItsOwnReadingPause) {
    // Lengths whose pauses differ from each other and from the preset 1,500 ms.
    const QString longest(500, QLatin1Char('x'));
    seedDraws({0.0});  // TipIndex starts at 0: the tips come in order
    load({}, {"a", "twelve chars", longest.toStdString(), "abc"});
    firstTurn();
    struct Case {
        QString text;
        int pauseMs;
    };
    const Case cases[] = {
        {"a", 150}, {"twelve chars", 1800}, {longest, Ticker::kLongestPauseMs}, {"abc", 450}};
    for (const Case& c : cases) {
        EXPECT_EQ(nextText(0.1), c.text);
        EXPECT_EQ(main().Timer2->interval(), c.pauseMs) << c.text.size();
        EXPECT_TRUE(main().Timer2->isActive());
    }
}

TEST_F(TickerTest, ALaterPauseDecidesTheNextText) {
    load({row("M1", "1.htm")}, {"T1"});
    firstTurn();
    seedDraws({0.9, 0.1, 0.0});
    ticker().Timer2_Timer();  // a message
    ticker().Timer2_Timer();  // then a tip after all
    rollShut();
    EXPECT_EQ(main().lblMsg->text(), QStringLiteral("T1"));
}

TEST_F(TickerTest, FallsBackToTheOtherKindAndToAFixedText) {
    struct Case {
        const char* name;
        std::vector<content::LinkRow> messages;
        std::vector<content::OptText> tips;
        double draw;
        QString expected;
    };
    const Case cases[] = {
        {"no tips: a message", {row("M1", "1.htm")}, {}, 0.1, QStringLiteral("M1")},
        {"no messages: a tip", {}, {"T1"}, 0.9, QStringLiteral("T1")},
        {"neither: the fixed text", {}, {}, 0.9, Captions(174)},
        {"neither: the fixed text", {}, {}, 0.1, Captions(174)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.messages, c.tips);
        main().NextMsgText.clear();
        ticker().Start_Ticker();
        for (int turn = 0; turn < 3; ++turn) {
            EXPECT_EQ(nextText(c.draw), c.expected);
            EXPECT_GT(main().Timer2->interval(), 0);
        }
        main().Timer1->stop();
        main().Timer2->stop();
    }
}

TEST_F(TickerTest, AnEmptyTextIsHeldBrieflySoTheTickerGoesOn) {
    load({row("M1", "1.htm")}, {""});
    firstTurn();
    EXPECT_EQ(nextText(0.1), QString());
    EXPECT_EQ(main().Timer2->interval(), Ticker::kEmptyTextPauseMs);
    EXPECT_TRUE(main().Timer2->isActive());
    EXPECT_EQ(main().lblMsg->font().pointSize(), 8);
}

TEST_F(TickerTest, OnlyALinkedMessageIsUnderlinedPressedAndOpened) {
    load({row("Linked <b>news</b>", "news.htm"), row("Plain", "")}, {"A tip"});
    QLabel* text = main().lblMsg;
    firstTurn();
    EXPECT_EQ(nextText(0.9), QStringLiteral("Linked <b>news</b>"));
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(ticker().linkShown(), QStringLiteral("news.htm"));

    // The menu was open: the text slides it out.
    menu().Show_Side_Menu();
    menu().TimShowMenu_Timer();
    moveOver(text);
    EXPECT_FALSE(main().TimShowMenu->isActive());
    EXPECT_TRUE(main().TimHideMenu->isActive());
    EXPECT_TRUE(isUnderlined(text));
    EXPECT_EQ(text->cursor().shape(), Qt::PointingHandCursor);
    press(text);
    EXPECT_EQ(presentation::textColor(text), QColor(255, 0, 0));
    port.setOnline(true);
    release(text);
    EXPECT_EQ(presentation::textColor(text), QColor(0, 0, 255));
    EXPECT_EQ(clickSounds(), 1);
    ASSERT_EQ(port.openedUrls().size(), 1u);
    EXPECT_EQ(port.openedUrls()[0], QUrl(test::kSite + QStringLiteral("news.htm")));

    // The keyboard reaches the linked text and opens it.
    EXPECT_EQ(text->focusPolicy(), Qt::TabFocus);
    main().show();
    QApplication::setActiveWindow(&main());
    text->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(text->hasFocus());
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(clickSounds(), 2);
    ASSERT_EQ(port.openedUrls().size(), 2u);
    EXPECT_EQ(port.openedUrls()[1], port.openedUrls()[0]);

    // A message without a link and a tip: no underline, no colour change, nothing opens.
    for (const double draw : {0.9, 0.1}) {
        const QString shown = nextText(draw);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_TRUE(ticker().linkShown().isEmpty());
        const QColor colour = presentation::textColor(text);
        moveOver(text);
        EXPECT_FALSE(isUnderlined(text));
        EXPECT_EQ(text->cursor().shape(), Qt::ArrowCursor);
        press(text);
        release(text);
        EXPECT_EQ(presentation::textColor(text), colour);
    }
    EXPECT_FALSE(text->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(clickSounds(), 2);
    EXPECT_EQ(port.openedUrls().size(), 2u);
}

// The window as it stands on the screen: what its repaints so far have left in its buffer.
QImage onScreen(QWidget& window) {
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}

TEST_F(TickerTest, ThePanelRollsWithinItsSizeShowingTheFrameBelowItsHeight) {
    load({}, {"A tip long enough to fill three or four lines of the panel with its words"});
    main().lblMsg->setText(QString(60, QLatin1Char('W')) + QStringLiteral(" W W W W W W"));
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    const QSize size = main().PicMsg->size();
    const QPoint panel = main().PicMsg->mapTo(&main(), QPoint(0, 0));
    const QRgb frame = QColor(0x40, 0x40, 0xC8).rgb();
    // Rows of the panel, in the window: how many pixels of each are the frame's colour, white,
    // or something else (the text).
    struct Row {
        int frame = 0;
        int white = 0;
        int other = 0;
    };
    // As the window's buffer holds it after the steps' repaints, and drawn afresh whole.
    const auto rows = [&](bool afresh) {
        const QImage image = afresh ? main().grab().toImage() : onScreen(main());
        std::vector<Row> out(static_cast<size_t>(size.height()));
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb pixel = image.pixel(panel.x() + x, panel.y() + y) | 0xFF000000u;
                Row& row = out[static_cast<size_t>(y)];
                (pixel == frame                 ? row.frame
                 : pixel == qRgb(255, 255, 255) ? row.white
                                                : row.other)++;
            }
        }
        return out;
    };
    // Each step is painted as it comes: the panel half shut, then on the way open again.
    ticker().Start_Ticker();
    for (const int steps : {40, 37 + 40}) {
        for (int i = 0; i < steps; ++i) {
            ticker().Timer1_Timer();
            QCoreApplication::processEvents();
        }
        SCOPED_TRACE(ticker().heightTwips());
        EXPECT_EQ(main().PicMsg->size(), size);
        const int shown = px(ticker().heightTwips());
        ASSERT_GT(shown, 10);
        ASSERT_LT(shown, size.height() - 10);
        for (const bool afresh : {false, true}) {
            SCOPED_TRACE(afresh ? "drawn afresh" : "on the screen");
            const std::vector<Row> seen = rows(afresh);
            int text = 0;
            for (int y = 0; y < size.height(); ++y) {
                const Row& row = seen[static_cast<size_t>(y)];
                if (y < shown) {
                    EXPECT_EQ(row.frame, 0) << "row " << y;
                    EXPECT_GT(row.white, 0) << "row " << y;
                    text += row.other;
                } else {
                    EXPECT_EQ(row.frame, size.width()) << "row " << y;
                }
            }
            EXPECT_GT(text, 0) << "the text shows above the rolled height";
        }
    }
}

TEST_F(TickerTest, BelowItsRolledHeightThePanelAnswersAsTheFrame) {
    load({row("Linked news", "news.htm")}, {"A tip"});
    QLabel* text = main().lblMsg;
    firstTurn();
    ASSERT_EQ(nextText(0.9), QStringLiteral("Linked news"));
    // Half shut: the text's lower half lies below the panel's height.
    seedDraws({0.0});
    ticker().Timer2_Timer();
    for (int i = 0; i < 30; ++i) {
        ticker().Timer1_Timer();
    }
    const int shown = px(ticker().heightTwips()) - text->y();
    ASSERT_GT(shown, 5);
    ASSERT_LT(shown, text->height() - 5);
    const QPoint hidden(text->width() / 2, shown + 2);
    const QPoint visible(text->width() / 2, shown - 2);
    const auto sendAt = [](QWidget* widget, QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    const auto openMenu = [this] {
        menu().park();
        menu().Show_Side_Menu();
        menu().TimShowMenu_Timer();
        main().TimShowMenu->stop();
    };

    // Over the rolled-up part of the text and of the panel: the underline goes, as over the
    // frame, and the menu stays.
    for (QWidget* over : {static_cast<QWidget*>(text), static_cast<QWidget*>(main().PicMsg)}) {
        SCOPED_TRACE(over->objectName().toStdString());
        openMenu();
        presentation::setUnderline(text, true);
        moveOver(over, over == text ? hidden : text->mapToParent(hidden));
        EXPECT_FALSE(isUnderlined(text));
        EXPECT_FALSE(main().TimHideMenu->isActive());
        EXPECT_EQ(text->cursor().shape(), Qt::ArrowCursor);
    }
    // A press and release there open nothing and leave the colour.
    const QColor colour = presentation::textColor(text);
    sendAt(text, QEvent::MouseButtonPress, hidden);
    EXPECT_EQ(presentation::textColor(text), colour);
    sendAt(text, QEvent::MouseButtonRelease, hidden);
    EXPECT_EQ(clickSounds(), 0);
    EXPECT_TRUE(port.openedUrls().empty());

    // Above it the text is the link it was.
    openMenu();
    moveOver(text, visible);
    EXPECT_TRUE(isUnderlined(text));
    EXPECT_TRUE(main().TimHideMenu->isActive());
    EXPECT_EQ(text->cursor().shape(), Qt::PointingHandCursor);
    port.setOnline(true);
    sendAt(text, QEvent::MouseButtonPress, visible);
    EXPECT_EQ(presentation::textColor(text), QColor(255, 0, 0));
    // Released below the line: the release belongs to the press, which was on the text, so the
    // colour comes back and the link opens, as when the panel's size rolled.
    sendAt(text, QEvent::MouseButtonRelease, hidden);
    EXPECT_EQ(presentation::textColor(text), QColor(0, 0, 255));
    EXPECT_EQ(clickSounds(), 1);
    EXPECT_EQ(port.openedUrls().size(), 1u);
}

}  // namespace
}  // namespace lrv
