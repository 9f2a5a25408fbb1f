#pragma once

namespace lrv {

class FrmMain;

// Wires the main window's change-user button: hide the main window, show the login again.
void connectChangeUser(FrmMain& window);

}  // namespace lrv
