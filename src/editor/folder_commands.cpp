/*
 * Carries out the right tree's structural commands for the editor window. Each command reads the
 * selected node, asks EditorTrees what kind it is and changes the folder file through the virtual
 * store. Only when that succeeds does it update the tree and set VirtualSubjectsChanged. A label
 * edit runs in two halves: beforeLabelEdit remembers the old text in the window's OldLabel and the
 * node in m_edited, and afterLabelEdit stores or refuses the new text. A refusal cancels the edit,
 * shows a modal notice and starts TimerEdit, whose tick writes OldLabel back into the node found
 * through m_edited and opens its edit again.
 */
#include "editor/folder_commands.h"

#include <exception>

#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/subject_tree.h"
#include "data/schema.h"
#include "editor/editor_captions.h"
#include "editor/editor_trees.h"
#include "editor/folder_name.h"
#include "editor/frm_custom_subject.h"
#include "editor/virtual_store.h"
#include "platform/dialogs.h"
#include "platform/frm_msgbox.h"
#include "platform/services.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::editor {

namespace {

// A folder's file is named by the folder's name plus this extension, which ends with the current
// language code.
QString extension() {
    return QStringLiteral(".v") + LanguageCode;
}

// Collects node texts in index order; tree indices start at 1, so the loop runs from 1 to count
// inclusive.
QStringList allTexts(const TreeView& tree) {
    QStringList texts;
    texts.reserve(tree.count());
    for (int i = 1; i <= tree.count(); ++i) {
        texts.push_back(tree.text(i));
    }
    return texts;
}

// Show(true) shows the shared box modally, so the caller's next step runs only after the user
// closes it.
void showModalNotice(const QString& text) {
    FrmMsgBox& box = FrmMsgBox::get();
    box.lblMsg->setText(text);
    box.Show(true);
}

}  // namespace

FolderCommands::FolderCommands(FrmCustomSubject& window) : m_window(window) {}

// Picks a name that no node and no existing file uses, then creates the file from the program's
// template. It then adds a bold top-level node and opens its label edit so the user can type the
// real name. If the template is missing or anything else fails, the tree gets no node.
void FolderCommands::New_Folder() {
    TreeView& tree = *m_window.TreeVirtual;
    // The base is the New Folder button's caption; a candidate also counts as taken when its file
    // already exists in VirtualSubjectsDir.
    const QString name = newFolderName(cap(123), allTexts(tree), [](const QString& candidate) {
        return otherFileExists(VirtualSubjectsDir + candidate + extension(), QString());
    });
    const QString path = VirtualSubjectsDir + name + extension();
    const QString templatePath =
        modMain::Get_Program_Dir() + QLatin1String(data::kCustomTemplateFileName);
    try {
        createFolderFile(templatePath, path);
    } catch (const TemplateMissing&) {
        MsgBox(cap(Msg::TemplateMissing) + vbCrLf + vbCrLf + templatePath, MsgButtons::OK,
               MsgIcon::Critical);
        return;
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("New_Folder"), errorText(e));
        return;
    }
    // Parent 0 makes the node top-level; bold marks it as a folder, which renameFolder's duplicate
    // check relies on.
    const int node = tree.add(0, name, TreeImage::VirtualFileClosed);
    tree.setBold(node, true);
    // The node records its file name, which folderPath and folderFileName later read to find the
    // file.
    m_window.trees().setFolderFile(node, name + extension());
    tree.select(node);
    m_window.trees().enableNewSubject(true);
    VirtualSubjectsChanged = true;
    tree.startLabelEdit(node);
}

// Adds a subject to the selected folder, or to the folder of the selected subject; any other
// selection does nothing. The record is written first, and the id it returns becomes the node's
// tag, which Delete and afterLabelEdit read back with toLongLong.
void FolderCommands::New_Subject() {
    TreeView& tree = *m_window.TreeVirtual;
    EditorTrees& trees = m_window.trees();
    const int selected = tree.selectedIndex();
    int folder = 0;
    switch (trees.kindOf(selected)) {
        case RightKind::Folder:
            folder = selected;
            break;
        case RightKind::Subject:
            folder = tree.parentOf(selected);
            break;
        default:
            return;
    }
    // When refuseUnusable returns true the command stops before touching the file or the tree.
    if (trees.refuseUnusable(folder, QStringLiteral("New_Subject"))) {
        return;
    }
    try {
        // The default name written to the file is the same caption as the node text added next, so
        // file and tree agree until the user renames it.
        const long long id = addParent(trees.folderPath(folder), cap(51));
        const int node =
            tree.add(folder, cap(51), TreeImage::VirtualSubject, TreeImage::VirtualSubjectSelected);
        tree.setTag(node, QString::number(id));
        VirtualSubjectsChanged = true;
        tree.setExpanded(folder, true);  // so that the new name can be typed where it shows
        tree.select(node);
        tree.startLabelEdit(node);
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("New_Subject"), errorText(e));
    }
}

// Only folders and subjects can be renamed; the result of the edit arrives in afterLabelEdit.
void FolderCommands::Rename() {
    TreeView& tree = *m_window.TreeVirtual;
    const int node = tree.selectedIndex();
    const RightKind kind = m_window.trees().kindOf(node);
    if (kind == RightKind::Folder || kind == RightKind::Subject) {
        tree.startLabelEdit(node);
    }
}

// Deletes the selected folder file, subject or phrase from storage, then removes its node. A
// phrase goes without confirmation. A declined confirmation or a failed store call leaves the tree
// untouched.
void FolderCommands::Delete() {
    TreeView& tree = *m_window.TreeVirtual;
    EditorTrees& trees = m_window.trees();
    const int node = tree.selectedIndex();
    const RightKind kind = trees.kindOf(node);
    if (kind == RightKind::None) {
        return;
    }
    if (kind != RightKind::Phrase &&
        MsgBox(tree.text(node) + vbCrLf + vbCrLf + cap(Msg::ConfirmDelete), MsgButtons::YesNo,
               MsgIcon::Warning) != MsgAnswer::Yes) {
        return;
    }
    try {
        switch (kind) {
            case RightKind::Folder:
                deleteFolderFile(trees.folderPath(node));
                trees.enableNewSubject(false);
                break;
            case RightKind::Subject:
                // A subject's tag holds its record id, and its parent node is the folder.
                deleteParent(trees.folderPath(tree.parentOf(node)), tree.tag(node).toLongLong());
                trees.enableNewSubject(false);
                break;
            case RightKind::Phrase:
                // A phrase sits two levels below its folder. Its tag is built by phraseTag in
                // phrase_copy.cpp, where element 5 is the phrase's key.
                deletePhrase(trees.folderPath(tree.parentOf(tree.parentOf(node))),
                             tagElement(tree.tag(node), 5).toLongLong());
                break;
            case RightKind::None:
                return;
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Delete"), errorText(e));
        return;
    }
    // Forgets the remembered edit node before removing it, so a later TimerEdit tick has no node
    // to restore.
    m_edited = QPersistentModelIndex();
    tree.remove(node);
    VirtualSubjectsChanged = true;
}

// Runs when an edit opens. An empty text leaves OldLabel as it was, so a refusal restores the last
// non-empty name.
void FolderCommands::beforeLabelEdit(int node, bool& cancel) {
    (void)cancel;
    const TreeView& tree = *m_window.TreeVirtual;
    if (!tree.text(node).isEmpty()) {
        m_window.OldLabel = tree.text(node);
    }
    // Kept as a persistent index so it still finds the node when rows before it change before
    // TimerEdit fires.
    m_edited = tree.handle(node);
}

// Cancelling keeps the refused text out of the node; the edit reopens from a later TimerEdit tick
// rather than from inside the edit that is ending.
void FolderCommands::refuse(int caption, bool& cancel) {
    cancel = true;
    showModalNotice(cap(caption));
    m_window.TimerEdit->start();
}

// Accepts or refuses the typed text. Blank text is refused for every kind, and subject names go
// straight to the store. Folder names go through renameFolder's checks, and phrase edits are
// cancelled.
void FolderCommands::afterLabelEdit(int node, QString& newText, bool& cancel) {
    TreeView& tree = *m_window.TreeVirtual;
    // Example: "   " trims to empty, so it is refused and OldLabel comes back.
    if (newText.trimmed().isEmpty()) {
        refuse(124, cancel);
        return;
    }
    switch (m_window.trees().kindOf(node)) {
        case RightKind::Subject:
            try {
                renameParent(m_window.trees().folderPath(tree.parentOf(node)),
                             tree.tag(node).toLongLong(), newText);
                VirtualSubjectsChanged = true;
            } catch (const std::exception& e) {
                // Cancelling keeps the old text in the node, matching the unchanged record.
                cancel = true;
                Show_Error_Report(QStringLiteral("TreeVirtual_AfterLabelEdit"), errorText(e));
            }
            break;
        case RightKind::Folder:
            renameFolder(node, newText, cancel);
            break;
        default:
            cancel = true;  // a phrase keeps its text: nothing would store the new one
            break;
    }
}

// Renames a folder's file to the new name, keeping the file's extension. First it checks that the
// name is a legal file name and that no other folder node and no other file has it.
void FolderCommands::renameFolder(int node, const QString& name, bool& cancel) {
    const TreeView& tree = *m_window.TreeVirtual;
    const QString& old = m_window.OldLabel;
    if (name == old) {
        return;  // kept as it was: the file already has this name
    }
    // Blank, Unusable and TooLong all give the same refusal; the byte limit is the one the
    // subjects directory's file system reports.
    if (checkFolderName(name, extension(), maxFileNameBytes(VirtualSubjectsDir)) !=
        FolderNameProblem::None) {
        refuse(Msg::InvalidFolderName, cancel);
        return;
    }
    // The file keeps its own extension: "Food.VGER" becomes "Drinks.VGER".
    const QString oldFile = m_window.trees().folderFileName(node);
    const QString newFile = name + oldFile.mid(oldFile.lastIndexOf(QLatin1Char('.')));
    const QString oldPath = VirtualSubjectsDir + oldFile;
    const QString newPath = VirtualSubjectsDir + newFile;
    bool nodeTaken = false;
    // Only bold nodes are folders, so a subject or phrase with the same text does not block the
    // name; the node being renamed is skipped.
    for (int i = 1; i <= tree.count(); ++i) {
        nodeTaken = nodeTaken || (i != node && tree.bold(i) && tree.text(i) == name);
    }
    if (nodeTaken || otherFileExists(newPath, oldPath)) {
        refuse(125, cancel);
        return;
    }
    try {
        renameFolderFile(oldPath, newPath);
        // The node's file name changes only after the file was renamed, so on failure both keep
        // the old name.
        m_window.trees().setFolderFile(node, newFile);
        VirtualSubjectsChanged = true;
    } catch (const std::exception& e) {
        cancel = true;
        Show_Error_Report(QStringLiteral("TreeVirtual_AfterLabelEdit"), errorText(e));
    }
}

// Stopping the timer first makes each refusal restore once. If the remembered node cannot be found
// (index 0), nothing is restored.
void FolderCommands::TimerEdit_Timer() {
    m_window.TimerEdit->stop();
    TreeView& tree = *m_window.TreeVirtual;
    const int node = tree.indexOf(m_edited);
    if (node == 0) {
        return;
    }
    tree.setText(node, m_window.OldLabel);
    tree.select(node);
    tree.startLabelEdit(node);
}

// The Delete key on the right tree does what the Delete button does, including its confirmation.
void FolderCommands::keyDown(int key) {
    if (key == Qt::Key_Delete) {
        Delete();
    }
}

}  // namespace lrv::editor
