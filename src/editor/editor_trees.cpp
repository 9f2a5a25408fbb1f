/*
 * Drives the editor window's two tree views. The left tree lists installed subject files under one
 * root and, on demand, their phrases. The right tree lists virtual folder files, their virtual
 * subjects and, on demand, their phrases. Node tags carry what later steps read back: the File1
 * position of a left subject, the file name and any unusable reason of a right folder, and the
 * fields of a phrase. A mouse press records by tree tag which tree was pressed last, and
 * Selected_Tag_Item reads the selected node of that tree. Clicks check a subject's program code
 * before listing its phrases and set the command buttons by node kind.
 */
#include "editor/editor_trees.h"

#include <QMenu>
#include <exception>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/subject_tree.h"
#include "data/gui/subject_report.h"
#include "data/subject_check.h"
#include "editor/editor_captions.h"
#include "editor/frm_custom_subject.h"
#include "editor/virtual_store.h"
#include "phrases/phrase_sound.h"
#include "platform/dialogs.h"
#include "platform/frm_msgbox.h"
#include "platform/toolkit/progress_pump.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::editor {

namespace {

// This tag marks the tree pressed last. Each press sets it on one tree and clears the other, so at
// most one tree carries it.
const QString kSelected = QStringLiteral("SELECTED");

// The notice shows what is being listed while the window fills, a few times a second.
void showListed(ProgressPump& pump, const QString& text) {
    // DoEvents is reached only when the pump is due, so long listings don't process events once
    // per entry.
    if (!pump.due()) {
        return;
    }
    // Only a notice that already exists and is visible gets the text. A missing or hidden notice
    // is left alone.
    if (FrmMsgBox* notice = FrmMsgBox::peek(); notice != nullptr && notice->isVisible()) {
        notice->lblMsg->setText(text);
    }
    DoEvents();
}

// Checks a left-tree file with the shared installed folder and program code. The result is "VALID"
// or a text for the user.
QString checkSubject(const QString& file) {
    return QString::fromStdString(data::Check_Subject(
        InstalledSubjectsDir.toStdString(), file.toStdString(), ProgramCode.toStdString()));
}

bool isValid(const QString& result) {
    return result == QLatin1String(data::kSubjectValid);
}

}  // namespace

// The default popup maps the press point from the right tree's viewport to screen coordinates;
// exec returns only after the menu closes.
EditorTrees::EditorTrees(FrmCustomSubject& window) : m_window(window) {
    onPopupMenu = [this](QPoint at) {
        m_window.mnuEdit->exec(m_window.TreeVirtual->viewport()->mapToGlobal(at));
    };
}

void EditorTrees::Add_Installed_Root() {
    TreeView& tree = *m_window.TreeSubjects;
    // Other methods address this root as node 1, so it must be the first node added to the tree.
    const int root = tree.add(0, cap(2), TreeImage::FolderClosed);
    tree.setBold(root, true);
}

void EditorTrees::Load_Installed_Subjects() {
    TreeView& tree = *m_window.TreeSubjects;
    try {
        // Removes the current first child once per child counted beforehand, so a reload starts
        // from an empty root.
        for (int n = tree.childCount(1); n > 0; --n) {
            tree.remove(tree.firstChild(1));
        }
        FileList& files = m_window.mainWindow().File1;
        files.Refresh();
        // The nodes join the tree in one step after the listing: far cheaper for thousands.
        std::vector<TreeView::NewNode> nodes;
        nodes.reserve(static_cast<std::size_t>(files.ListCount()));
        for (int i = 0; i < files.ListCount(); ++i) {
            // Each subject's tag is its File1 position as text; for example, entry 3 is tagged
            // "3". subjectsNodeClick reads it back to find the file.
            const QString title = m_window.mainWindow().Proper_Title(files.List(i)).trimmed();
            nodes.push_back(
                {title, QString::number(i), TreeImage::Subject, TreeImage::SubjectSelected});
            showListed(m_pump, title);
        }
        tree.addChildren(1, std::move(nodes));
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Load_Installed_Subjects"), errorText(e));
    }
}

void EditorTrees::Load_Virtual_Tree() {
    TreeView& tree = *m_window.TreeVirtual;
    try {
        FileList& files = m_window.mainWindow().File2;
        files.Refresh();
        for (int i = 0; i < files.ListCount(); ++i) {
            const QString entry = files.List(i);
            // The node text is the entry without its last five characters. The full entry is kept
            // in the tag by setFolderFile.
            const int folder =
                tree.add(0, entry.left(entry.size() - 5), TreeImage::VirtualFileClosed);
            tree.setBold(folder, true);
            setFolderFile(folder, entry);
            std::vector<ParentData> rows;
            try {
                rows = readParents(VirtualSubjectsDir + entry);
            } catch (const std::exception& e) {
                // Listed, so that the user sees it, but never opened for writing.
                tree.setTag(folder, makeTag({entry, errorText(e)}));
                tree.setImage(folder, TreeImage::Unusable);
                tree.setSelectedImage(folder, TreeImage::Unusable);
                tree.setToolTip(folder, errorText(e));
                // Skipping here leaves an unusable folder with no children.
                continue;
            }
            std::vector<TreeView::NewNode> nodes;
            nodes.reserve(rows.size());
            for (const ParentData& row : rows) {
                // A virtual subject's tag is its id as text, read back with toLongLong in
                // virtualNodeClick.
                nodes.push_back({row.name, QString::number(row.id), TreeImage::VirtualSubject,
                                 TreeImage::VirtualSubjectSelected});
                showListed(m_pump, row.name);
            }
            tree.addChildren(folder, std::move(nodes));
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Load_Virtual_Tree"), errorText(e));
    }
}

void EditorTrees::Load_Subject_Phrases(short position) {
    TreeView& tree = *m_window.TreeSubjects;
    const int subject = tree.selectedIndex();
    // Node 0 means nothing is selected. A subject that already has children was loaded before, so
    // its phrases are read only once.
    if (subject == 0 || tree.childCount(subject) > 0) {
        return;
    }
    // The window stays disabled while the file is read, so no click can start a second load. It is
    // enabled again after an error too.
    m_window.setEnabled(false);
    try {
        const QString file = m_window.mainWindow().File1.List(position);
        const std::vector<PhraseData> rows = readInstalledPhrases(InstalledSubjectsDir, file);
        std::vector<TreeView::NewNode> nodes;
        nodes.reserve(rows.size());
        for (const PhraseData& row : rows) {
            // Phrase tags hold file, number, phrase, translation and second translation, in that
            // order. Selected_Tag_Item(0), (1) and (2) pass the first three to hearing.
            nodes.push_back({row.translation,
                             makeTag({file, QString::number(row.number), row.phrase,
                                      row.translation, row.translation2}),
                             TreeImage::Phrase, 0});
        }
        tree.addChildren(subject, std::move(nodes));
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Load_Subject_Phrases"), errorText(e));
    }
    m_window.setEnabled(true);
}

void EditorTrees::Load_Virtual_Phrases(const QString& file, long long n, int index) {
    TreeView& tree = *m_window.TreeVirtual;
    // An index that is no longer valid, or a subject that already has children, is left as it is.
    if (!tree.isValid(index) || tree.childCount(index) > 0) {
        return;
    }
    try {
        std::vector<TreeView::NewNode> nodes;
        for (const PhraseData& row : readVirtualPhrases(VirtualSubjectsDir + file, n)) {
            // A virtual phrase names its own source file in element 0 and adds its key as a sixth
            // element.
            nodes.push_back({row.translation,
                             makeTag({row.file, QString::number(row.number), row.phrase,
                                      row.translation, row.translation2, QString::number(row.key)}),
                             TreeImage::VirtualPhrase, 0});
        }
        tree.addChildren(index, std::move(nodes));
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Load_Virtual_Phrases"), errorText(e));
    }
}

QString EditorTrees::Selected_Tag_Item(int n) {
    // The left tree is read only while it holds the SELECTED tag. Before any press, neither tree
    // holds it, so the right tree is used.
    const TreeView& tree = treeTag(*m_window.TreeSubjects) == kSelected ? *m_window.TreeSubjects
                                                                        : *m_window.TreeVirtual;
    const int node = tree.selectedIndex();
    // For example, with a phrase selected, n = 1 gives its number. With no selection the result is
    // empty.
    return node == 0 ? QString() : tagElement(tree.tag(node), n);
}

void EditorTrees::Hear_Selected_Phrase() {
    // The main window's own hearing: the same messages, the same safe write of the sound file.
    phrases::hearPhrase(Selected_Tag_Item(0), Selected_Tag_Item(1), Selected_Tag_Item(2),
                        QStringLiteral("Hear_Selected_Phrase"));
}

void EditorTrees::subjectsMouseDown(Qt::MouseButton button, QPoint at) {
    (void)button;
    // A press with any button marks the left tree as the one Selected_Tag_Item reads.
    setTreeTag(*m_window.TreeSubjects, kSelected);
    setTreeTag(*m_window.TreeVirtual, QString());
    // The pressed node is the one a drag carries.
    if (const int node = m_window.TreeSubjects->nodeAt(at); node != 0) {
        m_window.TreeSubjects->select(node);
    }
}

void EditorTrees::subjectsNodeClick(int node) {
    TreeView& tree = *m_window.TreeSubjects;
    if (!tree.isValid(node)) {
        return;
    }
    // Bold marks the root, which a click opens or closes instead of loading anything.
    if (tree.bold(node)) {
        tree.setExpanded(node, !tree.expanded(node));
        return;
    }
    // Only subjects (direct children of root 1) that have no phrases yet go further. Phrases and
    // subjects that are already loaded stop here.
    if (tree.parentOf(node) != 1 || tree.childCount(node) > 0) {
        return;
    }
    try {
        const short position = static_cast<short>(tree.tag(node).toInt());
        const QString file = m_window.mainWindow().File1.List(position);
        const QString result = checkSubject(file);
        // A failing check marks the subject unusable, reports why, and moves the selection back to
        // the root.
        if (!isValid(result)) {
            tree.setImage(node, TreeImage::Unusable);
            tree.setSelectedImage(node, TreeImage::Unusable);
            Report_Subject_Problem(file, result);
            tree.select(1);
            return;
        }
        // A passing check restores the normal images, clearing an Unusable mark left by an earlier
        // failure.
        tree.setImage(node, TreeImage::Subject);
        tree.setSelectedImage(node, TreeImage::SubjectSelected);
        Load_Subject_Phrases(position);
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("TreeSubjects_NodeClick"), errorText(e));
    }
}

void EditorTrees::subjectsDblClick() {
    const TreeView& tree = *m_window.TreeSubjects;
    const int node = tree.selectedIndex();
    if (node == 0 || tree.bold(node)) {
        return;
    }
    const int parent = tree.parentOf(node);
    // A phrase is a non-bold node whose parent is also non-bold. A subject's parent is the bold
    // root, so subjects do not play.
    if (parent != 0 && !tree.bold(parent)) {
        Hear_Selected_Phrase();
    }
}

void EditorTrees::subjectsExpand(int node, bool expanded) {
    TreeView& tree = *m_window.TreeSubjects;
    if (tree.isValid(node) && tree.bold(node)) {
        tree.setImage(node, expanded ? TreeImage::FolderOpen : TreeImage::FolderClosed);
    }
}

void EditorTrees::virtualMouseDown(Qt::MouseButton button, QPoint at) {
    // A press with any button marks the right tree as the one Selected_Tag_Item reads.
    setTreeTag(*m_window.TreeVirtual, kSelected);
    setTreeTag(*m_window.TreeSubjects, QString());
    TreeView& tree = *m_window.TreeVirtual;
    if (button == Qt::RightButton) {
        // The menu acts on the node selected before the press.
        if (onPopupMenu) {
            onPopupMenu(at);
        }
        if (const int node = tree.nodeAt(at); node != 0) {
            tree.select(node);
        }
    }
}

RightKind EditorTrees::kindOf(int node) const {
    const TreeView& tree = *m_window.TreeVirtual;
    if (!tree.isValid(node)) {
        return RightKind::None;
    }
    // Bold nodes are folders. A node whose parent is bold is a virtual subject, and any other
    // valid node counts as a phrase.
    if (tree.bold(node)) {
        return RightKind::Folder;
    }
    const int parent = tree.parentOf(node);
    return parent != 0 && tree.bold(parent) ? RightKind::Subject : RightKind::Phrase;
}

QString EditorTrees::folderFileName(int folderNode) const {
    return tagElement(m_window.TreeVirtual->tag(folderNode), 0);
}

void EditorTrees::setFolderFile(int folderNode, const QString& fileName) {
    m_window.TreeVirtual->setTag(folderNode, makeTag({fileName}));
}

QString EditorTrees::folderPath(int folderNode) const {
    return VirtualSubjectsDir + folderFileName(folderNode);
}

QString EditorTrees::unusableReason(int folderNode) const {
    const TreeView& tree = *m_window.TreeVirtual;
    // Only a valid bold folder node can carry a reason. A folder tagged by setFolderFile has a
    // single element, so element 1 is empty.
    return tree.isValid(folderNode) && tree.bold(folderNode) ? tagElement(tree.tag(folderNode), 1)
                                                             : QString();
}

bool EditorTrees::refuseUnusable(int folderNode, const QString& procedure) const {
    const QString reason = unusableReason(folderNode);
    if (reason.isEmpty()) {
        return false;
    }
    Show_Error_Report(procedure, reason);
    return true;
}

void EditorTrees::virtualNodeClick(int node) {
    TreeView& tree = *m_window.TreeVirtual;
    const RightKind kind = kindOf(node);
    try {
        switch (kind) {
            case RightKind::None:
                return;
            case RightKind::Folder:
                // An unusable folder gets the folder buttons, so it can still be renamed or
                // deleted, but New Subject is switched off.
                if (refuseUnusable(node, QStringLiteral("TreeVirtual_NodeClick"))) {
                    setButtons(kind);
                    enableNewSubject(false);
                    return;
                } else {
                    // The image of a childless folder is chosen from its state before toggling.
                    // For example, a closed folder turns VirtualFileOpen.
                    const bool wasExpanded = tree.expanded(node);
                    tree.setExpanded(node, !wasExpanded);
                    if (tree.childCount(node) == 0) {
                        tree.setImage(node, wasExpanded ? TreeImage::VirtualFileClosed
                                                        : TreeImage::VirtualFileOpen);
                    }
                }
                break;
            case RightKind::Subject: {
                const int folder = tree.parentOf(node);
                // The subject's tag gives its id. The folder's tag gives the file name as listed,
                // letter case included.
                Load_Virtual_Phrases(folderFileName(folder), tree.tag(node).toLongLong(), node);
                break;
            }
            case RightKind::Phrase: {
                const QString file = tagElement(tree.tag(node), 0);
                // A phrase's source file is checked on every click. If the check fails, the
                // selection returns to the phrase's subject.
                const QString result = checkSubject(file);
                if (!isValid(result)) {
                    Report_Subject_Problem(file, result);
                    tree.select(tree.parentOf(node));
                }
                break;
            }
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("TreeVirtual_NodeClick"), errorText(e));
    }
    // Reached after each case that breaks and after a caught error. None and an unusable folder
    // return before this line.
    setButtons(kind);
}

void EditorTrees::setButtons(RightKind clicked) {
    // Folder enables all three commands, Subject enables Rename and Delete, Phrase enables Delete
    // only, and None disables them all.
    enableNewSubject(clicked == RightKind::Folder);
    m_window.btnRename->setEnabled(clicked == RightKind::Folder || clicked == RightKind::Subject);
    m_window.btnDelete->setEnabled(clicked != RightKind::None);
}

void EditorTrees::enableNewSubject(bool on) {
    m_window.btnNewSubject->setEnabled(on);
    m_window.mnuNew->setEnabled(on);
}

void EditorTrees::virtualDblClick() {
    // Only phrase nodes play. Folders and subjects ignore a double click here.
    if (kindOf(m_window.TreeVirtual->selectedIndex()) == RightKind::Phrase) {
        Hear_Selected_Phrase();
    }
}

void EditorTrees::virtualExpand(int node, bool expanded) {
    TreeView& tree = *m_window.TreeVirtual;
    // An unusable folder keeps its Unusable image through every expand and collapse.
    if (kindOf(node) == RightKind::Folder && unusableReason(node).isEmpty()) {
        tree.setImage(node, expanded ? TreeImage::VirtualFileOpen : TreeImage::VirtualFileClosed);
    }
}

}  // namespace lrv::editor
