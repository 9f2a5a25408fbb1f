#pragma once
// The node store behind TreeView: plain nodes in one list, numbered from 1 in the order they
// were added, shown through a model of their own. A node holds what every node has (text, tag,
// pictures, bold); the rare attributes (tool tip, colour) live beside it, so that a listing of
// thousands of phrases costs a few hundred bytes a phrase.

#include <QAbstractItemModel>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>
#include <unordered_map>
#include <vector>

namespace lrv {

class ImageList;

class TreeModel : public QAbstractItemModel {
public:
    struct Node {
        QString text;
        QString tag;
        Node* parent = nullptr;
        std::vector<Node*> children;
        int row = 0;     // its place among its siblings
        int number = 0;  // its place in the collection, from 1
        int image = 0;
        int selectedImage = 0;
        bool bold = false;
        bool editable = false;
    };

    explicit TreeModel(QObject* parent = nullptr);
    ~TreeModel() override;

    int count() const { return static_cast<int>(m_nodes.size()); }
    Node* node(int number) const;  // null outside 1..count()
    Node* root() { return &m_root; }
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;

    struct NewNode {
        QString text;
        QString tag;
        int image = 0;
        int selectedImage = 0;
    };
    // Adds the nodes as the last children of `parent`, in one step; with `row` (0 ... the number
    // of children) they are shown from that place on instead. Either way they are numbered after
    // every node there is.
    void addChildren(Node* parent, std::vector<NewNode> nodes, int row = -1);
    // Removes the node and its subtree; the later nodes are numbered anew.
    void remove(Node* node);
    void clear();

    // Tells the views that a node looks different.
    void changed(const Node* node);

    QString toolTip(const Node* node) const;
    void setToolTip(const Node* node, const QString& text);
    QColor foreColor(const Node* node) const;
    void setForeColor(const Node* node, const QColor& color);

    // What the pictures, the bold font and the highlight are drawn from.
    void setImages(const ImageList* images) { m_images = images; }
    void setFont(const QFont& font);
    void setHighlight(const QBrush& brush) { m_highlight = brush; }
    // The node shown with its selected picture, and the one under a drag.
    void setCurrent(const Node* node);
    void setDropHighlight(const Node* node);
    const Node* dropHighlight() const { return m_dropHighlight; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Node m_root;
    std::vector<Node*> m_nodes;  // in the order they were added
    std::unordered_map<const Node*, QString> m_toolTips;
    std::unordered_map<const Node*, QColor> m_colors;
    const ImageList* m_images = nullptr;
    QFont m_boldFont;
    QBrush m_highlight;
    const Node* m_current = nullptr;
    const Node* m_dropHighlight = nullptr;
};

}  // namespace lrv
