#include "profiles/change_user.h"

#include "app/frm_main.h"

namespace lrv {

void connectChangeUser(FrmMain& window) { (void)window; }

}  // namespace lrv
