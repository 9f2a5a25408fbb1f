#pragma once
// The message ticker of the main window: system messages and tips.

namespace lrv {

class FrmMain;

class Ticker {
public:
    explicit Ticker(FrmMain& window) : m_window(window) {}
    void Get_System_Messages();
    void Get_Tips();

private:
    FrmMain& m_window;
};

}  // namespace lrv
