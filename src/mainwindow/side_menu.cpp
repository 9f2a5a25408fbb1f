#include "mainwindow/side_menu.h"

#include "app/frm_main.h"

namespace lrv {

void SideMenu::Get_Menu_Links() {
    (void)m_window;
}

void SideMenu::Show_Side_Menu() {}
void SideMenu::Hide_Side_Menu() {}

}  // namespace lrv
