#pragma once
// The commands that change the right tree's structure: New Folder, New Subject, Rename (through
// label editing) and Delete. Each changes the files first and the tree after, node by node; when
// the file cannot be changed, the tree stays as it was and the user is told.

#include <QPersistentModelIndex>
#include <QString>

namespace lrv {
class FrmCustomSubject;
}

namespace lrv::editor {

class FolderCommands {
public:
    explicit FolderCommands(FrmCustomSubject& window);

    void New_Folder();
    void New_Subject();
    void Rename();
    // Asks first for a folder or a virtual subject, since nothing can bring them back.
    void Delete();

    // Label editing of the right tree.
    void beforeLabelEdit(int node, bool& cancel);
    void afterLabelEdit(int node, QString& newText, bool& cancel);
    // Puts the old name back into the refused node and starts its edit again.
    void TimerEdit_Timer();
    void keyDown(int key);

private:
    // Shows a refusal modally and starts the edit again with the old name.
    void refuse(int caption, bool& cancel);
    void renameFolder(int node, const QString& name, bool& cancel);

    FrmCustomSubject& m_window;
    QPersistentModelIndex m_edited;  // the node whose edit a refusal restarts
};

}  // namespace lrv::editor
