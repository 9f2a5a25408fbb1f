#pragma once
// The virtual subject editor: installed subjects and their phrases on the left, the folders of
// virtual subjects, their subjects and phrases on the right. The window owns its controls; what
// they do lives in three controllers: the trees (editor_trees.h), the folder and subject commands
// (folder_commands.h) and the copies made by dragging (phrase_copy.h).

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <memory>

#include "platform/toolkit/form.h"
#include "platform/toolkit/image_list.h"
#include "platform/toolkit/picture_button.h"
#include "platform/toolkit/tree_view.h"

namespace lrv {

class FrmMain;

namespace editor {
class EditorTrees;
class FolderCommands;
class PhraseCopy;
}  // namespace editor

class FrmCustomSubject : public SingleForm<FrmCustomSubject> {
    Q_OBJECT
public:
    FrmCustomSubject();
    ~FrmCustomSubject() override;

    // Loads the window (when it is not loaded) for the main window whose file lists it reads and
    // whose subject tree it refreshes when it closes.
    static FrmCustomSubject& load(FrmMain& main);
    FrmMain& mainWindow() { return *m_main; }

    editor::EditorTrees& trees() { return *m_trees; }
    editor::FolderCommands& folders() { return *m_folders; }
    editor::PhraseCopy& copier() { return *m_copier; }

    // Controls, named as in the window design.
    QFrame* Picture1 = nullptr;
    PictureButton* btnNewFolder = nullptr;
    PictureButton* btnNewSubject = nullptr;
    PictureButton* btnRename = nullptr;
    PictureButton* btnDelete = nullptr;
    PictureButton* btnDone = nullptr;
    std::array<QLabel*, 2> lblCaption{};
    TreeView* TreeSubjects = nullptr;
    TreeView* TreeVirtual = nullptr;
    QPushButton* btnCopyALLSubjects = nullptr;  // never shown
    QMenu* mnuEdit = nullptr;
    QAction* mnuNewFolder = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuRename = nullptr;
    QTimer* Timer1 = nullptr;     // scrolls the right tree while a drag rests at its edge
    QTimer* TimerEdit = nullptr;  // restarts a refused label edit
    ImageList ImgListView;

    // Variables of the window.
    QString OldLabel;
    float DragX = 0;  // twips, relative to the right tree
    float DragY = 0;
    short ScrollDirection = 0;  // -1 up, 1 down

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void buildControls();
    void wireEvents();

    static inline FrmMain* s_nextMain = nullptr;
    FrmMain* m_main = nullptr;
    std::unique_ptr<editor::EditorTrees> m_trees;
    std::unique_ptr<editor::FolderCommands> m_folders;
    std::unique_ptr<editor::PhraseCopy> m_copier;
};

// Which tree the mouse pressed last: its "Tag" holds "SELECTED", the other's is empty.
QString treeTag(const TreeView& tree);
void setTreeTag(TreeView& tree, const QString& tag);

}  // namespace lrv
