#pragma once
// A tree whose nodes form one collection numbered from 1 in the order they were added.
// Removing a node removes its subtree and renumbers the later nodes. Nodes carry text, tag,
// image and selected image numbers (positions in the tree's image list), bold and colour.
// Events are plain callbacks that the window's handlers set.

#include <QColor>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QTreeView>
#include <functional>
#include <vector>

#include "platform/toolkit/image_list.h"
#include "platform/toolkit/tree_model.h"

namespace lrv {

class TreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

    void setImageList(const ImageList* images);

    int count() const { return m_model->count(); }
    // Adds a node at the root (parent 0) or as the last child of node `parent`; returns its index.
    int add(int parent, const QString& text, int image = 0, int selectedImage = 0);
    using NewNode = TreeModel::NewNode;
    // Adds the nodes as the last children of `parent` (0: at the root) in one step, far cheaper
    // than one by one for a long listing; returns the index of the first (count() when none).
    int addChildren(int parent, std::vector<NewNode> nodes);
    // Adds a node shown at place `row` (from 0) among the children of `parent` (0: the root),
    // numbered after every node there is like any new node; returns its index.
    int insert(int parent, int row, const QString& text, int image = 0, int selectedImage = 0);
    void remove(int index);
    void clearNodes();
    bool isValid(int index) const { return index >= 1 && index <= count(); }

    QString text(int index) const;
    void setText(int index, const QString& text);
    QString tag(int index) const;
    void setTag(int index, const QString& tag);
    int image(int index) const;
    void setImage(int index, int image);
    int selectedImage(int index) const;
    void setSelectedImage(int index, int image);
    bool bold(int index) const;
    void setBold(int index, bool bold);
    QColor foreColor(int index) const;
    void setForeColor(int index, const QColor& color);
    QString toolTip(int index) const;
    void setToolTip(int index, const QString& text);
    bool expanded(int index) const;
    // Raises the expand or collapse event, as a user's click would.
    void setExpanded(int index, bool expanded);
    int parentOf(int index) const;    // 0 for a root node
    int firstChild(int index) const;  // 0 when there is none
    int childCount(int index) const;
    // The children of a node (0: the root nodes), in order.
    std::vector<int> children(int index) const;

    int selectedIndex() const;  // 0 when nothing is selected
    void select(int index);
    int nodeAt(const QPoint& point) const;  // 0 when no node is there
    void setDropHighlight(int index);       // 0 removes it
    int dropHighlight() const;
    // Starts editing a node's label; the before and after events run.
    void startLabelEdit(int index);

    // A handle that follows a node while others are added or removed; invalid once it is gone.
    QPersistentModelIndex handle(int index) const;
    int indexOf(const QModelIndex& handle) const;  // 0 for a node that is gone
    // Where a node is drawn, in the viewport's coordinates.
    QRect nodeRect(int index) const;
    void scrollToNode(int index);

    // Clicks a node as the user would: selects it and raises the node click.
    void clickNode(int index);

    // Events.
    std::function<void(int)> onNodeClick;
    std::function<void(int)> onExpand;
    std::function<void(int)> onCollapse;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> onMouseDown;
    std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint)> onMouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> onMouseUp;
    std::function<void()> onDblClick;
    std::function<void(int key, Qt::KeyboardModifiers)> onKeyDown;
    std::function<void(int key, Qt::KeyboardModifiers)> onKeyUp;
    std::function<void(int index, bool& cancel)> onBeforeLabelEdit;
    std::function<void(int index, QString& newText, bool& cancel)> onAfterLabelEdit;
    // Drag and drop between trees: the source tree and the position in this tree.
    std::function<void(TreeView* source, QPoint, bool& accept)> onDragOver;
    std::function<void(TreeView* source, QPoint)> onDragDrop;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The end of a label edit: the after-edit event with the typed text, or nothing on Esc.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;

private:
    TreeModel::Node* checked(int index) const;
    QModelIndex modelIndex(int index) const;

    TreeModel* m_model;
    QPersistentModelIndex m_editing;
    QString m_textBeforeEdit;
};

}  // namespace lrv
