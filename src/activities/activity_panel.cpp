#include "activities/activity_panel.h"

#include "app/frm_main.h"

namespace lrv {

void ActivityPanel::Get_Activities() {
    (void)m_window;
}

void ActivityPanel::Reset_Activity_Pictures() {}

}  // namespace lrv
