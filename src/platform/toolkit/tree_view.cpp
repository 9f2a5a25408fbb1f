#include "platform/toolkit/tree_view.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

namespace lrv {

namespace {
constexpr int kTagRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;

void collectSubtree(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out) {
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) {
        collectSubtree(item->child(i), out);
    }
}
}  // namespace

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it, int) {
        if (onNodeClick) {
            onNodeClick(indexOf(it));
        }
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) {
        if (onExpand) {
            onExpand(indexOf(it));
        }
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) {
        if (onCollapse) {
            onCollapse(indexOf(it));
        }
    });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                if (before != nullptr && indexOf(before) != 0) {
                    refreshIcon(before);
                }
                if (now != nullptr) {
                    refreshIcon(now);
                }
            });
}

int TreeView::add(int parent, const QString& text, int image, int selectedImage) {
    auto* it = new QTreeWidgetItem();
    it->setText(0, text);
    it->setData(0, kImageRole, image);
    it->setData(0, kSelectedImageRole, selectedImage);
    if (parent == 0) {
        addTopLevelItem(it);
    } else {
        QTreeWidgetItem* p = item(parent);
        if (p == nullptr) {
            delete it;
            throw std::out_of_range("Invalid node index " + std::to_string(parent));
        }
        p->addChild(it);
    }
    m_nodes.push_back(it);
    refreshIcon(it);
    return count();
}

int TreeView::addChildren(int parent, const std::vector<NewNode>& nodes) {
    QTreeWidgetItem* p = parent == 0 ? invisibleRootItem() : item(parent);
    if (p == nullptr) {
        throw std::out_of_range("Invalid node index " + std::to_string(parent));
    }
    const int first = count() + 1;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    m_nodes.reserve(m_nodes.size() + nodes.size());
    for (const NewNode& node : nodes) {
        auto* it = new QTreeWidgetItem();
        it->setText(0, node.text);
        it->setData(0, kImageRole, node.image);
        it->setData(0, kSelectedImageRole, node.selectedImage);
        it->setData(0, kTagRole, node.tag);
        if (m_images != nullptr && node.image > 0) {
            it->setIcon(0, m_images->icon(node.image));  // not selected yet
        }
        items.push_back(it);
        m_nodes.push_back(it);
    }
    p->addChildren(items);
    return nodes.empty() ? count() : first;
}

void TreeView::remove(int index) {
    QTreeWidgetItem* it = item(index);
    if (it == nullptr) {
        throw std::out_of_range("Invalid node index " + std::to_string(index));
    }
    std::vector<QTreeWidgetItem*> gone;
    collectSubtree(it, gone);
    if (std::find(gone.begin(), gone.end(), m_dropHighlight) != gone.end()) {
        m_dropHighlight = nullptr;
    }
    if (std::find(gone.begin(), gone.end(), m_editing) != gone.end()) {
        m_editing = nullptr;
    }
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [&gone](QTreeWidgetItem* n) {
                                     return std::find(gone.begin(), gone.end(), n) != gone.end();
                                 }),
                  m_nodes.end());
    delete it;  // deletes the children too and detaches from the tree
}

void TreeView::clearNodes() {
    m_nodes.clear();
    m_dropHighlight = nullptr;
    m_editing = nullptr;
    clear();
}

QTreeWidgetItem* TreeView::item(int index) const {
    return isValid(index) ? m_nodes[static_cast<size_t>(index - 1)] : nullptr;
}

int TreeView::indexOf(const QTreeWidgetItem* it) const {
    const auto found = std::find(m_nodes.begin(), m_nodes.end(), it);
    return found == m_nodes.end() ? 0 : static_cast<int>(found - m_nodes.begin()) + 1;
}

namespace {
QTreeWidgetItem* checked(const TreeView* tree, int index) {
    QTreeWidgetItem* it = tree->item(index);
    if (it == nullptr) {
        throw std::out_of_range("Invalid node index " + std::to_string(index));
    }
    return it;
}
}  // namespace

QString TreeView::text(int index) const {
    return checked(this, index)->text(0);
}
void TreeView::setText(int index, const QString& text) {
    checked(this, index)->setText(0, text);
}
QString TreeView::tag(int index) const {
    return checked(this, index)->data(0, kTagRole).toString();
}
void TreeView::setTag(int index, const QString& tag) {
    checked(this, index)->setData(0, kTagRole, tag);
}
int TreeView::image(int index) const {
    return checked(this, index)->data(0, kImageRole).toInt();
}
void TreeView::setImage(int index, int image) {
    QTreeWidgetItem* it = checked(this, index);
    it->setData(0, kImageRole, image);
    refreshIcon(it);
}
int TreeView::selectedImage(int index) const {
    return checked(this, index)->data(0, kSelectedImageRole).toInt();
}
void TreeView::setSelectedImage(int index, int image) {
    QTreeWidgetItem* it = checked(this, index);
    it->setData(0, kSelectedImageRole, image);
    refreshIcon(it);
}
bool TreeView::bold(int index) const {
    return checked(this, index)->font(0).bold();
}
void TreeView::setBold(int index, bool bold) {
    QTreeWidgetItem* it = checked(this, index);
    QFont f = it->font(0);
    f.setBold(bold);
    it->setFont(0, f);
}
QColor TreeView::foreColor(int index) const {
    return checked(this, index)->foreground(0).color();
}
void TreeView::setForeColor(int index, const QColor& color) {
    checked(this, index)->setForeground(0, color);
}
bool TreeView::expanded(int index) const {
    return checked(this, index)->isExpanded();
}

void TreeView::setExpanded(int index, bool expand) {
    QTreeWidgetItem* it = checked(this, index);
    if (it->isExpanded() == expand) {
        return;
    }
    // The view raises the expand or collapse event, also for a node without children.
    it->setExpanded(expand);
}

int TreeView::parentOf(int index) const {
    return indexOf(checked(this, index)->parent());
}

int TreeView::firstChild(int index) const {
    QTreeWidgetItem* it = checked(this, index);
    return it->childCount() > 0 ? indexOf(it->child(0)) : 0;
}

int TreeView::childCount(int index) const {
    return checked(this, index)->childCount();
}

std::vector<int> TreeView::children(int index) const {
    QTreeWidgetItem* it = checked(this, index);
    std::vector<int> out;
    for (int i = 0; i < it->childCount(); ++i) {
        out.push_back(indexOf(it->child(i)));
    }
    return out;
}

int TreeView::selectedIndex() const {
    return indexOf(currentItem());
}

void TreeView::select(int index) {
    QTreeWidgetItem* it = checked(this, index);
    setCurrentItem(it);
    it->setSelected(true);
}

int TreeView::nodeAt(const QPoint& point) const {
    return indexOf(itemAt(point));
}

void TreeView::setDropHighlight(int index) {
    if (m_dropHighlight != nullptr) {
        m_dropHighlight->setBackground(0, QBrush());
    }
    m_dropHighlight = item(index);
    if (m_dropHighlight != nullptr) {
        m_dropHighlight->setBackground(0, palette().highlight());
    }
}

int TreeView::dropHighlight() const {
    return indexOf(m_dropHighlight);
}

void TreeView::startLabelEdit(int index) {
    QTreeWidgetItem* it = checked(this, index);
    bool cancel = false;
    if (onBeforeLabelEdit) {
        onBeforeLabelEdit(index, cancel);
    }
    if (cancel || !isValid(index) || item(index) != it) {
        return;
    }
    {
        // Making the node editable is a change of the item, not the end of an edit.
        QSignalBlocker block(this);
        it->setFlags(it->flags() | Qt::ItemIsEditable);
    }
    m_editing = it;
    m_textBeforeEdit = it->text(0);
    editItem(it, 0);
}

void TreeView::commitData(QWidget* editor) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    QTreeWidgetItem* it = m_editing;
    if (it == nullptr || line == nullptr) {
        QTreeWidget::commitData(editor);
        return;
    }
    m_editing = nullptr;
    const QString before = m_textBeforeEdit;
    QString newText = line->text();
    // The handler may show a window and let events run, which can remove the node.
    const QPersistentModelIndex node = indexFromItem(it);
    const QPointer<TreeView> self(this);
    bool cancel = false;
    if (onAfterLabelEdit) {
        onAfterLabelEdit(indexOf(it), newText, cancel);
    }
    if (self == nullptr || !node.isValid() || itemFromIndex(node) != it) {
        return;
    }
    QSignalBlocker block(this);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    it->setText(0, cancel ? before : newText);
}

void TreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Ended without a commit (Esc): the node keeps its text and no after-edit event is raised.
    if (m_editing != nullptr) {
        QSignalBlocker block(this);
        m_editing->setFlags(m_editing->flags() & ~Qt::ItemIsEditable);
        m_editing = nullptr;
    }
    QTreeWidget::closeEditor(editor, hint);
}

void TreeView::clickNode(int index) {
    select(index);
    if (onNodeClick) {
        onNodeClick(index);
    }
}

void TreeView::refreshIcon(QTreeWidgetItem* it) const {
    if (m_images == nullptr) {
        return;
    }
    const int normal = it->data(0, kImageRole).toInt();
    const int selected = it->data(0, kSelectedImageRole).toInt();
    const int shown = (it == currentItem() && selected > 0) ? selected : normal;
    QSignalBlocker block(const_cast<TreeView*>(this));
    it->setIcon(0, shown > 0 ? m_images->icon(shown) : QIcon());
}

void TreeView::mousePressEvent(QMouseEvent* event) {
    // A right press leaves the selection where it was: what a pop-up offers is for the node that
    // was selected (and checked) by a click.
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
    }
    if (onMouseDown) {
        onMouseDown(event->button(), event->modifiers(), event->position().toPoint());
    }
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidget::mouseMoveEvent(event);
    if (onMouseMove) {
        onMouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
    }
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (onMouseUp) {
        onMouseUp(event->button(), event->modifiers(), event->position().toPoint());
    }
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (onDblClick) {
        onDblClick();
    }
}

void TreeView::keyPressEvent(QKeyEvent* event) {
    QTreeWidget::keyPressEvent(event);
    if (onKeyDown) {
        onKeyDown(event->key(), event->modifiers());
    }
}

void TreeView::keyReleaseEvent(QKeyEvent* event) {
    QTreeWidget::keyReleaseEvent(event);
    if (onKeyUp) {
        onKeyUp(event->key(), event->modifiers());
    }
}

void TreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (qobject_cast<TreeView*>(event->source()) != nullptr) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TreeView::dragMoveEvent(QDragMoveEvent* event) {
    auto* source = qobject_cast<TreeView*>(event->source());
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
    event->acceptProposedAction();
    if (onDragDrop) {
        onDragDrop(source, event->position().toPoint());
    }
}

}  // namespace lrv
