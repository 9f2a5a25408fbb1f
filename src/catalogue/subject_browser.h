#pragma once
// Working with the subject tree: node clicks, phrase lists, random draws, the pop-up menu.

namespace lrv {

class FrmMain;

class SubjectBrowser {
public:
    explicit SubjectBrowser(FrmMain& window);

private:
    FrmMain& m_window;
};

}  // namespace lrv
