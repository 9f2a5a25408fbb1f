#include "mainwindow/side_menu.h"

#include "app/frm_main.h"

namespace lrv {

void SideMenu::Get_Menu_Links() {
    (void)m_window;
}

}  // namespace lrv
