#include "activities/activity_panel.h"

#include "app/frm_main.h"

namespace lrv {

void ActivityPanel::Get_Activities() {
    (void)m_window;
}

}  // namespace lrv
