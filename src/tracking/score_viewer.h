#pragma once
// The behaviour of frmAdmin: filling it on load, building a view's tree, listing the scores of a
// clicked node and clearing the student database.

#include <QString>

namespace lrv {
class FrmAdmin;
}

namespace lrv::tracking {

class ScoreViewer {
public:
    explicit ScoreViewer(FrmAdmin& window) : m_window(window) {}

    // The load handler: column widths and headings, captions, the list of views, the pictures.
    void Form_Load();
    // A view chosen in cboView (its position, 0 to 2): rebuilds the tree and empties the list.
    void cboView_Click();
    // A node clicked in the tree.
    void TreeView1_NodeClick(int node);
    // Asks twice, then clears the student database and ends the program.
    void btnClearDatabase_Click();

    // The tag of the single node shown when a view has nothing to list (caption 55).
    static inline const QString kPlaceholderTag = QStringLiteral("IGNORE");

private:
    void buildTree(int view);
    void showScores(int view, int node);
    void showFailure(const QString& text);

    FrmAdmin& m_window;
};

}  // namespace lrv::tracking
