/*
 * Builds and rebuilds the main window's subject tree: the three top folders, the installed
 * subjects listed by File1, and one root folder per virtual subject file listed by File2, holding
 * the rows of that file's tblParents table. Refresh_Subjects runs the steps in a fixed order
 * (clear the nodes, Create_Folders, Get_Subjects, Get_vSubjects), and the fixed indexes 1 to 3
 * that the later steps use exist only because Create_Folders ran first on an empty tree. Each step
 * catches its own failure, reports it with Show_Error_Report and returns normally. Each
 * Get_Subjects rewrites m_unreadable, which isUnreadableEntry reads, while m_reported keeps a
 * rebuild from naming the same files again.
 */
#include "catalogue/subject_tree.h"

#include <exception>
#include <vector>

#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"
#include "legacy/gui/legacy_hooks.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/frm_msgbox.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

namespace {

struct ParentRow {
    long long id = 0;
    QString name;
};

// The virtual subjects of one file, read whole so that a failure leaves nothing half listed.
std::vector<ParentRow> readParents(const QString& path) {
    data::Connection connection(data::Subject_Connection_String(path.toStdString()));
    data::Recordset rs(connection, "SELECT * FROM tblParents");
    std::vector<ParentRow> rows;
    // The rows are all read before any node is made, so an exception here leaves the tree
    // untouched and reaches Get_vSubjects, which then adds no folder for this file.
    while (!rs.eof()) {
        // Relies on the column order of SELECT *: the first column is taken as the id and the
        // second as the name.
        rows.push_back({rs.field(0).number(), QString::fromStdString(rs.field(1).text())});
        rs.moveNext();
    }
    rs.close();
    connection.close();
    return rows;
}

}  // namespace

void SubjectTree::Create_Folders() {
    try {
        TreeView& tree = *m_window.TreeFolders;
        // Added in this order to an empty tree, the folders become nodes 1, 2 and 3, which
        // TreeNode names; reordering the array would shift those indexes.
        const std::pair<int, const char*> folders[] = {
            {2, "FOLDER*INSTALLED_SUBJECTS"},
            {117, "FOLDER*RANDOM_SUBJECT"},
            {119, "FOLDER*RANDOM_PHRASES"},
        };
        for (const auto& [caption, tag] : folders) {
            const int node = tree.add(0, Captions(caption), TreeImage::FolderClosed);
            tree.setTag(node, QLatin1String(tag));
            tree.setBold(node, true);
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Create_Folders"), errorText(e));
    }
}

void SubjectTree::showListed(const QString& title) {
    // A message box or splash screen is updated only when one exists and is visible.
    if (FrmMsgBox* box = FrmMsgBox::peek(); box != nullptr && box->isVisible()) {
        box->lblMsg->setText(title);
    }
    if (FrmSplash* splash = FrmSplash::peek(); splash != nullptr && splash->isVisible()) {
        FrmSplash::prependStatus(Captions(23) + QLatin1Char(' ') + title);
    }
    // Every line goes to the splash, but the windows are drawn a few times a second: a round of
    // events for each of thousands of subjects cost more than listing them.
    if (m_pump.due()) {
        // DoEvents lets other handlers run in the middle of a listing.
        DoEvents();
    }
}

void SubjectTree::addPlaceholder(int parent) {
    TreeView& tree = *m_window.TreeFolders;
    const int node = tree.add(parent, Captions(130));
    tree.setTag(node, kTagIgnore);
}

void SubjectTree::Get_Subjects() {
    try {
        TreeView& tree = *m_window.TreeFolders;
        const int folder = TreeNode::InstalledSubjects;
        // The count is taken once and the first child is removed each time, so the loop never
        // walks a list that shrinks under it.
        for (int n = tree.childCount(folder); n > 0; --n) {
            tree.remove(tree.firstChild(folder));
        }
        FileList& files = m_window.File1;
        files.Refresh();
        convertLegacyFiles(files, InstalledSubjectsDir, data::DatabaseKind::InstalledSubject,
                           QStringLiteral("Get_Subjects"));
        // The nodes join the tree in one step after the listing: far cheaper for thousands.
        std::vector<TreeView::NewNode> nodes;
        nodes.reserve(static_cast<std::size_t>(files.ListCount()));
        for (int i = 0; i < files.ListCount(); ++i) {
            const QString entry = files.List(i);
            const QString title = Proper_Title(entry);
            // The leading blank that Proper_Title adds is trimmed for the caption, while the tag
            // keeps the file name exactly as listed.
            nodes.push_back({title.trimmed(), makeTag({kKindSubject, entry}), TreeImage::Subject,
                             TreeImage::SubjectSelected});
            showListed(title);
        }
        tree.addChildren(folder, std::move(nodes));
        // Names the listing cannot give are still subjects of the folder: shown, never hidden.
        m_unreadable = files.unreadable();
        for (const QString& name : m_unreadable) {
            const int node = tree.add(folder, Proper_Title(name).trimmed(), TreeImage::Unusable,
                                      TreeImage::Unusable);
            tree.setTag(node, kTagIgnore);
        }
        // Unreadable entries count as children, so the placeholder appears only when the folder
        // has no entry at all; that is why isUnreadableEntry can take an ignored child of node 1
        // to be unreadable whenever m_unreadable is non-empty.
        if (tree.childCount(folder) == 0) {
            addPlaceholder(folder);
        }
        tree.select(folder);
        // A rebuild with the same set of unreadable names stays silent; an empty set after a
        // non-empty one reaches reportUnreadableNames, which returns false without a message.
        if (m_unreadable != m_reported) {
            reportUnreadableNames();
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Get_Subjects"), errorText(e));
    }
}

void SubjectTree::Get_vSubjects() {
    TreeView& tree = *m_window.TreeFolders;
    FileList& files = m_window.File2;
    try {
        files.Refresh();
        convertLegacyFiles(files, VirtualSubjectsDir, data::DatabaseKind::VirtualSubject,
                           QStringLiteral("Get_vSubjects"));
        for (int i = 0; i < files.ListCount(); ++i) {
            const QString entry = files.List(i);
            std::vector<ParentRow> rows;
            // The inner try limits a failure to the file being read; the outer one covers the
            // listing itself.
            try {
                rows = readParents(VirtualSubjectsDir + entry);
            } catch (const std::exception& e) {
                // One damaged file must not hide the others.
                Show_Error_Report(QStringLiteral("Get_vSubjects"), errorText(e));
                continue;
            }
            const int folder =
                tree.add(0, entry.left(entry.size() - 5), TreeImage::VirtualFileClosed);
            tree.setBold(folder, true);
            tree.setTag(folder, makeTag({kKindFolder, entry}));
            for (const ParentRow& row : rows) {
                const int node = tree.add(folder, row.name, TreeImage::VirtualSubject,
                                          TreeImage::VirtualSubjectSelected);
                tree.setTag(
                    node, makeTag({kKindSubject, kVirtualSubjectMarker, QString::number(row.id)}));
                showListed(row.name);
            }
            if (rows.empty()) {
                addPlaceholder(folder);
            }
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Get_vSubjects"), errorText(e));
    }
}

void SubjectTree::Refresh_Subjects() {
    // The flag is cleared before the rebuild, so a change flagged while the steps pump events
    // causes another rebuild on the next call.
    if (!VirtualSubjectsChanged) {
        return;
    }
    VirtualSubjectsChanged = false;
    // Clearing first is what lets Create_Folders hand out indexes 1 to 3 again.
    m_window.TreeFolders->clearNodes();
    Create_Folders();
    Get_Subjects();
    Get_vSubjects();
}

QString SubjectTree::Proper_Title(const QString& name) {
    // A space, then the name with "_" as spaces, less its last four characters (the extension),
    // each word capitalised: one pass, as it runs for every subject at every start.
    if (name.size() + 1 < 4) {
        Show_Error_Report(QStringLiteral("Proper_Title"),
                          QStringLiteral("Invalid procedure call or argument"));
        return QString();
    }
    // The title is one character shorter than the name plus its leading blank; every position is
    // written by the loop below.
    QString title(name.size() - 3, Qt::Uninitialized);
    QChar* out = title.data();
    bool wordStart = true;
    for (qsizetype i = 0; i < title.size(); ++i) {
        // Position i reads name[i - 1], so for "my_first__words.ger" (19 characters) the 16
        // positions are a blank followed by "my_first__words", which becomes " My First  Words".
        const QChar c = i == 0 ? QLatin1Char(' ') : name[i - 1];
        if (c == QLatin1Char(' ') || c == QLatin1Char('_')) {
            out[i] = QLatin1Char(' ');
            wordStart = true;
            continue;
        }
        // Only the first letter of a word is raised and the others are lowered, so "ABC" becomes
        // "Abc".
        out[i] = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return title;
}

bool SubjectTree::isUnreadableEntry(int node) const {
    const TreeView& tree = *m_window.TreeFolders;
    // The tag check alone cannot tell an unreadable entry from the placeholder; the non-empty list
    // makes the difference, because the placeholder is added only to an empty folder.
    return !m_unreadable.isEmpty() && tree.isValid(node) &&
           tree.parentOf(node) == TreeNode::InstalledSubjects && tree.tag(node) == kTagIgnore;
}

bool SubjectTree::reportUnreadableNames() {
    if (m_unreadable.isEmpty()) {
        return false;
    }
    // Recorded before the message is shown, so the names count as reported even if showing the
    // message fails.
    m_reported = m_unreadable;
    // The message gives the folder path and a slash, then a blank line, then one name per line.
    const QString list =
        m_window.File1.path() + QLatin1Char('/') + vbCrLf + vbCrLf + m_unreadable.join(vbCrLf);
    try {
        MsgBox(Captions(157) + vbCrLf + vbCrLf + list, MsgButtons::OK, MsgIcon::Warning,
               Captions(103));
    } catch (const CaptionRangeError&) {
        Show_Error_Report(QStringLiteral("Get_Subjects"),
                          QStringLiteral("These subject files cannot be listed, as their names "
                                         "are not valid UTF-8; rename them to use them:") +
                              vbCrLf + list);
    }
    return true;
}

QString SubjectTree::Tag_Item(short element, short nodeIndex) {
    // Widens the 16-bit arguments; all the work is in tagItem.
    return tagItem(element, nodeIndex);
}

QString SubjectTree::tagItem(int element, int nodeIndex) {
    const TreeView& tree = *m_window.TreeFolders;
    if (!tree.isValid(nodeIndex)) {
        Show_Error_Report(QStringLiteral("Tag_Item"),
                          QStringLiteral("Invalid node index %1").arg(nodeIndex));
        return QString();
    }
    bool ok = false;
    const QString item = tagElement(tree.tag(nodeIndex), element, &ok);
    if (!ok) {
        // The item from tagElement is still returned after the report.
        Show_Error_Report(QStringLiteral("Tag_Item"), QStringLiteral("Subscript out of range"));
    }
    return item;
}

}  // namespace lrv
