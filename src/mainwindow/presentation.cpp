#include "mainwindow/presentation.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <exception>

#include "activities/activity_panel.h"
#include "app/frm_main.h"
#include "app/shared_state.h"
#include "mainwindow/control_events.h"
#include "mainwindow/side_menu.h"
#include "mainwindow/ticker.h"
#include "mainwindow/ticker_panel.h"
#include "platform/services.h"

namespace lrv {

namespace presentation {

void setUnderline(QLabel* label, bool on) {
    if (label == nullptr || label->font().underline() == on) {
        return;
    }
    QFont font = label->font();
    font.setUnderline(on);
    label->setFont(font);
}

bool isUnderlined(const QLabel* label) {
    return label != nullptr && label->font().underline();
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    if (pal.color(QPalette::WindowText) == color) {
        return;
    }
    pal.setColor(QPalette::WindowText, color);
    widget->setPalette(pal);
}

QColor textColor(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

void playClick() {
    try {
        modMain::Play_Wave_Resource(QStringLiteral("click"), 1);
    } catch (const std::exception&) {
        // A program built without its click sound still works.
    }
}

QString levelColumn() {
    return QStringLiteral("bL") + QString::number(EditionLevel);
}

}  // namespace presentation

namespace {

// Hiding the main window (a change of user, the editor) stops everything that moves on it;
// showing it again lets the ticker go on where it stood.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(FrmMain& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // While the window is destroyed it is no longer a main window: nothing to stop then.
        if (watched == &m_window && qobject_cast<FrmMain*>(watched) != nullptr) {
            if (event->type() == QEvent::Hide) {
                m_window.ticker().pause();
                m_window.sideMenu().park();
            } else if (event->type() == QEvent::Show) {
                m_window.ticker().resume();
            }
        }
        return false;
    }

private:
    FrmMain& m_window;
};

void wireTimers(FrmMain& window) {
    Ticker& ticker = window.ticker();
    SideMenu& menu = window.sideMenu();
    window.Timer1->setInterval(Ticker::kRollMs);
    window.Timer2->setInterval(Ticker::kEmptyTextPauseMs);  // set again at every change of text
    for (QTimer* slide : {window.TimShowMenu, window.TimHideMenu}) {
        slide->setInterval(2);
        slide->setTimerType(Qt::PreciseTimer);
    }
    QObject::connect(window.Timer1, &QTimer::timeout, &window,
                     [&ticker] { ticker.Timer1_Timer(); });
    QObject::connect(window.Timer2, &QTimer::timeout, &window,
                     [&ticker] { ticker.Timer2_Timer(); });
    QObject::connect(window.TimShowMenu, &QTimer::timeout, &window,
                     [&menu] { menu.TimShowMenu_Timer(); });
    QObject::connect(window.TimHideMenu, &QTimer::timeout, &window,
                     [&menu] { menu.TimHideMenu_Timer(); });
}

// The pointer-move handlers of the window's surfaces; the activity buttons have their own.
void wirePointerFeedback(FrmMain& window) {
    SideMenu& menu = window.sideMenu();
    Ticker& ticker = window.ticker();
    FrmMain* w = &window;
    const auto resetAndHide = [w, &menu] {
        w->activities().Reset_Activity_Pictures();
        menu.Hide_Side_Menu();
    };
    const auto plainMsg = [w] { presentation::setUnderline(w->lblMsg, false); };

    const auto backgroundMove = [=] {
        resetAndHide();
        plainMsg();
    };
    // The window's own background, the tree: pictures at rest, menu out, ticker text plain.
    ControlEvents::attach(&window, movesTo(backgroundMove, true));
    ControlEvents::attach(window.TreeFolders->viewport(), movesTo(backgroundMove, false, true));
    ControlEvents::attach(window.TreeFolders, movesTo(backgroundMove, true, true));
    // The activity area between the buttons, and its frame.
    ControlEvents::attach(window.picActs, movesTo(
                                              [=] {
                                                  resetAndHide();
                                                  presentation::setUnderline(w->lblMoreActs, false);
                                              },
                                              true));
    ControlEvents::attach(window.PicActsHolder, movesTo(resetAndHide, true));
    // Logo and level caption: menu out, ticker text plain.
    for (QLabel* label : {window.ImgLogo, window.lblLevelString2}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        ControlEvents::attach(label, movesTo([=, &menu] {
                                  menu.Hide_Side_Menu();
                                  plainMsg();
                              }));
    }
    // The ticker's frame only takes the underline off; the text has its own handlers.
    ControlEvents::attach(window.Picture1, movesTo(plainMsg, true));
    ControlHandlers text;
    text.move = [&ticker] { ticker.lblMsg_MouseMove(); };
    text.down = [&ticker] { ticker.lblMsg_MouseDown(); };
    text.up = [&ticker] { ticker.lblMsg_MouseUp(); };
    text.click = [&ticker] { ticker.lblMsg_Click(); };
    ControlEvents::attach(window.lblMsg, std::move(text));
    // The panel rolls without changing its size: below its rolled height it answers as the frame.
    static_cast<TickerPanel*>(window.PicMsg)->coverRolledUpPart(window.lblMsg, plainMsg);
}

}  // namespace

void connectPresentation(FrmMain& window) {
    window.sideMenu().buildControls();
    window.ticker().buildControls();
    wireTimers(window);
    wirePointerFeedback(window);
    window.installEventFilter(new HideWatcher(window));
}

}  // namespace lrv
