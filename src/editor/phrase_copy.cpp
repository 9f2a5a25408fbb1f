/*
 * Copies installed subjects and phrases from the left tree into the right tree by drag and drop.
 * An event filter on the left viewport starts a copy-only drag of the selected node. dragOver
 * stores the pointer on the window in twips and runs Timer1 to scroll near the edges. dragDrop
 * uses the left tree's bold marks to choose between copying a whole subject and one phrase onto
 * the highlighted right node. Each copy writes the folder file first and adds nodes only on
 * success, setting VirtualSubjectsChanged.
 */
#include "editor/phrase_copy.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <exception>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/subject_tree.h"
#include "editor/editor_captions.h"
#include "editor/editor_trees.h"
#include "editor/frm_custom_subject.h"
#include "editor/virtual_store.h"
#include "platform/dialogs.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"

namespace lrv::editor {

namespace {

// The most phrases a virtual subject may hold; Copy_Phrase refuses one more.
constexpr int kPhraseLimit = 10;

// Tag layout: 0 file, 1 number, 2 phrase, 3 translation, 4 translation2, 5 key; Delete in
// folder_commands.cpp reads element 5.
QString phraseTag(const PhraseData& p) {
    return makeTag({p.file, QString::number(p.number), p.phrase, p.translation, p.translation2,
                    QString::number(p.key)});
}

}  // namespace

PhraseCopy::PhraseCopy(FrmCustomSubject& window) : m_window(window) {}

// accept is only ever set to refuse; a left-tree drag leaves the caller's value.
void PhraseCopy::dragOver(TreeView* source, QPoint at, bool& accept) {
    // Only the left tree's nodes are copied here.
    if (source != m_window.TreeSubjects) {
        accept = false;
        return;
    }
    TreeView& tree = *m_window.TreeVirtual;
    tree.setDropHighlight(tree.nodeAt(at));
    m_window.DragX = float(twips(at.x()));
    m_window.DragY = float(twips(at.y()));
    const float y = m_window.DragY;
    const int height = twips(tree.viewport()->height());
    // The pointer's y picks a direction: the top zone scrolls up, the bottom zone down, anywhere
    // else stops the timer. Example: in a viewport 3000 twips high, y = 2950 is in the bottom zone
    // when kBottomZone exceeds 50.
    if (y > 0 && y < kTopZone) {
        m_window.ScrollDirection = -1;
    } else if (y > height - kBottomZone && y < height) {
        m_window.ScrollDirection = 1;
    } else {
        m_window.Timer1->stop();
        return;
    }
    // Switching on a running timer must not put its next tick off.
    if (!m_window.Timer1->isActive()) {
        m_window.Timer1->start();
    }
}

void PhraseCopy::Timer1_Timer() {
    TreeView& tree = *m_window.TreeVirtual;
    // After each step the node under the stored position changes, so it is highlighted again, with
    // twips turned back into pixels.
    tree.setDropHighlight(tree.nodeAt(QPoint(px(int(m_window.DragX)), px(int(m_window.DragY)))));
    tree.verticalScrollBar()->triggerAction(m_window.ScrollDirection == -1
                                                ? QAbstractSlider::SliderSingleStepSub
                                                : QAbstractSlider::SliderSingleStepAdd);
}

// Ends both the highlight and the scrolling; called on every drop and when a drag leaves the right
// viewport.
void PhraseCopy::stopDrag() {
    m_window.TreeVirtual->setDropHighlight(0);
    m_window.Timer1->stop();
}

// Stops scrolling only; the highlight stays.
void PhraseCopy::mouseUp() {
    m_window.Timer1->stop();
}

// Left viewport events go to dragSourceEvent, whose true result swallows them. On the right
// viewport a DragLeave ends scroll and highlight, and the event still passes on.
bool PhraseCopy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.TreeSubjects->viewport()) {
        return dragSourceEvent(event);
    }
    if (event->type() == QEvent::DragLeave) {
        stopDrag();
    }
    return QObject::eventFilter(watched, event);
}

// The tree's own drag would offer a move too (Shift), and a move takes the node out of the left
// tree; so the editor starts a copy-only drag itself, and while the button is held the pointer
// does not change the selection: the drag carries the pressed node.
bool PhraseCopy::dragSourceEvent(QEvent* event) {
    // A left press on a node sets Pressed. A move of at least startDragDistance turns it into
    // Dragged and starts the drag once. While Pressed or Dragged, each move with the left button
    // held is swallowed. A release or a move without the button resets to Idle.
    TreeView& left = *m_window.TreeSubjects;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            const bool onNode = left.nodeAt(press->position().toPoint()) != 0;
            m_source = press->button() == Qt::LeftButton && onNode ? SourceState::Pressed
                                                                   : SourceState::Idle;
            m_pressAt = press->position().toPoint();
            return false;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (m_source == SourceState::Idle || !(move->buttons() & Qt::LeftButton)) {
                m_source = SourceState::Idle;
                return false;
            }
            if (m_source == SourceState::Pressed &&
                (move->position().toPoint() - m_pressAt).manhattanLength() >=
                    QApplication::startDragDistance()) {
                m_source = SourceState::Dragged;
                startDrag();
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_source = SourceState::Idle;
            return false;
        default:
            return false;
    }
}

void PhraseCopy::startDrag() {
    TreeView& left = *m_window.TreeSubjects;
    const int node = left.selectedIndex();
    if (node == 0) {
        return;
    }
    // What is copied is always the selected node; the text is for other programs only.
    auto* data = new QMimeData();
    data->setText(left.text(node));
    auto* drag = new QDrag(&left);
    drag->setMimeData(data);
    // exec blocks until the drop or cancel, so dragDrop runs inside it; the QDrag is parented to
    // the left tree and owns the mime data.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void PhraseCopy::dragDrop(TreeView* source, QPoint at) {
    if (source == m_window.TreeSubjects) {
        TreeView& tree = *m_window.TreeVirtual;
        tree.setDropHighlight(tree.nodeAt(at));
        const TreeView& left = *m_window.TreeSubjects;
        const int s = left.selectedIndex();
        // A bold left node is not copied. A node whose parent is bold is copied as a whole
        // subject; any other is copied as one phrase.
        if (s != 0 && !left.bold(s)) {
            const int parent = left.parentOf(s);
            if (parent != 0 && left.bold(parent)) {
                Copy_Subject();
            } else {
                Copy_Phrase();
            }
        }
    }
    // Runs on every drop, copied or not, so highlight and scrolling always end.
    stopDrag();
}

// Copies the selected left subject into the folder under the drop highlight; any other target only
// gets a message. The left node's tag is an index into the main window's File1 list, which gives
// the source file.
void PhraseCopy::Copy_Subject() {
    TreeView& tree = *m_window.TreeVirtual;
    const TreeView& left = *m_window.TreeSubjects;
    EditorTrees& trees = m_window.trees();
    const int t = tree.dropHighlight();
    const int s = left.selectedIndex();
    if (t == 0 || s == 0) {
        return;
    }
    if (trees.kindOf(t) != RightKind::Folder) {
        MsgBox(cap(137));
        return;
    }
    tree.setExpanded(t, true);
    tree.select(t);
    if (trees.refuseUnusable(t, QStringLiteral("Copy_Subject"))) {
        return;
    }
    const QString title = left.text(s);
    try {
        const QString source = m_window.mainWindow().File1.List(left.tag(s).toInt());
        const CopiedSubject copied =
            copySubject(trees.folderPath(t), InstalledSubjectsDir, source, title);
        // Painting is off while the subject and its phrases are added, and the catch turns it back
        // on too.
        tree.setUpdatesEnabled(false);
        const int node =
            tree.add(t, title, TreeImage::VirtualSubject, TreeImage::VirtualSubjectSelected);
        tree.setTag(node, QString::number(copied.parent));
        for (const PhraseData& phrase : copied.phrases) {
            const int child = tree.add(node, phrase.translation, TreeImage::VirtualPhrase);
            tree.setTag(child, phraseTag(phrase));
        }
        tree.setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        tree.setUpdatesEnabled(true);
        Show_Error_Report(QStringLiteral("Copy_Subject"), errorText(e));
        return;
    }
    // Rename and Delete are enabled once a subject has been copied in.
    m_window.btnRename->setEnabled(true);
    m_window.btnDelete->setEnabled(true);
    VirtualSubjectsChanged = true;
}

// Copies the selected left phrase into the highlighted right subject, or into the subject of a
// highlighted phrase; a folder target is refused with a message.
void PhraseCopy::Copy_Phrase() {
    TreeView& tree = *m_window.TreeVirtual;
    const TreeView& left = *m_window.TreeSubjects;
    EditorTrees& trees = m_window.trees();
    const int t = tree.dropHighlight();
    const int s = left.selectedIndex();
    if (t == 0 || s == 0) {
        return;
    }
    tree.setExpanded(t, true);
    tree.select(t);
    const RightKind kind = trees.kindOf(t);
    if (kind == RightKind::Folder) {
        MsgBox(cap(126));
        return;
    }
    // u is the target subject: the highlighted node itself or, for a phrase, its parent; the
    // folder is u's parent.
    const int u = kind == RightKind::Subject ? t : tree.parentOf(t);
    const int folder = tree.parentOf(u);
    const long long parent = tree.tag(u).toLongLong();
    // A subject not opened yet shows none of its phrases: list them first, so that the limit
    // counts what the file holds and the new phrase joins them instead of hiding them.
    trees.Load_Virtual_Phrases(trees.folderFileName(folder), parent, u);
    // Example: a subject whose file holds 10 phrases refuses an eleventh.
    if (tree.childCount(u) >= kPhraseLimit) {
        MsgBox(cap(7));
        return;
    }
    const QString tag = left.tag(s);
    // The left tag holds file, number, phrase, translation and translation2 at 0 to 4; the key
    // comes from addPhrase.
    PhraseData phrase{tagElement(tag, 0), tagElement(tag, 1).toLongLong(), tagElement(tag, 2),
                      tagElement(tag, 3), tagElement(tag, 4)};
    try {
        phrase.key = addPhrase(trees.folderPath(folder), parent, phrase);
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Copy_Phrase"), errorText(e));
        return;
    }
    const int node = tree.add(u, phrase.translation, TreeImage::VirtualPhrase);
    tree.setTag(node, phraseTag(phrase));
    tree.select(node);
    VirtualSubjectsChanged = true;
}

// Copies each direct child of the left tree's first node with Copy_Subject. After each copy the
// right selection returns to node 1, so every later copy targets the first right node.
void PhraseCopy::copyAllSubjects() {
    TreeView& left = *m_window.TreeSubjects;
    TreeView& right = *m_window.TreeVirtual;
    for (int i = 2; i <= left.count(); ++i) {
        if (left.parentOf(i) != 1) {
            continue;
        }
        left.select(i);
        // Copy_Subject takes its target from the drop highlight, so the right selection is copied
        // there.
        right.setDropHighlight(right.selectedIndex());
        Copy_Subject();
        if (right.count() > 0) {
            right.select(1);
        }
    }
    right.setDropHighlight(0);
}

}  // namespace lrv::editor
