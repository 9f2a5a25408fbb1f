#pragma once
// Copies made by dragging from the left tree onto the right one: a whole installed subject onto a
// folder becomes a new virtual subject with all its phrases; one phrase onto a virtual subject
// (or one of its phrases) is added to that subject, up to ten. While a drag rests near the top or
// bottom edge of the right tree, Timer1 scrolls it.

#include <QObject>
#include <QPoint>

namespace lrv {
class FrmCustomSubject;
class TreeView;
}  // namespace lrv

namespace lrv::editor {

class PhraseCopy : public QObject {
    Q_OBJECT
public:
    explicit PhraseCopy(FrmCustomSubject& window);

    // Drag events of the right tree; positions in pixels of its viewport.
    void dragOver(TreeView* source, QPoint at, bool& accept);
    void dragDrop(TreeView* source, QPoint at);
    void mouseUp();
    void Timer1_Timer();

    // T is the right tree's drop highlight, S the left tree's selected node.
    void Copy_Subject();
    void Copy_Phrase();
    // The hidden action: every installed subject into a folder.
    void copyAllSubjects();

    // The edge zones, in twips from the top and from the bottom of the tree.
    static constexpr int kTopZone = 100;
    static constexpr int kBottomZone = 200;

protected:
    // The left tree's drags start here; a drag that leaves the right tree stops its scrolling and
    // its highlight.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopDrag();
    // Mouse events of the left tree's viewport; true when the event is used up.
    bool dragSourceEvent(QEvent* event);
    // A copy-only drag of the left tree's selected node.
    void startDrag();

    FrmCustomSubject& m_window;
    // Pressed: the left button went down on a node of the left tree; Dragged: a drag started
    // from that press and the button is still held.
    enum class SourceState { Idle, Pressed, Dragged };
    SourceState m_source = SourceState::Idle;
    QPoint m_pressAt;
};

}  // namespace lrv::editor
