#pragma once
// The sliding side menu of links on the main window.

namespace lrv {

class FrmMain;

class SideMenu {
public:
    explicit SideMenu(FrmMain& window) : m_window(window) {}
    void Get_Menu_Links();

private:
    FrmMain& m_window;
};

}  // namespace lrv
