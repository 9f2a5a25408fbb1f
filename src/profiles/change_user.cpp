#include "profiles/change_user.h"

#include "app/frm_main.h"
#include "profiles/frm_login.h"

namespace lrv {

void connectChangeUser(FrmMain& window) {
    // The last login unloaded the login window, so showing it loads it afresh: the list is read
    // again from the user database. Nothing else is reset until the next login.
    QObject::connect(window.btnChangeUser, &QPushButton::clicked, &window, [&window] {
        window.Hide();
        FrmLogin::get().Show();
    });
}

}  // namespace lrv
