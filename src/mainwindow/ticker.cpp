#include "mainwindow/ticker.h"

#include "app/frm_main.h"

namespace lrv {

void Ticker::Get_System_Messages() {
    (void)m_window;
}
void Ticker::Get_Tips() {}

}  // namespace lrv
