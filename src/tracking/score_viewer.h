#pragma once
// The behaviour of frmAdmin: filling it on load, building a view's tree, listing the scores of a
// clicked node and clearing the student database.

#include <QString>
#include <array>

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
    // Lists the rows of this machine the classroom server refused, each with its reason.
    void btnRefused_Click();

    // The tag of the single node shown when a view has nothing to list (caption 55).
    static inline const QString kPlaceholderTag = QStringLiteral("IGNORE");

private:
    void buildTree(int view);
    void showScores(int view, int node);
    void showFailure(const QString& text);
    void showRefusedCount();
    void setScoreColumns();

    FrmAdmin& m_window;
    std::array<int, 4> m_designWidths{};  // the list's columns as loaded, in pixels
    bool m_listingRefused = false;        // the list shows the refused rows, not scores
};

}  // namespace lrv::tracking
