/*
 * Builds and drives the sliding link panel of the main window. buildControls makes the rules, the
 * scrolling strip of entries, the address label and entry 0, and wires their handlers.
 * Get_Menu_Links then fills entry 0 from the template and adds a copy of it for every further row.
 * The panel's left edge is kept in twips in m_leftTwips. The two slide timers move it by
 * kStepTwips between parkedLeftTwips and kOpenLimitTwips, taking the place from the pixels again
 * at every step. Underlining follows the link under the pointer or with the focus, limited by
 * LastMenuIndex.
 */
#include "mainwindow/side_menu.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <exception>

#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "mainwindow/control_events.h"
#include "mainwindow/presentation.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"

namespace lrv {

namespace {

using presentation::setTextColor;
using presentation::setUnderline;

// The panel's design, in twips inside it.
constexpr int kPanelWidth = 3885;
constexpr int kBulletLeft = 240;
constexpr int kLabelLeft = 615;
// Entries live in a scrolling strip between the two rules, so that any number stays reachable.
constexpr int kStripBottom = 7980;

QFont arial(qreal points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The entry bullet: a small red arrow head with a white edge.
QPixmap bulletPicture() {
    // 315 by 495 twips in pixels. The head's x points are fractions of that width, but its y
    // points are fixed pixels, so it is 12 pixels tall at any scale.
    QPixmap picture(px(315), px(495));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = picture.width();
    const QPointF tip[] = {{w * 0.25, 3.0}, {w * 0.85, 9.0}, {w * 0.25, 15.0}};
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(255, 0, 0));
    painter.drawPolygon(tip, 3);
    return picture;
}

}  // namespace

SideMenu::~SideMenu() {
    // Cut first, so that a focus change while the controls go away cannot call back into a
    // controller already gone.
    QObject::disconnect(m_focusWatch);
    for (const QPointer<QObject>& handler : m_handlers) {
        // A QPointer whose handler already went with its control gives null, and deleting null
        // does nothing.
        delete handler.data();
    }
}

int SideMenu::parkedLeftTwips() const {
    // All of the panel lies left of the window but a strip kVisibleStripTwips wide. A panel 3885
    // twips wide parks at 100 - 3885 = -3785.
    return kVisibleStripTwips - twips(m_window.picMenu->width());
}

int SideMenu::entryTopTwips(int k) const {
    // An index with no entry gives 0 rather than failing.
    if (k < 0 || k >= static_cast<int>(lblMenu.size())) {
        return 0;
    }
    // The strip has no frame: its top is the viewport's, wherever the layout stands.
    return twips(m_scroller->y() + lblMenu[static_cast<size_t>(k)]->y() -
                 m_scroller->verticalScrollBar()->value());
}

// Has to run before Get_Menu_Links, which needs lblURL, m_entries and entry 0 to copy from.
void SideMenu::buildControls() {
    QFrame* panel = m_window.picMenu;
    // The window design places the panel; start-up parks it (see syncFromPanel).
    m_leftTwips = twips(panel->x());

    QLabel* title = m_window.lblCaption;
    place(title, 240, 360, 3615, 525);
    title->setFont(arial(12, true));
    setTextColor(title, QColor(255, 0, 0));

    for (const int i : {0, 2}) {
        Line1[static_cast<size_t>(i)] = named(new QFrame(panel), i == 0 ? "Line1_0" : "Line1_2");
        setBackColor(*Line1[static_cast<size_t>(i)], QColor(255, 0, 0));
    }
    // Each rule is 3 pixels tall, centred on the design's line by starting one pixel above it.
    Line1[0]->setGeometry(px(360), px(720) - 1, px(3465) - px(360), 3);
    Line1[2]->setGeometry(px(360), px(8040) - 1, px(3480) - px(360), 3);

    m_scroller = named(new QScrollArea(panel), "menuEntries");
    m_scroller->setFrameShape(QFrame::NoFrame);
    // The strip runs from 960 to 7980 twips, so it is 7020 twips tall, between the two rules.
    place(m_scroller, 0, kEntryTopTwips, kPanelWidth, kStripBottom - kEntryTopTwips);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made without a parent: setWidget gives it to the scroll area.
    m_entries = new QWidget;
    // As wide as the panel: the strip has no frame and never scrolls sideways.
    m_entries->resize(m_scroller->size());
    m_scroller->setWidget(m_entries);
    // Dark panel through the strip: nothing of it paints a background of its own.
    for (QWidget* w : {static_cast<QWidget*>(m_scroller), m_scroller->viewport(), m_entries}) {
        w->setAutoFillBackground(false);
    }
    m_scroller->setFocusPolicy(Qt::NoFocus);

    lblURL = named(new QLabel(panel), "lblURL");
    place(lblURL, 375, 8280, 3015, 315);
    lblURL->setFont(arial(9.75, true));
    lblURL->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColor(lblURL, Qt::white);
    lblURL->setCursor(Qt::PointingHandCursor);
    lblURL->setFocusPolicy(Qt::TabFocus);
    lblURL->setTextFormat(Qt::PlainText);

    // Entry 0 exists even when the template gives no rows.
    addEntry(0);
    wireEntry(0);

    // Moves over the panel's own background, also where the entries' strip shows it.
    for (QWidget* surface : {static_cast<QWidget*>(panel), static_cast<QWidget*>(m_scroller),
                             m_scroller->viewport(), m_entries}) {
        // ownSurfaceOnly, so moves over an entry or the address count as theirs and not as the
        // background.
        ControlEvents::attach(surface, movesTo([this] { picMenu_MouseMove(); }, true));
    }
    ControlHandlers url;
    url.move = [this] { lblURL_MouseMove(); };
    url.click = [this] { lblURL_Click(); };
    url.focus = [this](bool in) {
        setMenuFocus(in);
        if (in) {
            underlineOnly(-1);
            setUnderline(lblURL, true);
        }
    };
    // Kept in m_handlers so that the destructor can delete it ahead of the control.
    m_handlers.emplace_back(ControlEvents::attach(lblURL, std::move(url)));
    ControlHandlers more;
    more.move = [this] { lblMoreActs_MouseMove(); };
    more.click = [this] { lblMoreActs_Click(); };
    ControlEvents::attach(m_window.lblMoreActs, std::move(more));
    // Tied to the panel as context, and cut by hand in the destructor.
    m_focusWatch =
        QObject::connect(qApp, &QApplication::focusChanged, panel,
                         [this](QWidget* before, QWidget* now) { focusChanged(before, now); });
    m_window.lblMoreActs->setCursor(Qt::PointingHandCursor);
    m_window.lblMoreActs->setFocusPolicy(Qt::TabFocus);
}

// Needs k to equal the number of entries made so far, since it appends and reads entry k - 1.
// Entry k's top is 750 * k twips inside the strip.
void SideMenu::addEntry(int k) {
    QLabel* bullet = new QLabel(m_entries);
    QLabel* label = new QLabel(m_entries);
    bullet->setObjectName(QStringLiteral("imgMenu_%1").arg(k));
    label->setObjectName(QStringLiteral("lblMenu_%1").arg(k));
    const int top = kEntryPitchTwips * k;
    if (k == 0) {
        bullet->setPixmap(bulletPicture());
        place(bullet, kBulletLeft, top, 315, 495);
        place(label, kLabelLeft, top, 3105, 690);
        label->setFont(arial(8.25, true));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        setTextColor(label, Qt::white);
        label->setCursor(Qt::PointingHandCursor);
        label->setFocusPolicy(Qt::TabFocus);
    } else {
        // A copy of entry 0: same picture, size, font, colours and pointer.
        const QLabel* bullet0 = imgMenu[0];
        const QLabel* label0 = lblMenu[0];
        bullet->setPixmap(bullet0->pixmap());
        bullet->setGeometry(bullet0->x(), bullet0->y(), bullet0->width(), bullet0->height());
        label->setGeometry(label0->x(), label0->y(), label0->width(), label0->height());
        label->setFont(label0->font());
        // Entry 0 may be underlined right now, with the pointer on it, so its font is copied
        // without the underline.
        setUnderline(label, false);
        label->setPalette(label0->palette());
        label->setWordWrap(label0->wordWrap());
        label->setAlignment(label0->alignment());
        label->setTextFormat(label0->textFormat());
        label->setCursor(label0->cursor());
        label->setFocusPolicy(label0->focusPolicy());
        // 750 twips below the entry before it; the left positions stay.
        const size_t before = static_cast<size_t>(k - 1);
        // Placed from the entry before it in pixels. Entry 2, for example, lies px(750) below
        // entry 1's y.
        bullet->move(bullet0->x(), imgMenu[before]->y() + px(kEntryPitchTwips));
        label->move(label0->x(), lblMenu[before]->y() + px(kEntryPitchTwips));
        // Hidden until Get_Menu_Links gives it its text.
        bullet->hide();
        label->hide();
    }
    imgMenu.push_back(bullet);
    lblMenu.push_back(label);
    // The strip's content must reach the end of this entry. For k = 3 the top is 2250, so it needs
    // at least px(3000).
    const int needed = px(top + 750);
    if (m_entries->height() < needed) {
        m_entries->resize(m_entries->width(), needed);
    }
}

void SideMenu::wireEntry(int k) {
    ControlHandlers entry;
    // k is taken by value, so each entry's handlers keep their own index.
    entry.move = [this, k] { lblMenu_MouseMove(k); };
    entry.down = [this, k] { lblMenu_MouseDown(k); };
    entry.up = [this, k] { lblMenu_MouseUp(k); };
    entry.click = [this, k] { lblMenu_Click(k); };
    entry.focus = [this, k](bool in) {
        setMenuFocus(in);
        if (in) {
            setUnderline(lblURL, false);
            lblMenu_MouseMove(k);
            // Moving the focus with the keyboard onto an entry lower down scrolls it into view.
            m_scroller->ensureWidgetVisible(lblMenu[static_cast<size_t>(k)]);
        }
    };
    m_handlers.emplace_back(
        ControlEvents::attach(lblMenu[static_cast<size_t>(k)], std::move(entry)));
}

void SideMenu::Get_Menu_Links() {
    lblURL->setText(Captions(94));
    m_window.picMenu->setAccessibleName(Captions(20));
    int i = 0;
    try {
        const QString path = modMain::Get_Program_Dir() + QStringLiteral("Lorvanta.tpl");
        data::Connection connection(
            data::makeConnectionString(path.toStdString(), data::kTemplatePassword));
        // The column named LearnerLanguage gives the text. Only rows marked for this level are
        // read, in bL plus the level number, such as bL2 for level 2.
        data::Recordset rows(connection, "Select " + LearnerLanguage.toStdString() +
                                             ", link from tblMenu Where " +
                                             presentation::levelColumn().toStdString() + " = True");
        while (!rows.eof()) {
            // Entry 0 was made by buildControls. Every later row adds and wires its own entry.
            if (i > 0) {
                addEntry(i);
                wireEntry(i);
            }
            const QString text = QString::fromStdString(rows.field(0).textStrict());
            const QString link = QString::fromStdString(rows.field(1).textStrict());
            QLabel* label = lblMenu[static_cast<size_t>(i)];
            label->setText(text);
            // The link is kept on the label for lblMenu_Click to open.
            label->setProperty("tag", link);
            label->setToolTip(Captions(94) + link);
            label->setAccessibleName(text);
            label->setAccessibleDescription(label->toolTip());
            imgMenu[static_cast<size_t>(i)]->setAccessibleName(text);
            imgMenu[static_cast<size_t>(i)]->show();
            label->show();
            rows.moveNext();
            ++i;
            FrmSplash::prependStatus(Captions(8));
            // Lets the splash screen show its status between rows.
            DoEvents();
        }
        // No rows give -1, so the underline loops touch no entry.
        LastMenuIndex = static_cast<short>(i - 1);
    } catch (const std::exception& e) {
        // The entries made so far stay, and every one of them takes part in the underlining.
        LastMenuIndex = static_cast<short>(std::max(0, i - 1));
        Show_Error_Report(QStringLiteral("Get_Menu_Links"), errorText(e));
    }
}

void SideMenu::placePanel(int leftTwips) {
    m_leftTwips = leftTwips;
    // Moves in pixels and keeps the vertical place. m_leftTwips holds the exact twips so that
    // rounding does not build up over the steps.
    m_window.picMenu->move(px(leftTwips), m_window.picMenu->y());
}

int SideMenu::panelLeftTwips() const {
    // Start-up parks the panel in pixels; the parked place and the place of the last step are
    // known exactly in twips, anything else is taken from the pixels.
    const int x = m_window.picMenu->x();
    // A twips value checked against the pixels: if the panel still stands where the last step put
    // it, the exact value is used. Otherwise it was moved in pixels, as start-up does.
    if (px(m_leftTwips) == x) {
        return m_leftTwips;
    }
    if (px(parkedLeftTwips()) == x) {
        return parkedLeftTwips();
    }
    return twips(x);
}

void SideMenu::syncFromPanel() {
    m_leftTwips = panelLeftTwips();
}

void SideMenu::Show_Side_Menu() {
    // Stopped first, so the two slides never pull against each other.
    m_window.TimHideMenu->stop();
    syncFromPanel();
    // Nothing to slide once open: no timer runs for nothing.
    if (m_leftTwips < kOpenLimitTwips && !m_window.TimShowMenu->isActive()) {
        m_window.TimShowMenu->start();
    }
}

void SideMenu::Hide_Side_Menu() {
    m_window.TimShowMenu->stop();
    syncFromPanel();
    // Already parked: no timer starts.
    if (m_leftTwips > parkedLeftTwips() && !m_window.TimHideMenu->isActive()) {
        m_window.TimHideMenu->start();
    }
}

void SideMenu::TimShowMenu_Timer() {
    syncFromPanel();
    // From parked at -3785, fifteen steps of 250 reach -35, which passes the limit of -100, so the
    // slide ends at -35.
    if (m_leftTwips < kOpenLimitTwips) {
        placePanel(m_leftTwips + kStepTwips);
        // A panel that was hidden becomes visible on the first step.
        m_window.picMenu->show();
    } else {
        m_window.TimShowMenu->stop();
    }
}

void SideMenu::TimHideMenu_Timer() {
    syncFromPanel();
    // From -35, fifteen steps back down land exactly on -3785, and the next tick stops.
    if (m_leftTwips > parkedLeftTwips()) {
        placePanel(m_leftTwips - kStepTwips);
    } else {
        m_window.TimHideMenu->stop();
    }
}

void SideMenu::park() {
    m_window.TimShowMenu->stop();
    m_window.TimHideMenu->stop();
    placePanel(parkedLeftTwips());
}

void SideMenu::underlineOnly(int k) {
    // k = -1 takes the underline off every entry. The size check holds when LastMenuIndex runs
    // past the entries made.
    for (int i = 0; i <= LastMenuIndex && i < static_cast<int>(lblMenu.size()); ++i) {
        setUnderline(lblMenu[static_cast<size_t>(i)], i == k);
    }
}

void SideMenu::setMenuFocus(bool in) {
    // Losing the focus does nothing here: focusChanged slides the menu out only when the focus
    // goes to another control of this window.
    if (in) {
        Show_Side_Menu();
    }
}

void SideMenu::focusChanged(QWidget* before, QWidget* now) {
    // The keyboard left the menu for another control of the window: the menu slides out.
    QWidget* panel = m_window.picMenu;
    if (before != nullptr && panel->isAncestorOf(before) && now != nullptr &&
        now->window() == &m_window && !panel->isAncestorOf(now)) {
        Hide_Side_Menu();
    }
}

void SideMenu::picMenu_MouseMove() {
    underlineOnly(-1);
    setUnderline(lblURL, false);
    Show_Side_Menu();
}

void SideMenu::lblMenu_MouseMove(int k) {
    // An entry already underlined returns at once, so the many moves over it do no work.
    if (presentation::isUnderlined(lblMenu[static_cast<size_t>(k)])) {
        return;
    }
    setUnderline(lblMenu[static_cast<size_t>(k)], true);
    for (int i = 0; i <= LastMenuIndex && i < static_cast<int>(lblMenu.size()); ++i) {
        if (i != k) {
            setUnderline(lblMenu[static_cast<size_t>(i)], false);
        }
    }
}

void SideMenu::lblMenu_MouseDown(int k) {
    // The text is black while pressed. lblMenu_MouseUp brings back the white.
    setTextColor(lblMenu[static_cast<size_t>(k)], Qt::black);
}

void SideMenu::lblMenu_MouseUp(int k) {
    setTextColor(lblMenu[static_cast<size_t>(k)], Qt::white);
}

void SideMenu::lblMenu_Click(int k) {
    presentation::playClick();
    modMain::Open_Web_Page(lblMenu[static_cast<size_t>(k)]->property("tag").toString());
}

void SideMenu::lblURL_MouseMove() {
    setUnderline(lblURL, true);
}

void SideMenu::lblURL_Click() {
    // The address itself, straight to the desktop: no note, no offline page, errors ignored.
    try {
        presentation::playClick();
        // fromUserInput turns the address text into a URL, adding a scheme when it has none. A
        // failure to open is caught and dropped.
        sys().openUrl(QUrl::fromUserInput(lblURL->text()));
    } catch (...) {
    }
}

void SideMenu::lblMoreActs_MouseMove() {
    setUnderline(m_window.lblMoreActs, true);
}

void SideMenu::lblMoreActs_Click() {
    // Passes a page name and not the text of a label, unlike the menu entries.
    modMain::Open_Web_Page(QStringLiteral("activities.htm"));
}

}  // namespace lrv
