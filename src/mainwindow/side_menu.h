#pragma once
// The sliding side menu of links on the main window.

namespace lrv {

class FrmMain;

class SideMenu {
public:
    explicit SideMenu(FrmMain& window) : m_window(window) {}
    void Get_Menu_Links();
    // Start sliding the menu in or out.
    void Show_Side_Menu();
    void Hide_Side_Menu();

private:
    FrmMain& m_window;
};

}  // namespace lrv
