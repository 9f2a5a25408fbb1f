/*
 * Drives the frmAdmin score window. Form_Load sets up the columns, captions, the list of views and
 * the pictures; choosing a view builds the tree from userdb::current().readView, and clicking a
 * child node lists its scores from readScores. The one ListView shows either score lines or the
 * rows the classroom server refused. m_listingRefused records which, so that setScoreColumns puts
 * back the score headings and the widths saved in m_designWidths. TreeTag keeps the chosen view's
 * position as text for later node clicks.
 */
#include "tracking/score_viewer.h"

#include <algorithm>

#include "activities/study_set.h"
#include "app/shared_state.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"
#include "profiles/profile_common.h"
#include "profiles/user_store.h"
#include "tracking/frm_admin.h"
#include "tracking/score_store.h"
#include "userdb/classroom.h"
#include "userdb/forwarding.h"
#include "userdb/user_database.h"

namespace lrv::tracking {

using profiles::cap;

namespace {

// The first profile of the user database, the administrator, is drawn in blue (&HFF0000).
const QColor kAdministratorColor(0x00, 0x00, 0xFF);

// Positions in ImageList2, whose pictures Form_Load loads in the order of icons 101 to 143.
constexpr int kActivityImage = 41;
constexpr int kActivitySelectedImage = 42;
constexpr int kSubjectImage = 43;

// The heading of the list's first column in each view: subject, student, activity.
int firstHeadingCaption(ScoreView view) {
    switch (view) {
        case ScoreView::Students:
            return 10;
        case ScoreView::Activities:
            return 50;
        case ScoreView::Subjects:
            return 46;
    }
    // Reached only for a value outside the enum; it falls back to the Students view's heading.
    return 10;
}

}  // namespace

void ScoreViewer::Form_Load() {
    FrmAdmin& w = m_window;
    // Column 0 has no heading until buildTree sets one for the chosen view.
    w.ListView1->addColumn(QString(), 2000);
    w.ListView1->addColumn(cap(47), 1000);
    w.ListView1->addColumn(cap(48), 1000);
    w.ListView1->addColumn(cap(49), 1300);
    // The widths are read back from the list after the columns are added, so setScoreColumns
    // restores them as the list measures them.
    for (int column = 0; column < 4; ++column) {
        m_designWidths[column] = w.ListView1->columnWidth(column);
    }

    w.setCaption(cap(54));
    w.btnClearDatabase->setText(cap(56));
    w.lblView->setText(cap(52));

    // buildTree casts a position in this list to ScoreView, so this order must stay Students,
    // Activities, Subjects, matching firstHeadingCaption's captions 50, 46 and 10.
    for (int n : {50, 46, 10}) {
        w.cboView->addItem(cap(n));
    }
    // Nothing is chosen: the tree and the list stay empty until the user picks a view.
    w.cboView->setCurrentIndex(-1);

    w.ImageList2 = ImageList(QSize(16, 16));
    // Loads 43 pictures, :/icons/101.svg to :/icons/143.svg, in that order.
    for (int i = 1; i <= 43; ++i) {
        w.ImageList2.addFile(QStringLiteral(":/icons/%1.svg").arg(100 + i));
    }
    showRefusedCount();
}

void ScoreViewer::showRefusedCount() {
    FrmAdmin& w = m_window;
    std::size_t refused = 0;
    // Only a classroom machine sets rows aside; a file that cannot be read shows no line here
    // (the views report it).
    if (!userdb::classroomConnection().isEmpty()) {
        try {
            refused = userdb::setAsideRows(profiles::userDatabasePath()).size();
        } catch (const std::exception&) {
            refused = 0;
        }
    }
    // The label reads caption 195 followed by the count. The label and button are shown only when
    // the count is above zero.
    w.lblRefused->setText(cap(195) + QLatin1Char(' ') + QString::number(refused));
    w.btnRefused->setText(cap(196));
    w.lblRefused->setVisible(refused > 0);
    w.btnRefused->setVisible(refused > 0);
}

void ScoreViewer::setScoreColumns() {
    // Only column 0's heading is left to the caller, which sets it from the current view.
    m_listingRefused = false;
    ListView& list = *m_window.ListView1;
    const int captions[] = {47, 48, 49};
    for (int column = 1; column <= 3; ++column) {
        list.setColumnTitle(column, cap(captions[column - 1]));
    }
    for (int column = 0; column < 4; ++column) {
        list.setColumnWidth(column, m_designWidths[column]);
    }
}

void ScoreViewer::btnRefused_Click() {
    std::vector<userdb::SetAsideRow> rows;
    // A failed read shows the error and leaves the list and m_listingRefused as they were.
    try {
        rows = userdb::setAsideDetails(profiles::userDatabasePath());
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }
    FrmAdmin& w = m_window;
    // The flag is set first, so the next view choice or score listing calls setScoreColumns to put
    // the score headings and widths back.
    m_listingRefused = true;
    ListView& list = *w.ListView1;
    list.clearEntries();
    list.setUpdatesEnabled(false);
    list.setColumnTitle(0, cap(50));
    list.setColumnTitle(1, cap(197));
    list.setColumnTitle(2, cap(48));
    list.setColumnTitle(3, cap(198));
    for (const userdb::SetAsideRow& row : rows) {
        // A tblAnswers row shows its subject with caption 199 and the phrase number. A row of any
        // other table shows activity / subject.
        QString what = row.note.table == "tblAnswers"
                           ? row.subject + QStringLiteral(", ") + cap(199) + QLatin1Char(' ') +
                                 QString::number(row.phrase)
                           : row.activity + QStringLiteral(" / ") + row.subject;
        // A subject of thousands of characters is what got some rows refused: show its start.
        constexpr int kShown = 120;
        if (what.size() > kShown) {
            // Example: a 5000-character text becomes its first 120 characters followed by one
            // ellipsis character.
            what = what.left(kShown) + QChar(0x2026);
        }
        const int entry = list.add(0, row.student);
        list.setSubItem(entry, 1, what);
        // Trimmed so that a row lacking its date or its time shows no stray space.
        list.setSubItem(entry, 2, (row.date + QLatin1Char(' ') + row.time).trimmed());
        list.setSubItem(entry, 3, row.note.reason);
    }
    // Columns 1 to 3 grow to fit their contents but never shrink below the loaded widths; column 0
    // keeps its width.
    for (int column = 1; column <= 3; ++column) {
        list.resizeColumnToContents(column);
        list.setColumnWidth(column, std::max(m_designWidths[column], list.columnWidth(column)));
    }
    list.setUpdatesEnabled(true);
}

void ScoreViewer::cboView_Click() {
    const int position = m_window.cboView->currentIndex();
    // -1, the state Form_Load leaves, and any other position outside 0 to 2 do nothing.
    if (position < 0 || position > 2) {
        return;
    }
    // TreeView1_NodeClick reads this back to learn which view a click belongs to.
    m_window.TreeTag = QString::number(position);
    m_window.TreeView1->clearNodes();
    m_window.ListView1->clearEntries();
    // Restored before buildTree, so buildTree's column 0 heading replaces the refused list's
    // heading.
    if (m_listingRefused) {
        setScoreColumns();
    }
    buildTree(position);
}

void ScoreViewer::buildTree(int position) {
    const auto view = static_cast<ScoreView>(position);
    TreeView& tree = *m_window.TreeView1;
    m_window.ListView1->setColumnTitle(0, cap(firstHeadingCaption(view)));

    ViewContent content;
    try {
        // On failure the tree stays empty, already cleared by cboView_Click, and only the error is
        // shown.
        content = userdb::current().readView(view);
    } catch (const std::exception& e) {
        showFailure(errorText(e));
        return;
    }

    auto addPlaceholder = [&tree] {
        const int node = tree.add(0, cap(55));
        // The tag makes TreeView1_NodeClick ignore clicks on this node.
        tree.setTag(node, kPlaceholderTag);
    };
    auto addStudent = [&tree](int parent, const Student& s) {
        const int node = tree.add(parent, s.name, s.icon, s.icon);
        // The tag holds the student's id. readScores later gets the node's text, the name, not
        // this id.
        tree.setTag(node, QString::number(s.id));
        return node;
    };

    switch (view) {
        case ScoreView::Students: {
            std::vector<int> top;
            for (const Student& s : content.students) {
                const int node = addStudent(0, s);
                tree.setBold(node, true);
                // Only the first student read is coloured, and only in this view; the Subjects
                // view draws all students alike.
                if (top.empty()) {
                    tree.setForeColor(node, kAdministratorColor);
                }
                top.push_back(node);
            }
            // With students but no activities, the placeholder is added as a top-level node after
            // them.
            if (content.names.empty()) {
                addPlaceholder();
                break;
            }
            // Every student gets every activity as a child; 3 students and 4 activities give 12
            // child nodes.
            for (int student : top) {
                for (const QString& activity : content.names) {
                    tree.add(student, activity, kActivityImage, kActivitySelectedImage);
                }
            }
            break;
        }
        case ScoreView::Activities:
        case ScoreView::Subjects: {
            if (content.names.empty()) {
                addPlaceholder();
                break;
            }
            const bool activities = view == ScoreView::Activities;
            const int image = activities ? kActivityImage : kSubjectImage;
            // A subject keeps one picture whether selected or not; an activity switches to its
            // selected picture.
            const int selected = activities ? kActivitySelectedImage : kSubjectImage;
            std::vector<int> top;
            for (const QString& name : content.names) {
                top.push_back(tree.add(0, name, image, selected));
                // Bold marks a top-level node, and TreeView1_NodeClick relies on it to tell
                // expanding from listing scores.
                tree.setBold(top.back(), true);
            }
            for (int node : top) {
                if (activities) {
                    for (const QString& subject : content.secondNames) {
                        tree.add(node, subject, kSubjectImage, kSubjectImage);
                    }
                } else {
                    for (const Student& s : content.students) {
                        addStudent(node, s);
                    }
                }
            }
            break;
        }
    }
}

void ScoreViewer::TreeView1_NodeClick(int node) {
    TreeView& tree = *m_window.TreeView1;
    if (!tree.isValid(node) || tree.tag(node) == kPlaceholderTag) {
        return;
    }
    if (tree.bold(node)) {
        tree.setExpanded(node, !tree.expanded(node));
        return;
    }
    const int parent = tree.parentOf(node);
    bool ok = false;
    const int position = m_window.TreeTag.toInt(&ok);
    // Parent 0 means a top-level node. A TreeTag that does not parse as a number stops the click.
    if (parent == 0 || !ok || position < 0 || position > 2) {
        return;
    }
    showScores(position, node);
}

void ScoreViewer::showScores(int position, int node) {
    const TreeView& tree = *m_window.TreeView1;
    std::vector<ScoreLine> lines;
    try {
        // The parent's text and the node's text become the two bound names. In the Students view,
        // for example, they are the student's name and the activity.
        lines = userdb::current().readScores(static_cast<ScoreView>(position),
                                             tree.text(tree.parentOf(node)), tree.text(node));
    } catch (const std::exception& e) {
        // The list keeps what it showed.
        showFailure(errorText(e));
        return;
    }
    ListView& list = *m_window.ListView1;
    list.clearEntries();
    list.setUpdatesEnabled(false);
    // setScoreColumns handles only columns 1 to 3 headings, so column 0's heading is set from the
    // view here.
    if (m_listingRefused) {
        // The refused rows were listed: the scores' headings and widths come back.
        setScoreColumns();
        list.setColumnTitle(0, cap(firstHeadingCaption(static_cast<ScoreView>(position))));
    }
    for (const ScoreLine& line : lines) {
        const int entry = list.add(0, line.first);
        list.setSubItem(entry, 1, line.score);
        list.setSubItem(entry, 2, line.date);
        list.setSubItem(entry, 3, line.time);
    }
    // A long date or time format of the user's locale would be cut off in the design's widths.
    for (int column : {2, 3}) {
        // The width before resizing is kept as the minimum, so these columns grow with a listing
        // and do not shrink back until setScoreColumns resets them.
        const int design = list.columnWidth(column);
        list.resizeColumnToContents(column);
        list.setColumnWidth(column, std::max(design, list.columnWidth(column)));
    }
    list.setUpdatesEnabled(true);
}

void ScoreViewer::showFailure(const QString& text) {
    // Every failure notice opens with caption 169, then a blank line, then the error text.
    profiles::showNotice(cap(169) + vbCrLf + vbCrLf + text);
}

void ScoreViewer::btnClearDatabase_Click() {
    const QString title = cap(56);
    // Any answer but Yes to either question stops with nothing changed.
    if (MsgBox(cap(57) + QLatin1Char(' ') + ProductTitle + vbCrLf + vbCrLf + cap(58),
               MsgButtons::YesNo, MsgIcon::None, title) != MsgAnswer::Yes) {
        return;
    }
    if (MsgBox(ProductTitle + QLatin1Char(' ') + cap(59) + vbCrLf + vbCrLf + cap(60),
               MsgButtons::YesNo, MsgIcon::None, title) != MsgAnswer::Yes) {
        return;
    }
    QString kept;
    try {
        kept = userdb::current().clear();
    } catch (const std::exception& e) {
        // Nothing was moved: the program goes on as it was, an activity still running included.
        MsgBox(cap(170) + vbCrLf + vbCrLf + errorText(e));
        return;
    }
    // Only once the database is gone: a failed clearing must not take a running activity's files.
    modMain::Delete_Study_Files();
    // The notice names the moved file, so the user can find it to restore by hand; the program
    // then ends.
    profiles::showNotice(cap(61) + vbCrLf + vbCrLf + cap(171) + vbCrLf + kept);
    EndProgram(0);
}

}  // namespace lrv::tracking
