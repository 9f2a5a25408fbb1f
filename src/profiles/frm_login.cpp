#include "profiles/frm_login.h"

namespace lrv {

FrmLogin::FrmLogin() {
    setObjectName(QStringLiteral("frmLogin"));
}

void FrmLogin::Form_Load() {
    LoginSucceeded = false;
}

}  // namespace lrv
