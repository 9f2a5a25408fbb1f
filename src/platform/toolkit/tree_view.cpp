/*
 * Wraps a QTreeView around its own TreeModel and speaks to callers in node numbers (1 to count(),
 * 0 for the root or none) instead of model indexes. Most numbered calls go through checked(),
 * which throws std::out_of_range for a number with no node, then read or change the node and call
 * the model's changed() so the row repaints. Qt signals and overridden event handlers are handed
 * on to the public callbacks when these are set. A label edit runs from startLabelEdit through
 * edit() to commitData or closeEditor, the node held in a persistent index so a removal during the
 * callbacks is noticed.
 */
#include "platform/toolkit/tree_view.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace lrv {

TreeView::TreeView(QWidget* parent) : QTreeView(parent), m_model(new TreeModel(this)) {
    // A child of the view, as the view's own models are: it goes after the view is done with it.
    setModel(m_model);
    // No header: the tree has one column.
    header()->hide();
    setRootIsDecorated(true);
    setUniformRowHeights(true);  // every row has one line and a 16-pixel picture
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No edit triggers: labels are edited only through startLabelEdit, which runs the before-edit
    // callback first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    // The model draws its bold font and drop highlight from the view; changeEvent keeps them in
    // step later.
    m_model->setFont(font());
    m_model->setHighlight(palette().highlight());
    // Qt signals carry model indexes; each is turned into a node number before the callback, 0
    // when no node is found.
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (onNodeClick) {
            onNodeClick(indexOf(index));
        }
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (onExpand) {
            onExpand(indexOf(index));
        }
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (onCollapse) {
            onCollapse(indexOf(index));
        }
    });
}

// The viewport repaints so every icon is looked up in the new list.
void TreeView::setImageList(const ImageList* images) {
    m_model->setImages(images);
    viewport()->update();
}

// A zero, negative or stale number throws here instead of giving null; the root has no number and
// is never reached this way.
TreeModel::Node* TreeView::checked(int index) const {
    TreeModel::Node* node = m_model->node(index);
    if (node == nullptr) {
        throw std::out_of_range("Invalid node index " + std::to_string(index));
    }
    return node;
}

QModelIndex TreeView::modelIndex(int index) const {
    return m_model->indexOf(checked(index));
}

// The new node is numbered last, so count() afterwards is its number: with 10 nodes it is 11.
int TreeView::add(int parent, const QString& text, int image, int selectedImage) {
    addChildren(parent, {{text, QString(), image, selectedImage}});
    return count();
}

int TreeView::addChildren(int parent, std::vector<NewNode> nodes) {
    // Parent 0 is the root; any other number must exist, or checked throws before anything is
    // added.
    TreeModel::Node* p = parent == 0 ? m_model->root() : checked(parent);
    // Taken before adding: with 10 nodes and 3 new ones, the first new one is 11 whatever rows
    // they take.
    const int first = count() + 1;
    const bool none = nodes.empty();
    m_model->addChildren(p, std::move(nodes));
    // With nothing to add the count stands unchanged, as the header says.
    return none ? count() : first;
}

int TreeView::insert(int parent, int row, const QString& text, int image, int selectedImage) {
    TreeModel::Node* p = parent == 0 ? m_model->root() : checked(parent);
    // A negative row becomes 0, the first place; a row past the end is appended by the model.
    m_model->addChildren(p, {{text, QString(), image, selectedImage}}, std::max(row, 0));
    // Numbering ignores the row, so the inserted node still has the last number.
    return count();
}

void TreeView::remove(int index) {
    // Numbers callers hold for later nodes shift down; a handle() follows its node instead.
    m_model->remove(checked(index));
}

void TreeView::clearNodes() {
    m_model->clear();
}

QPersistentModelIndex TreeView::handle(int index) const {
    // No check here: an unknown number gives an invalid handle rather than throwing.
    return QPersistentModelIndex(m_model->indexOf(m_model->node(index)));
}

int TreeView::indexOf(const QModelIndex& handle) const {
    const TreeModel::Node* node = m_model->nodeOf(handle);
    // A handle whose node is gone, or an index of another model, gives 0.
    return node == nullptr ? 0 : node->number;
}

QRect TreeView::nodeRect(int index) const {
    return visualRect(modelIndex(index));
}

void TreeView::scrollToNode(int index) {
    scrollTo(modelIndex(index));
}

QString TreeView::text(int index) const {
    return checked(index)->text;
}
void TreeView::setText(int index, const QString& text) {
    TreeModel::Node* node = checked(index);
    node->text = text;
    m_model->changed(node);
}
QString TreeView::tag(int index) const {
    return checked(index)->tag;
}
void TreeView::setTag(int index, const QString& tag) {
    // The tag is never drawn, so no repaint is asked for.
    checked(index)->tag = tag;
}
int TreeView::image(int index) const {
    return checked(index)->image;
}
void TreeView::setImage(int index, int image) {
    TreeModel::Node* node = checked(index);
    node->image = image;
    m_model->changed(node);
}
int TreeView::selectedImage(int index) const {
    return checked(index)->selectedImage;
}
void TreeView::setSelectedImage(int index, int image) {
    TreeModel::Node* node = checked(index);
    node->selectedImage = image;
    m_model->changed(node);
}
bool TreeView::bold(int index) const {
    return checked(index)->bold;
}
void TreeView::setBold(int index, bool bold) {
    TreeModel::Node* node = checked(index);
    node->bold = bold;
    m_model->changed(node);
}
QColor TreeView::foreColor(int index) const {
    return m_model->foreColor(checked(index));
}
void TreeView::setForeColor(int index, const QColor& color) {
    m_model->setForeColor(checked(index), color);
}
QString TreeView::toolTip(int index) const {
    return m_model->toolTip(checked(index));
}
void TreeView::setToolTip(int index, const QString& text) {
    // The tip is read through the model's data() only when one is shown, so no changed() call is
    // made.
    m_model->setToolTip(checked(index), text);
}
bool TreeView::expanded(int index) const {
    return isExpanded(modelIndex(index));
}

void TreeView::setExpanded(int index, bool expand) {
    const QModelIndex at = modelIndex(index);
    // Nothing happens when the node is already in that state, so no event is raised.
    if (isExpanded(at) == expand) {
        return;
    }
    // The view raises the expand or collapse event, also for a node without children.
    QTreeView::setExpanded(at, expand);
}

int TreeView::parentOf(int index) const {
    const TreeModel::Node* parent = checked(index)->parent;
    return parent == nullptr ? 0 : parent->number;  // the root's number is 0
}

int TreeView::firstChild(int index) const {
    const TreeModel::Node* node = checked(index);
    return node->children.empty() ? 0 : node->children.front()->number;
}

int TreeView::childCount(int index) const {
    return static_cast<int>(checked(index)->children.size());
}

std::vector<int> TreeView::children(int index) const {
    // Index 0 lists the top-level nodes; any other number is checked.
    const TreeModel::Node* node = index == 0 ? m_model->root() : checked(index);
    std::vector<int> out;
    out.reserve(node->children.size());
    for (const TreeModel::Node* child : node->children) {
        out.push_back(child->number);
    }
    return out;
}

int TreeView::selectedIndex() const {
    // Taken from the current index, not the selection model; 0 when there is none.
    return indexOf(currentIndex());
}

void TreeView::select(int index) {
    const QModelIndex at = modelIndex(index);
    // Made both current and selected, as a click would leave it under single selection.
    setCurrentIndex(at);
    selectionModel()->select(at, QItemSelectionModel::Select);
}

int TreeView::nodeAt(const QPoint& point) const {
    return indexOf(indexAt(point));
}

void TreeView::setDropHighlight(int index) {
    // 0 or an unknown number gives null, which clears the highlight.
    m_model->setDropHighlight(m_model->node(index));
}

int TreeView::dropHighlight() const {
    const TreeModel::Node* node = m_model->dropHighlight();
    return node == nullptr ? 0 : node->number;
}

void TreeView::startLabelEdit(int index) {
    // Taken first so the node can be followed through the before-edit callback, which may change
    // the tree.
    const QPersistentModelIndex node = handle(index);
    // Throws for an unknown number before any callback runs.
    checked(index);
    bool cancel = false;
    if (onBeforeLabelEdit) {
        onBeforeLabelEdit(index, cancel);
    }
    // Stops when the callback cancels, when the node is gone, or when its number has shifted so
    // the index no longer names it.
    if (cancel || !node.isValid() || indexOf(node) != index) {
        return;
    }
    TreeModel::Node* it = m_model->nodeOf(node);
    it->editable = true;  // a change of the node, not the end of an edit
    // Tells commitData and closeEditor which node the open editor belongs to.
    m_editing = node;
    // Kept so a cancel from the after-edit callback can put the label back.
    m_textBeforeEdit = it->text;
    edit(node);
}

void TreeView::commitData(QWidget* editor) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Editors not opened by startLabelEdit, or not line edits, take Qt's usual commit through
    // setData.
    if (!m_editing.isValid() || line == nullptr) {
        QTreeView::commitData(editor);
        return;
    }
    const QPersistentModelIndex node = m_editing;
    // Cleared before the callback so the closeEditor that follows the commit leaves the node
    // alone.
    m_editing = QPersistentModelIndex();
    const QString before = m_textBeforeEdit;
    QString newText = line->text();
    // The handler may show a window and let events run, which can remove the node.
    const QPointer<TreeView> self(this);
    bool cancel = false;
    if (onAfterLabelEdit) {
        // The handler gets the typed text and may change it or cancel; the number is 0 if the node
        // is already gone.
        onAfterLabelEdit(indexOf(node), newText, cancel);
    }
    // If the view was destroyed or the node removed during the handler, nothing more is touched.
    if (self == nullptr || !node.isValid()) {
        return;
    }
    TreeModel::Node* it = m_model->nodeOf(node);
    it->editable = false;
    // A cancel restores the text from before the edit; otherwise the handler's text, changed or
    // not, is stored.
    it->text = cancel ? before : newText;
    m_model->changed(it);
}

void TreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Ended without a commit (Esc): the node keeps its text and no after-edit event is raised.
    if (m_editing.isValid()) {
        // Still set only when no commit came, as on Esc: the node is closed to editing and keeps
        // its text.
        m_model->nodeOf(m_editing)->editable = false;
        m_editing = QPersistentModelIndex();
    }
    QTreeView::closeEditor(editor, hint);
}

void TreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The model repaints the previous and new current node so the selected picture follows the
    // focus.
    m_model->setCurrent(m_model->nodeOf(current));  // its selected picture
    QTreeView::currentChanged(current, previous);
}

void TreeView::changeEvent(QEvent* event) {
    // Keeps the model's bold font and highlight brush in step with the view's font and palette.
    if (event->type() == QEvent::FontChange) {
        m_model->setFont(font());
    } else if (event->type() == QEvent::PaletteChange) {
        m_model->setHighlight(palette().highlight());
    }
    QTreeView::changeEvent(event);
}

// Selection alone raises no clicked signal, so the callback is called here directly.
void TreeView::clickNode(int index) {
    select(index);
    if (onNodeClick) {
        onNodeClick(index);
    }
}

void TreeView::mousePressEvent(QMouseEvent* event) {
    // A right press leaves the selection where it was: what a pop-up offers is for the node that
    // was selected (and checked) by a click.
    if (event->button() != Qt::RightButton) {
        QTreeView::mousePressEvent(event);
    }
    // Called for every button, the right one included, after any default handling.
    if (onMouseDown) {
        onMouseDown(event->button(), event->modifiers(), event->position().toPoint());
    }
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
    // Default handling runs first, so the callback sees the view as the move left it.
    QTreeView::mouseMoveEvent(event);
    if (onMouseMove) {
        onMouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
    }
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    if (onMouseUp) {
        onMouseUp(event->button(), event->modifiers(), event->position().toPoint());
    }
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (onDblClick) {
        onDblClick();
    }
}

void TreeView::keyPressEvent(QKeyEvent* event) {
    QTreeView::keyPressEvent(event);
    if (onKeyDown) {
        onKeyDown(event->key(), event->modifiers());
    }
}

void TreeView::keyReleaseEvent(QKeyEvent* event) {
    QTreeView::keyReleaseEvent(event);
    if (onKeyUp) {
        onKeyUp(event->key(), event->modifiers());
    }
}

void TreeView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that come from a TreeView are taken; any other source is refused.
    if (qobject_cast<TreeView*>(event->source()) != nullptr) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TreeView::dragMoveEvent(QDragMoveEvent* event) {
    auto* source = qobject_cast<TreeView*>(event->source());
    // The callback may refuse the position; without one, any tree source is accepted.
    bool accept = source != nullptr;
    if (accept && onDragOver) {
        onDragOver(source, event->position().toPoint(), accept);
    }
    if (accept) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TreeView::dropEvent(QDropEvent* event) {
    auto* source = qobject_cast<TreeView*>(event->source());
    if (source == nullptr) {
        event->ignore();
        return;
    }
    // Accepted before the callback runs; the base drop handling is never called, so the view
    // itself moves nothing.
    event->acceptProposedAction();
    if (onDragDrop) {
        onDragDrop(source, event->position().toPoint());
    }
}

}  // namespace lrv
