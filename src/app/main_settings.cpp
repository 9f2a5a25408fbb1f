// Captions and the main window's settings.

#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "platform/dialogs.h"

namespace lrv {

void FrmMain::Get_Captions() {
    step("Get_Captions");
}

void FrmMain::Get_Settings() {
    step("Get_Settings");
}

}  // namespace lrv
