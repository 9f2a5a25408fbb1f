#pragma once
// The message ticker of the main window: a white panel (PicMsg) that rolls shut like a blind,
// changes its text, rolls open and holds the text for a time that grows with its length. The
// texts are system messages (some with a link) and tips, read from the template.

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace lrv {

class FrmMain;
class TickerPanel;

class Ticker {
public:
    explicit Ticker(FrmMain& window);

    // Lays out the panel as the design has it and wires the label; the main window calls it once.
    void buildControls();

    void Get_System_Messages();
    void Get_Tips();

    // The login starts the ticker; it runs on from wherever it stands.
    void Start_Ticker();
    // The window is hidden: nothing rolls or waits until it is shown again.
    void pause();
    void resume();

    // One roll step (Timer1) and the end of a reading pause (Timer2).
    void Timer1_Timer();
    void Timer2_Timer();

    // Pointer feedback of the text.
    void lblMsg_MouseMove();
    void lblMsg_MouseDown();
    void lblMsg_MouseUp();
    void lblMsg_Click();
    // The link of the text shown; "" when it is not clickable.
    QString linkShown() const;

    // The draws; tests give fractions of their own (each from 0 up to, not including, 1).
    void setRandomSource(std::function<double()> random) { m_random = std::move(random); }

    // The panel's rolled height in twips and its roll direction ("GOUP" or "GODOWN").
    int heightTwips() const { return m_heightTwips; }
    QString direction() const;

    // Rules of the change of text.
    static int fontSizeFor(qsizetype length);
    static int pauseMsFor(qsizetype length);
    // Colour c (0-14) of the draw, light ones replaced by dark blue.
    static QColor colourFor(int c);

    static constexpr int kRollMs = 30;
    static constexpr int kStepTwips = 15;
    static constexpr int kShutTwips = 20;
    static constexpr int kOpenTwips = 950;
    static constexpr int kStartHeightTwips = 1170;
    static constexpr int kMsPerCharacter = 150;
    static constexpr int kLongestPauseMs = 59000;
    // An empty text is held this long rather than never, so the ticker goes on.
    static constexpr int kEmptyTextPauseMs = 1500;

    // Variables of the window, as loaded (index 0 unused).
    QStringList MsgTexts;
    QStringList MsgLinks;
    short MsgCount = 0;
    short MsgIndex = 0;
    QStringList Tips;
    short TipCount = 0;  // the number of tips + 1 once loaded: the wrap mark of TipIndex
    short TipIndex = 0;
    QString NextMsgLink;

private:
    TickerPanel& panel();
    void setHeight(int heightTwips);
    void changeText();
    void queueNextMessage();
    void showText(const QString& text, const QString& link);
    double draw();

    FrmMain& m_window;
    int m_heightTwips = kStartHeightTwips;
    std::function<double()> m_random;
    bool m_rollWasRunning = false;
    bool m_pauseWasRunning = false;
};

}  // namespace lrv
