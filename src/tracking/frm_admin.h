#pragma once
// The administrator's window: the recorded scores by student, activity or subject, and the
// button that clears the student database. In classroom mode, when the server refused rows of
// this machine, a line above the list counts them and a button lists them with their reasons.
// It owns its controls; ScoreViewer does the work.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <memory>

#include "platform/toolkit/form.h"
#include "platform/toolkit/image_list.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/picture_button.h"
#include "platform/toolkit/tree_view.h"

namespace lrv {

class FrmMain;

namespace tracking {
class ScoreViewer;
}

class FrmAdmin : public SingleForm<FrmAdmin> {
    Q_OBJECT
public:
    FrmAdmin();
    ~FrmAdmin() override;

    // Controls, named as in the window design.
    QLabel* lblView = nullptr;
    QComboBox* cboView = nullptr;
    PictureButton* btnClearDatabase = nullptr;
    QFrame* Label1 = nullptr;
    TreeView* TreeView1 = nullptr;
    ListView* ListView1 = nullptr;
    // Hidden unless this machine holds rows the classroom server refused.
    QLabel* lblRefused = nullptr;
    PictureButton* btnRefused = nullptr;
    ImageList ImageList2;
    // The tree's Tag: the position of the chosen view, as text.
    QString TreeTag;

    tracking::ScoreViewer& viewer() { return *m_viewer; }

protected:
    void Form_Load() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void wireEvents();

    std::unique_ptr<tracking::ScoreViewer> m_viewer;
};

// Wires the main window's btnAdmin: it opens frmAdmin modally.
void connectScoreViewer(FrmMain& window);

}  // namespace lrv
