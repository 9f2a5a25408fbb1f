#pragma once
// The activity buttons of the main window.

namespace lrv {

class FrmMain;

class ActivityPanel {
public:
    explicit ActivityPanel(FrmMain& window) : m_window(window) {}
    void Get_Activities();
    // Every activity button back to its resting picture.
    void Reset_Activity_Pictures();

private:
    FrmMain& m_window;
};

}  // namespace lrv
