/*
 * Keeps the tree's nodes twice: linked as parent and children for Qt's model interface, and in
 * m_nodes in the order they were added, where a node's number is its position plus one.
 * addChildren and remove wrap their changes in Qt's begin and end calls and keep both sibling rows
 * and numbers in step, dropping gone nodes from the tool-tip and colour maps and from the current
 * and drop-highlight pointers. A model index carries the node pointer itself. The model deletes
 * the nodes it made; the root is a member, never in m_nodes, and maps to the invalid index.
 */
#include "platform/toolkit/tree_model.h"

#include <QBrush>
#include <QIcon>
#include <algorithm>

#include "platform/toolkit/image_list.h"

namespace lrv {

namespace {
// Appends the node and then its whole subtree, depth first, so remove() knows every node that
// goes.
void collect(TreeModel::Node* node, std::vector<TreeModel::Node*>& out) {
    out.push_back(node);
    for (TreeModel::Node* child : node->children) {
        collect(child, out);
    }
}
}  // namespace

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {
    // A bold copy of the default font until setFont gives the view's own.
    m_boldFont.setBold(true);
}

TreeModel::~TreeModel() {
    // Every node but the root is pushed into m_nodes by addChildren and leaves it only in remove
    // or clear, so each is deleted once here; the root is a member.
    for (TreeModel::Node* node : m_nodes) {
        delete node;
    }
}

TreeModel::Node* TreeModel::node(int number) const {
    // Numbers run from 1, so number 3 is m_nodes[2]; 0, negatives and numbers past count() give
    // null.
    return number >= 1 && number <= count() ? m_nodes[static_cast<size_t>(number - 1)] : nullptr;
}

TreeModel::Node* TreeModel::nodeOf(const QModelIndex& index) const {
    // An index of another model, or the invalid index that stands for the root, gives null rather
    // than a foreign pointer.
    return index.isValid() && index.model() == this
               ? static_cast<TreeModel::Node*>(index.internalPointer())
               : nullptr;
}

QModelIndex TreeModel::indexOf(const TreeModel::Node* node) const {
    // The root and null both map to the invalid index, which Qt takes as the top level.
    if (node == nullptr || node == &m_root) {
        return {};
    }
    // The row is the node's place among its siblings, kept current by addChildren and remove; the
    // node pointer rides as the internal pointer.
    return createIndex(node->row, 0, const_cast<TreeModel::Node*>(node));
}

void TreeModel::addChildren(TreeModel::Node* parent, std::vector<NewNode> nodes, int row) {
    if (nodes.empty()) {
        return;
    }
    const int size = static_cast<int>(parent->children.size());
    // A negative row or one past the end appends: with 3 children, row -1 or 7 gives first 3,
    // while row 1 gives first 1.
    const int first = row < 0 || row > size ? size : row;
    const int added = static_cast<int>(nodes.size());
    // Views must hear of the rows before they change: 2 nodes added at first 1 announce rows 1 to
    // 2.
    beginInsertRows(indexOf(parent), first, first + added - 1);
    std::vector<TreeModel::Node*> made;
    made.reserve(nodes.size());
    m_nodes.reserve(m_nodes.size() + nodes.size());
    for (NewNode& n : nodes) {
        auto* node = new TreeModel::Node;
        node->text = std::move(n.text);
        node->tag = std::move(n.tag);
        node->image = n.image;
        node->selectedImage = n.selectedImage;
        node->parent = parent;
        // Rows are set before the insertion: the k-th new node, counting from 0, takes first + k.
        node->row = first + static_cast<int>(made.size());
        made.push_back(node);
        m_nodes.push_back(node);
        // Pushed just before this line, so the number is the node's place in m_nodes plus one,
        // whatever row it shows at.
        node->number = count();
    }
    parent->children.insert(parent->children.begin() + first, made.begin(), made.end());
    // Siblings that stood at first or after it move down by the number added: with 2 added at row
    // 1, the old row 1 becomes 3.
    for (auto it = parent->children.begin() + first + added; it != parent->children.end(); ++it) {
        (*it)->row += added;
    }
    endInsertRows();
}

void TreeModel::remove(TreeModel::Node* node) {
    std::vector<TreeModel::Node*> gone;
    // Gathered while the links still hold, so every node of the subtree is known before any of
    // them changes.
    collect(node, gone);
    TreeModel::Node* parent = node->parent;
    // Only the node's own row is announced; its subtree leaves the views with it.
    beginRemoveRows(indexOf(parent), node->row, node->row);
    parent->children.erase(parent->children.begin() + node->row);
    // Later siblings move up one row to close the gap.
    for (auto it = parent->children.begin() + node->row; it != parent->children.end(); ++it) {
        --(*it)->row;
    }
    // A node's children were added after it: nothing before it goes.
    const auto firstGone = static_cast<std::ptrdiff_t>(node->number - 1);
    // Number 0 marks the gone nodes for the sweep below, and their side-map entries and any
    // current or drop-highlight pointer to them are dropped so no later lookup finds a freed node.
    for (TreeModel::Node* n : gone) {
        n->number = 0;  // marks it gone
        m_toolTips.erase(n);
        m_colors.erase(n);
        if (n == m_current) {
            m_current = nullptr;
        }
        if (n == m_dropHighlight) {
            m_dropHighlight = nullptr;
        }
    }
    // The sweep starts at firstGone, since the whole subtree sits from there on; remove_if keeps
    // the survivors' order.
    m_nodes.erase(std::remove_if(m_nodes.begin() + firstGone, m_nodes.end(),
                                 [](const TreeModel::Node* n) { return n->number == 0; }),
                  m_nodes.end());
    // Survivors are renumbered from their new place: removing node 4 with one child numbered 6
    // turns old 5 into 4 and old 7 into 5.
    for (auto i = static_cast<std::size_t>(firstGone); i < m_nodes.size(); ++i) {
        m_nodes[i]->number = static_cast<int>(i) + 1;
    }
    endRemoveRows();
    // Deleted only after endRemoveRows, so the views are done with the pointers before they are
    // freed.
    for (TreeModel::Node* n : gone) {
        delete n;
    }
}

void TreeModel::clear() {
    // A reset rather than row removals: views drop every index at once, and every node, side entry
    // and held pointer goes with them.
    beginResetModel();
    for (TreeModel::Node* node : m_nodes) {
        delete node;
    }
    m_nodes.clear();
    m_root.children.clear();
    m_toolTips.clear();
    m_colors.clear();
    m_current = nullptr;
    m_dropHighlight = nullptr;
    endResetModel();
}

void TreeModel::changed(const TreeModel::Node* node) {
    // The root and null give an invalid index, so nothing is emitted for them.
    const QModelIndex index = indexOf(node);
    if (index.isValid()) {
        emit dataChanged(index, index);
    }
}

QString TreeModel::toolTip(const TreeModel::Node* node) const {
    const auto found = m_toolTips.find(node);
    return found == m_toolTips.end() ? QString() : found->second;
}

void TreeModel::setToolTip(const TreeModel::Node* node, const QString& text) {
    // An empty tip removes the entry instead of storing it, so the map holds only nodes that have
    // one.
    if (text.isEmpty()) {
        m_toolTips.erase(node);
    } else {
        m_toolTips[node] = text;
    }
}

QColor TreeModel::foreColor(const TreeModel::Node* node) const {
    const auto found = m_colors.find(node);
    // Without an entry the answer is black, while data() then gives no foreground role and the
    // view's own colour is drawn.
    return found == m_colors.end() ? QColor(Qt::black) : found->second;
}

void TreeModel::setForeColor(const TreeModel::Node* node, const QColor& color) {
    // Any colour set, black included, is stored as an entry and the node repainted.
    m_colors[node] = color;
    changed(node);
}

void TreeModel::setFont(const QFont& font) {
    // Only the bold copy is kept; nodes that are not bold get no font from data() and so use the
    // view's.
    m_boldFont = font;
    m_boldFont.setBold(true);
}

void TreeModel::setCurrent(const TreeModel::Node* node) {
    // Both the old and the new node repaint, so the selected picture moves from one to the other;
    // changed() skips a null on either side.
    const TreeModel::Node* before = m_current;
    m_current = node;
    changed(before);
    changed(node);
}

// Old and new node both repaint so the highlight leaves one and shows on the other.
void TreeModel::setDropHighlight(const TreeModel::Node* node) {
    const TreeModel::Node* before = m_dropHighlight;
    m_dropHighlight = node;
    changed(before);
    changed(node);
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    // An invalid parent means the top level, which the root holds.
    const TreeModel::Node* p = parent.isValid() ? nodeOf(parent) : &m_root;
    // Only column 0 exists; a row outside the parent's children, or a parent index from another
    // model, gives the invalid index.
    if (p == nullptr || column != 0 || row < 0 || row >= static_cast<int>(p->children.size())) {
        return {};
    }
    return createIndex(row, 0, p->children[static_cast<size_t>(row)]);
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    const TreeModel::Node* node = nodeOf(child);
    return node == nullptr ? QModelIndex() : indexOf(node->parent);
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    // Items past column 0 have no children, as a single-column model requires.
    if (parent.column() > 0) {
        return 0;
    }
    const TreeModel::Node* p = parent.isValid() ? nodeOf(parent) : &m_root;
    return p == nullptr ? 0 : static_cast<int>(p->children.size());
}

int TreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    const TreeModel::Node* node = nodeOf(index);
    if (node == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return node->text;
        case Qt::DecorationRole: {
            // The current node shows its selected picture when that is above 0, otherwise its
            // plain picture.
            const int shown =
                node == m_current && node->selectedImage > 0 ? node->selectedImage : node->image;
            // Picture number 0 or below, or no image list set, draws no icon.
            if (m_images == nullptr || shown <= 0) {
                return {};
            }
            return m_images->icon(shown);
        }
        case Qt::FontRole:
            // Only bold nodes set a font; others take the view's.
            return node->bold ? QVariant(m_boldFont) : QVariant();
        case Qt::ForegroundRole: {
            const auto found = m_colors.find(node);
            return found == m_colors.end() ? QVariant() : QVariant(QBrush(found->second));
        }
        case Qt::BackgroundRole:
            // Only the node under a drag gets the highlight brush as its background.
            return node == m_dropHighlight ? QVariant(m_highlight) : QVariant();
        case Qt::ToolTipRole: {
            const QString tip = toolTip(node);
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        default:
            return {};
    }
}

bool TreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TreeModel::Node* node = nodeOf(index);
    // Only the edit role is taken; the text is replaced and the node repainted.
    if (node == nullptr || role != Qt::EditRole) {
        return false;
    }
    node->text = value.toString();
    changed(node);
    return true;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    const TreeModel::Node* node = nodeOf(index);
    if (node == nullptr) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Only a node marked editable, which TreeView does for the span of a label edit, can take an
    // editor.
    if (node->editable) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

}  // namespace lrv
