/*
 * Fills the subject tree from installed and virtual subject files and reacts to clicks, expands,
 * collapses and right clicks on its nodes. A click goes through clickNode, which sorts the node by
 * its tag: folders open or close, subjects list their phrases through readPhrases, the random
 * folders draw a subject or ten phrases, and the review node is handed to ReviewPhrases. Phrase
 * listings are read whole before any node is added, and the window is disabled while a listing
 * runs. Random draws come from a time-seeded generator, reseeded on each click, unless
 * setRandomSource supplies a source.
 */
#include "catalogue/subject_browser.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/review_phrases.h"
#include "catalogue/subject_tree.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/gui/subject_report.h"
#include "data/recordset.h"
#include "data/row_reader.h"
#include "data/subject_check.h"
#include "phrases/phrase_commands.h"
#include "platform/dialogs.h"
#include "platform/frm_msgbox.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

namespace {

using PhraseNode = TreeView::NewNode;

// The current row of an installed subject as a phrase node: subject file, number, phrase,
// translation, translation2.
PhraseNode phraseNode(const data::Recordset& rs, const QString& file) {
    // Columns are looked up by name on each call; this reads one row, so the cost does not add up.
    auto text = [&rs](const char* column) {
        return QString::fromStdString(rs.field(column).text());
    };
    QString translation = text("tTranslation");
    // Element order (file, number, phrase, translation, translation2) matches the tags built by
    // readPhrases, so both kinds of node read back alike.
    QString tag = makeTag({file, QString::number(rs.field("pkPhraseNo").number()), text("tPhrase"),
                           translation, text("tTranslation2")});
    return {std::move(translation), std::move(tag), TreeImage::Phrase, 0};
}

// The rows of a listing as phrase nodes, read before any node is added so that a failure
// leaves no half list behind. The select list names the columns shown: reading a row of an
// installed subject then never touches its sound. `file` empty: the row names its subject in
// tfilename.
std::vector<PhraseNode> readPhrases(const QString& path, const std::string& sql,
                                    const data::SqlParameters& parameters, const QString& file,
                                    const char* numberColumn, int image) {
    data::Connection connection(data::Subject_Connection_String(path.toStdString()));
    data::RowReader rows(connection, sql, parameters);
    // -1 marks that every row gets the one file name passed in; otherwise each row's tfilename
    // column is read.
    const int fileAt = file.isEmpty() ? rows.position("tfilename") : -1;
    const int numberAt = rows.position(numberColumn);
    const int phraseAt = rows.position("tPhrase");
    const int translationAt = rows.position("tTranslation");
    const int translation2At = rows.position("tTranslation2");
    const std::string fileName = file.toStdString();
    std::vector<PhraseNode> nodes;
    TagWriter tag;
    // Twenty-four chars hold any 64-bit integer that to_chars writes, sign included, so the
    // conversion cannot run out of room.
    char number[24];
    while (rows.next()) {
        const std::string_view translation = rows.text(translationAt);
        // The number is written without a locale, so the tag holds plain digits, e.g. 1234 and
        // never 1,234.
        const auto end = std::to_chars(number, number + sizeof number, rows.number(numberAt)).ptr;
        tag.add(fileAt < 0 ? std::string_view(fileName) : rows.text(fileAt));
        tag.add(std::string_view(number, static_cast<std::size_t>(end - number)));
        tag.add(rows.text(phraseAt));
        tag.add(translation);
        tag.add(rows.text(translation2At));
        // The node's text is the translation; the tag carries all five elements for later
        // commands.
        nodes.push_back({QString::fromUtf8(translation.data(), qsizetype(translation.size())),
                         tag.take(), image, 0});
    }
    return nodes;
}

// The number of phrases of a subject file, remembered while the file stays as it was: a random
// draw then reads the one phrase it needs, however large the subject.
long phraseCount(data::Connection& connection, const QString& path) {
    // size -1 and an invalid QDateTime make a fresh entry never match, so a path seen for the
    // first time is counted.
    struct Known {
        qint64 size = -1;
        QDateTime modified;
        long count = 0;
    };
    // Function-static cache keyed by full path, shared by every draw and kept for the life of the
    // program.
    static std::unordered_map<QString, Known> known;
    const QFileInfo info(path);
    Known& entry = known[path];
    // A hit needs the same size, the same modification time, and a valid time; a missing file has
    // an invalid time, so it is counted again on each call.
    if (entry.size == info.size() && entry.modified == info.lastModified() &&
        entry.modified.isValid()) {
        return entry.count;
    }
    data::Recordset count(connection, "SELECT count(*) FROM tblPhrases");
    entry = {info.size(), info.lastModified(), static_cast<long>(count.field(0).number())};
    return entry.count;
}

// Draws phrase p (from 1) of an installed subject into `out`; false when it has no phrases.
// Phrase numbers should run 1..n; when p has no row, the p-th row in stored order stands in, so
// a subject with gaps still gives a phrase.
bool drawPhrase(const QString& file, double random, PhraseNode& out) {
    const QString path = InstalledSubjectsDir + file;
    data::Connection connection(data::Subject_Connection_String(path.toStdString()));
    const long n = phraseCount(connection, path);
    if (n == 0) {
        return false;
    }
    // random lies in [0, 1), so p runs 1..n; e.g. n = 50 and random = 0.999 gives floor(49.95) + 1
    // = 50, and a random of exactly 1.0 would give 51, clamped back to 50.
    const long p = std::min<long>(static_cast<long>(std::floor(random * double(n))) + 1, n);
    data::Recordset one(connection,
                        "SELECT * FROM tblPhrases WHERE pkPhraseNO = " + std::to_string(p));
    if (!one.eof()) {
        out = phraseNode(one, file);
    } else {
        // Only the keys are read until the p-th row's values are asked for.
        data::Recordset all(connection, "SELECT * FROM tblPhrases");
        // The count is cached and can lag behind the file; an empty table here still yields false
        // instead of a node read from no row.
        if (all.recordCount() == 0) {
            return false;
        }
        // Moves min(p, recordCount) - 1 rows, so it stops on row p, or on the last row when p is
        // past the end.
        for (long i = 1; i < std::min<long>(p, all.recordCount()); ++i) {
            all.moveNext();
        }
        out = phraseNode(all, file);
    }
    return true;
}

}  // namespace

SubjectBrowser::SubjectBrowser(FrmMain& window) : m_window(window) {
    // The handler is a member so that another handler can be put in its place; mouseDown calls it
    // only for right clicks on listed phrases.
    onPopupMenu = [this](QPoint position) {
        // Disabled for everyone but the administrator: a student gets no menu, not a grey one.
        if (m_window.mnuOption->isEnabled()) {
            m_window.mnuOption->popup(m_window.TreeFolders->viewport()->mapToGlobal(position));
        }
    };
    QObject::connect(m_window.mnuListenToPhrase, &QAction::triggered, &m_window,
                     [this] { hearSelectedPhrase(); });
    QObject::connect(m_window.mnuEdit, &QAction::triggered, &m_window,
                     [this] { phrases::mnuEdit_Click(m_window); });
    // Seeds the generator once here; clickNode and Get_Random_Phrases seed it again from the time
    // of day.
    reseed();
}

void SubjectBrowser::setRandomSource(std::function<double()> random) {
    m_random = std::move(random);
}

void SubjectBrowser::reseed() {
    m_generator.seed(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()));
}

double SubjectBrowser::rnd() {
    // A supplied source takes the place of the generator, so draws can be fixed ahead of time.
    if (m_random) {
        return m_random();
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_generator);
}

// Index in [0, count - 1]: e.g. rnd() = 0.5 with count 7 gives 3. A count of 0 or less gives 0, so
// callers must check the list is not empty.
int SubjectBrowser::drawIndex(int count) {
    const int k = static_cast<int>(std::floor(rnd() * count));
    return std::clamp(k, 0, std::max(count - 1, 0));
}

void SubjectBrowser::nodeClick(int node) {
    // Reading phrases disables the window for a moment, which takes the keyboard from the tree:
    // it gets it back, so that the arrow keys go on from the node the user clicked.
    TreeView& tree = *m_window.TreeFolders;
    // Focus is read before the click because disabling the window during a listing moves it away.
    const bool hadKeyboard = tree.hasFocus();
    clickNode(node);
    if (hadKeyboard && m_window.isEnabled() && !tree.hasFocus()) {
        tree.setFocus();
    }
}

void SubjectBrowser::clickNode(int node) {
    // Reseeding by milliseconds since midnight gives each click a different sequence of draws.
    reseed();
    TreeView& tree = *m_window.TreeFolders;
    SubjectTree& subjects = m_window.subjects();
    try {
        const FileList& files = m_window.File1;
        // A subject file whose name cannot be read is named, never passed over as "no subjects".
        if (subjects.isUnreadableEntry(node)) {
            subjects.reportUnreadableNames();
            tree.select(TreeNode::InstalledSubjects);
            return;
        }
        // The message names the folder searched, files.path(), so the user can see where subjects
        // are expected.
        if (files.ListCount() == 0) {
            if (!subjects.reportUnreadableNames()) {
                MsgBox(Captions(131) + QLatin1Char(' ') + vbCrLf + vbCrLf + files.path() +
                       QLatin1Char('/') + vbCrLf + vbCrLf + Captions(132) + vbCrLf);
            }
            return;
        }
        if (!tree.isValid(node)) {
            return;
        }
        // Placeholder lines (kTagIgnore) pass the selection back to their parent, so they never
        // act as phrases.
        if (tree.tag(node) == kTagIgnore) {
            if (const int parent = tree.parentOf(node); parent != 0) {
                tree.select(parent);
            }
            return;
        }
        if (tree.tag(node).isEmpty()) {
            return;
        }
        if (m_window.review().isReviewNode(node)) {
            m_window.review().nodeClick();
            return;
        }
        const QString kind = subjects.tagItem(0, node);
        if (kind == kKindFolder) {
            // The random subject folder holds at most one child: a click draws one subject when it
            // is empty and removes that subject when it is full.
            if (node == TreeNode::RandomSubject) {
                if (tree.childCount(node) == 0) {
                    const QString entry = files.List(drawIndex(files.ListCount()));
                    const int child = tree.add(node, subjects.Proper_Title(entry),
                                               TreeImage::Subject, TreeImage::SubjectSelected);
                    tree.setTag(child, makeTag({kKindSubject, entry}));
                    tree.select(child);
                    tree.setImage(node, TreeImage::FolderOpen);
                    tree.setExpanded(node, true);
                } else {
                    tree.remove(tree.firstChild(node));
                    tree.setImage(node, TreeImage::FolderClosed);
                }
            } else if (node == TreeNode::RandomPhrases) {
                if (tree.childCount(node) > 0) {
                    tree.setImage(node, TreeImage::FolderClosed);
                    tree.remove(tree.firstChild(node));
                } else {
                    // The child is selected before Get_Random_Phrases runs, because that method
                    // fills the selected node.
                    const int child = tree.add(node, Captions(118), TreeImage::Subject,
                                               TreeImage::SubjectSelected);
                    tree.setTag(child, makeTag({kKindSubject, kVirtualSubjectMarker}));
                    tree.select(child);
                    tree.setImage(node, TreeImage::FolderOpen);
                    tree.setExpanded(node, true);
                    Get_Random_Phrases();
                }
            } else {
                // Other folders only toggle; their images change in nodeExpand and nodeCollapse.
                tree.setExpanded(node, !tree.expanded(node));
            }
        } else if (kind == kKindSubject) {
            const QString name = subjects.tagItem(1, node);
            const int parent = tree.parentOf(node);
            // List_Subject_Phrases fills the selected node; the click has selected this subject
            // already.
            if (parent == TreeNode::InstalledSubjects || parent == TreeNode::RandomSubject) {
                List_Subject_Phrases(name);
            } else if (parent == TreeNode::RandomPhrases) {
                Get_Random_Phrases();
            } else {
                // A virtual subject: its parent's element 1 names the virtual file, and this
                // node's element 2 is the fkParent id whose rows it lists.
                List_Virtual_Phrases(subjects.tagItem(1, parent),
                                     subjects.tagItem(2, node).toLongLong(), node);
            }
        } else {
            // A phrase: element 0 is its installed subject.
            const QString result = QString::fromStdString(data::Check_Subject(
                InstalledSubjectsDir.toStdString(), kind.toStdString(), ProgramCode.toStdString()));
            // A phrase's subject is checked again on each click, since the file may have changed
            // since it was listed; a failing subject takes the selection back to the subject node.
            if (result != QLatin1String(data::kSubjectValid)) {
                Report_Subject_Problem(kind, result);
                tree.select(tree.parentOf(node));
            }
        }
    } catch (const std::exception& e) {
        // The window is re-enabled first, since the throw may come while a listing has it
        // disabled.
        m_window.setEnabled(true);
        Show_Error_Report(QStringLiteral("TreeFolders_NodeClick"), errorText(e));
    }
}

void SubjectBrowser::List_Subject_Phrases(const QString& fileName) {
    TreeView& tree = *m_window.TreeFolders;
    const int subject = tree.selectedIndex();
    // A subject already listed is not read again; a click on it only selects it.
    if (subject == 0 || tree.childCount(subject) > 0) {
        return;
    }
    m_window.setEnabled(false);
    std::vector<PhraseNode> rows;
    try {
        rows =
            readPhrases(InstalledSubjectsDir + fileName,
                        "SELECT pkPhraseNo, tPhrase, tTranslation, tTranslation2 FROM tblPhrases "
                        "ORDER BY pkPhraseNo",
                        {}, fileName, "pkPhraseNo", TreeImage::Phrase);
    } catch (const std::exception& e) {
        // Marks the subject unusable in both images, so it stays marked when selected.
        tree.setImage(subject, TreeImage::Unusable);
        tree.setSelectedImage(subject, TreeImage::Unusable);
        m_window.setEnabled(true);
        // The warning is shown inside its own try, so a failure while showing it is reported and
        // the parent is still selected.
        try {
            MsgBox(fileName.toUpper() + Captions(6) + vbCrLf + vbCrLf + errorText(e),
                   MsgButtons::OK, MsgIcon::Warning, Captions(103));
        } catch (const std::exception& inner) {
            Show_Error_Report(QStringLiteral("List_Subject_Phrases"), errorText(inner));
        }
        if (const int parent = tree.parentOf(subject); parent != 0) {
            tree.select(parent);
        }
        return;
    }
    // Nodes are added only after the whole read succeeded, so a failure never leaves part of a
    // list.
    tree.addChildren(subject, std::move(rows));
    m_window.setEnabled(true);
}

void SubjectBrowser::List_Virtual_Phrases(const QString& fileName, long long id, int nodeIndex) {
    TreeView& tree = *m_window.TreeFolders;
    try {
        if (tree.childCount(nodeIndex) > 0) {
            return;
        }
        std::vector<PhraseNode> rows =
            readPhrases(VirtualSubjectsDir + fileName,
                        "SELECT tfilename, nPhraseNo, tPhrase, tTranslation, tTranslation2 "
                        "FROM tblPhrases WHERE fkParent = ? ORDER BY pkPhraseNo",
                        {id}, QString(), "nPhraseNo", TreeImage::VirtualPhrase);
        // With no rows one placeholder line is added; addChildren is then handed an empty vector.
        if (rows.empty()) {
            const int node = tree.add(nodeIndex, Captions(127));
            tree.setTag(node, kTagIgnore);
        }
        tree.addChildren(nodeIndex, std::move(rows));
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("List_Virtual_Phrases"), errorText(e));
    }
    // Reached on success, on the early return skipped, and after a reported failure alike, except
    // when the subject was listed already.
    m_window.setEnabled(true);
}

void SubjectBrowser::endRandomPhrases() {
    m_window.setEnabled(true);
    // Closes the progress box that Get_Random_Phrases shows after more than ten refusals, when it
    // is open.
    if (FrmMsgBox* box = FrmMsgBox::peek()) {
        box->Unload();
    }
}

void SubjectBrowser::Get_Random_Phrases() {
    TreeView& tree = *m_window.TreeFolders;
    const int set = tree.selectedIndex();
    if (set == 0 || tree.childCount(set) > 0) {
        return;
    }
    FileList& files = m_window.File1;
    // The file list is refreshed before drawing, so subjects installed or removed since the last
    // listing are counted right.
    files.Refresh();
    reseed();
    m_window.setEnabled(false);
    try {
        const int count = files.ListCount();
        std::vector<bool> refused(static_cast<size_t>(count), false);
        int refusedCount = 0;
        std::vector<PhraseNode> drawn;
        // A subject that gives a phrase stays in the draw, so the same subject, and even the same
        // phrase, can appear more than once among the ten.
        while (drawn.size() < 10) {
            // With every subject refused, the set node is removed and the user told; with count 0
            // this holds before the first draw.
            if (refusedCount >= count) {
                MsgBox(Captions(140));
                tree.remove(set);
                endRandomPhrases();
                return;
            }
            // Draw among the subjects not refused yet: the same odds as drawing again after
            // hitting a refused one, without the chance of drawing for ever.
            int k = drawIndex(count - refusedCount);
            // Turns k, an index among the subjects not refused, into an index in the full list.
            // E.g. refused = [yes, no, yes, no] and k = 1: i = 0 is refused so k = 2; i = 2 is
            // refused so k = 3; the result is the second subject not refused.
            for (int i = 0; i <= k; ++i) {
                if (refused[static_cast<size_t>(i)]) {
                    ++k;
                }
            }
            const QString entry = files.List(k);
            const std::string result = data::Check_Subject(
                InstalledSubjectsDir.toStdString(), entry.toStdString(), ProgramCode.toStdString());
            PhraseNode phrase;
            if (result == data::kSubjectValid && drawPhrase(entry, rnd(), phrase)) {
                drawn.push_back(phrase);
                continue;
            }
            // Refused, or a subject without phrases: it cannot give one.
            refused[static_cast<size_t>(k)] = true;
            ++refusedCount;
            if (refusedCount >= count) {
                // The loop's first test then shows the message and ends the draw.
                continue;
            }
            // Past ten refusals, a progress box names each refused subject, so a long search is
            // visible.
            if (refusedCount > 10) {
                FrmMsgBox& box = FrmMsgBox::get();
                box.setCaption(Captions(119));
                box.lblMsg->setText(Captions(148));
                // On the eleventh refusal the box is sized and shown, with a one second pause;
                // later refusals only change its text.
                if (refusedCount == 11) {
                    box.setHeightTwips(2000);
                    box.Show(false);
                    modMain::Pause_Seconds(1);
                }
                box.lblMsg->setText(Captions(148) + vbCrLf + vbCrLf + entry);
                // Lets the box repaint while the window stays disabled.
                DoEvents();
            }
        }
        tree.addChildren(set, std::move(drawn));
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Get_Random_Phrases"), errorText(e));
        // Start again from a closed folder on the next click.
        if (tree.isValid(set) && tree.parentOf(set) == TreeNode::RandomPhrases) {
            tree.remove(set);
            tree.setImage(TreeNode::RandomPhrases, TreeImage::FolderClosed);
        }
    }
    // Reached after success and after a reported failure; the early return above calls it itself.
    endRandomPhrases();
}

void SubjectBrowser::nodeExpand(int node) {
    TreeView& tree = *m_window.TreeFolders;
    if (m_window.review().isReviewNode(node)) {
        tree.setImage(node, TreeImage::FolderOpen);
    } else if (tree.isValid(node) && tagElement(tree.tag(node), 0) == kKindFolder) {
        // Folder nodes with an index above 3 take the virtual file pictures; the others take the
        // plain folder pictures.
        tree.setImage(node, node > 3 ? TreeImage::VirtualFileOpen : TreeImage::FolderOpen);
    }
}

void SubjectBrowser::nodeCollapse(int node) {
    TreeView& tree = *m_window.TreeFolders;
    if (m_window.review().isReviewNode(node)) {
        tree.setImage(node, TreeImage::FolderClosed);
    } else if (tree.isValid(node) && tagElement(tree.tag(node), 0) == kKindFolder) {
        tree.setImage(node, node > 3 ? TreeImage::VirtualFileClosed : TreeImage::FolderClosed);
    }
}

void SubjectBrowser::mouseDown(Qt::MouseButton button, QPoint position) {
    const TreeView& tree = *m_window.TreeFolders;
    // Goes by the selected node and not the node under the pointer.
    const int node = tree.selectedIndex();
    if (node == 0 || tagElement(tree.tag(node), 0) == kKindFolder) {
        return;
    }
    const int parent = tree.parentOf(node);
    if (parent == 0 || tagElement(tree.tag(parent), 0) != kKindSubject) {
        return;
    }
    const int grandparent = tree.parentOf(parent);
    // The popup is offered only for phrases whose subject sits under a folder from
    // InstalledSubjects up to, but not including, RandomPhrases; random phrases and virtual
    // phrases get no menu.
    if (grandparent >= TreeNode::InstalledSubjects && grandparent < TreeNode::RandomPhrases &&
        button == Qt::RightButton) {
        // Counted even when no handler is set.
        ++m_popupsOffered;
        if (onPopupMenu) {
            onPopupMenu(position);
        }
    }
}

// A double click plays the selected phrase, as the Listen menu item does.
void SubjectBrowser::dblClick() {
    hearSelectedPhrase();
}

void SubjectBrowser::hearSelectedPhrase() {
    phrases::mnuListenToPhrase_Click(m_window);
}

void SubjectBrowser::openSubjectsFolder() {
    sys().openUrl(QUrl::fromLocalFile(InstalledSubjectsDir));
}

}  // namespace lrv
