#pragma once
// The two trees of the editor: filling them, what a click, a double click and a press do, the
// state of the buttons, and hearing a phrase. Node kinds follow from the Bold flags: on the left
// the root is Bold, subjects are its children and phrases theirs; on the right folders are Bold,
// virtual subjects their children and phrases theirs.

#include <QPoint>
#include <QString>
#include <functional>

#include "platform/toolkit/progress_pump.h"

namespace lrv {
class FrmCustomSubject;
class TreeView;
}  // namespace lrv

namespace lrv::editor {

enum class RightKind { None, Folder, Subject, Phrase };

class EditorTrees {
public:
    explicit EditorTrees(FrmCustomSubject& window);

    void Add_Installed_Root();
    void Load_Installed_Subjects();
    void Load_Virtual_Tree();
    // Lists the phrases of File1 entry `position` under the selected left node, once.
    void Load_Subject_Phrases(short position);
    // Lists the phrases of virtual subject `n` of folder file `file` under node `index`, once.
    void Load_Virtual_Phrases(const QString& file, long long n, int index);
    // Field n of the tag of the selected node of the tree pressed last (the right one unless the
    // left one was).
    QString Selected_Tag_Item(int n);
    void Hear_Selected_Phrase();

    // Events of the trees.
    void subjectsMouseDown(Qt::MouseButton button, QPoint at);
    void subjectsNodeClick(int node);
    void subjectsDblClick();
    void subjectsExpand(int node, bool expanded);
    void virtualMouseDown(Qt::MouseButton button, QPoint at);
    void virtualNodeClick(int node);
    void virtualDblClick();
    void virtualExpand(int node, bool expanded);

    RightKind kindOf(int node) const;
    // Enables the commands as the kind of the clicked node allows.
    void setButtons(RightKind clicked);
    void enableNewSubject(bool on);
    // The folder file of a folder node: the file it was listed from, whatever its letter case,
    // kept in its tag (element 0), never rebuilt from its text.
    QString folderPath(int folderNode) const;
    QString folderFileName(int folderNode) const;
    void setFolderFile(int folderNode, const QString& fileName);
    // Why a folder node's file cannot be used (its tag's element 1); empty when it can.
    QString unusableReason(int folderNode) const;
    // Reports an unusable folder with the common error box; true when it was one.
    bool refuseUnusable(int folderNode, const QString& procedure) const;

    // Shows mnuEdit at a point of the right tree and returns when it has closed; tests replace it.
    std::function<void(QPoint)> onPopupMenu;

private:
    FrmCustomSubject& m_window;
    ProgressPump m_pump;  // the notice while the trees fill
};

}  // namespace lrv::editor
