#pragma once
// The sliding side menu of links on the main window: the dark panel picMenu, parked beyond the
// window's left edge, its entries read from the template, the web address at its foot and the
// "more activities" link under the activity buttons.

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <array>
#include <vector>

namespace lrv {

class FrmMain;

class SideMenu {
public:
    explicit SideMenu(FrmMain& window) : m_window(window) {}
    // The panel's controls outlive this controller by a moment: their handlers go first.
    ~SideMenu();
    SideMenu(const SideMenu&) = delete;
    SideMenu& operator=(const SideMenu&) = delete;

    // Builds the panel's own controls and wires them; the main window calls it once.
    void buildControls();

    // Reads the entries of this edition's level from tblMenu; entry 0 is the design's.
    void Get_Menu_Links();
    // Start sliding the menu in or out; each stops the other slide.
    void Show_Side_Menu();
    void Hide_Side_Menu();
    // One step of each slide.
    void TimShowMenu_Timer();
    void TimHideMenu_Timer();
    // Stops any slide and parks the panel (the window is being hidden).
    void park();

    // Pointer feedback of the panel and its links.
    void picMenu_MouseMove();
    void lblMenu_MouseMove(int k);
    void lblMenu_MouseDown(int k);
    void lblMenu_MouseUp(int k);
    void lblMenu_Click(int k);
    void lblURL_MouseMove();
    void lblURL_Click();
    void lblMoreActs_MouseMove();
    void lblMoreActs_Click();

    // The panel's left edge in twips, kept exactly so that every slide ends where it should.
    int panelLeftTwips() const;
    int parkedLeftTwips() const;
    // An entry's top inside the panel, in twips, as the design counts it.
    int entryTopTwips(int k) const;

    static constexpr int kStepTwips = 250;
    static constexpr int kVisibleStripTwips = 100;
    static constexpr int kOpenLimitTwips = -100;
    static constexpr int kEntryTopTwips = 960;
    static constexpr int kEntryPitchTwips = 750;

    // Controls, named as in the window design.
    std::vector<QLabel*> imgMenu;
    std::vector<QLabel*> lblMenu;
    QLabel* lblURL = nullptr;
    std::array<QFrame*, 3> Line1{};  // the design has rules 0 and 2

    // The index of the last entry; -1 when tblMenu gave no rows.
    short LastMenuIndex = 0;

private:
    void addEntry(int k);
    void wireEntry(int k);
    void placePanel(int leftTwips);
    void syncFromPanel();
    void underlineOnly(int k);
    void setMenuFocus(bool in);
    void focusChanged(QWidget* before, QWidget* now);

    FrmMain& m_window;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_entries = nullptr;
    int m_leftTwips = 0;
    std::vector<QPointer<QObject>> m_handlers;
    QMetaObject::Connection m_focusWatch;
};

}  // namespace lrv
