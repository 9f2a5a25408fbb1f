#pragma once
// The subject tree of the main window: three top folders, the installed subjects, the virtual
// subject files with their subjects, and the tag scheme every reader of the tree relies on.

#include <QString>

namespace lrv {

class FrmMain;

class SubjectTree {
public:
    explicit SubjectTree(FrmMain& window) : m_window(window) {}

    void Create_Folders();
    void Get_Subjects();
    void Get_vSubjects();
    void Refresh_Subjects();
    QString Proper_Title(const QString& name);
    QString Tag_Item(short element, short nodeIndex);

private:
    FrmMain& m_window;
};

}  // namespace lrv
