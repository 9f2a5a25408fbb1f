#pragma once
// Opening the virtual subject editor from the main window.

namespace lrv {

class FrmMain;

// Wires the main window's Create Virtual Subjects button to openEditor.
void connectEditor(FrmMain& window);

// Hides the main window and shows the editor, with a notice while it fills its trees.
void openEditor(FrmMain& window);

}  // namespace lrv
