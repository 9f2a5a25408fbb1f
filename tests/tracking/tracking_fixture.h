#pragma once
// A fixture for the score viewer: a data folder with a user database built the way the
// activities write their scores, captions reading "Caption n", and helpers that drive frmAdmin
// and read back what it shows.

#include <QString>
#include <string>
#include <vector>

#include "lrv-content/content_builder.h"
#include "support/app_fixture.h"
#include "tracking/frm_admin.h"

namespace lrv::test {

class TrackingTest : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Users.dat in the data folder with these profiles (the first is the administrator) and
    // scores, in this order.
    void seed(const std::vector<content::UserRow>& users,
              const std::vector<content::ScoreRow>& scores);
    // Runs statements on the user database outside the program (an old file, odd rows).
    void execute(const std::string& sql);
    QString usersPath() const;

    FrmAdmin& admin() { return FrmAdmin::get(); }
    // Chooses a view in cboView as the user would.
    void chooseView(int position);
    // The tree as shown, one line per node: the text, indented by two blanks under its parent,
    // then "*" for bold and "#" for the administrator's blue.
    std::vector<std::string> treeLines();
    // The top-level node with this text.
    int topNode(const QString& text);
    // The node with this text under the top-level node `parent`.
    int nodeOf(const QString& parent, const QString& child);
    // The score list, one line per entry: the four columns joined by "|".
    std::vector<std::string> listLines();
    // Answers the next frmMsgBox with OK and keeps its text.
    void expectNotice(QString* text = nullptr);

    static QString caption(int n) { return QStringLiteral("Caption %1").arg(n); }

    QString dataDir;
};

// Saves a picture of a window under $LRV_SCREENSHOT_DIR when that is set.
void saveScreenshot(QWidget& window, const QString& fileName);

}  // namespace lrv::test
