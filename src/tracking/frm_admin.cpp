/*
 * Builds the administrator's window and forwards its events to a ScoreViewer that the constructor
 * creates and the window owns. The constructor first lays out the controls in twips
 * (buildControls), then connects them (wireEvents). Every handler, and Form_Load too, only calls
 * the matching viewer method, so the window itself holds no score logic. The refused-rows label
 * and button start hidden. connectScoreViewer makes the main window's admin button open the single
 * instance.
 */
#include "tracking/frm_admin.h"

#include <QHeaderView>

#include "app/frm_main.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"
#include "profiles/profile_common.h"
#include "tracking/score_viewer.h"

namespace lrv {


// The viewer gets a reference to this window before buildControls runs, so at that moment every
// control pointer is still null.
FrmAdmin::FrmAdmin() : m_viewer(std::make_unique<tracking::ScoreViewer>(*this)) {
    setObjectName(QStringLiteral("frmAdmin"));
    buildControls();
    wireEvents();
}

FrmAdmin::~FrmAdmin() = default;

void FrmAdmin::buildControls() {
    // The size and every position and size passed to place in this method are twips, as in the
    // window design.
    setSizeTwips(12000, 8610);
    // Fixed single border without a maximize box.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The system's colour of an active title bar, under the tiled picture.
    setBackColor(*this, palette().color(QPalette::Active, QPalette::Highlight));
    applyWindowDressing(*this);

    lblView = named(new QLabel(this), "lblView");
    place(lblView, 225, 150, 3615, 240);
    lblView->setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    lblView->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    cboView = named(new QComboBox(this), "cboView");
    place(cboView, 150, 375, 3690, 360);
    cboView->setEditable(false);
    cboView->setFont(designFont(QStringLiteral("Arial"), 9.75, true));

    btnClearDatabase = named(new PictureButton(this), "btnClearDatabase");
    place(btnClearDatabase, 8100, 150, 3765, 320);
    btnClearDatabase->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));

    // Label1 is a white boxed frame that stands behind the tree. TreeView1 sits inside it without
    // a frame of its own and is raised above it.
    Label1 = named(new QFrame(this), "Label1");
    place(Label1, 90, 825, 3765, 7665);
    Label1->setFrameShape(QFrame::Box);
    setBackColor(*Label1, Qt::white);

    TreeView1 = named(new TreeView(this), "TreeView1");
    place(TreeView1, 225, 915, 3560, 7530);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setFont(designFont(QStringLiteral("Arial"), 8.25));
    TreeView1->setImageList(&ImageList2);
    // A click opens and closes a student, activity or subject; a double click must not do it twice.
    TreeView1->setExpandsOnDoubleClick(false);
    TreeView1->raise();

    ListView1 = named(new ListView(this), "ListView1");
    place(ListView1, 3900, 825, 7935, 7665);
    ListView1->setFont(designFont(QStringLiteral("Arial"), 8.25));

    // In the free band between the clearing button and the list.
    lblRefused = named(new QLabel(this), "lblRefused");
    // The top at 540 plus the height of 240 ends at 780. That is below the clearing button's
    // bottom at 470 and above the list's top at 825.
    place(lblRefused, 3900, 540, 5565, 240);
    lblRefused->setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    lblRefused->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Plain text, so any text set here is shown as written and never read as markup.
    lblRefused->setTextFormat(Qt::PlainText);
    lblRefused->hide();

    btnRefused = named(new PictureButton(this), "btnRefused");
    // Its right edge, 9540 + 2295 = 11835, lines up with the list's right edge, 3900 + 7935.
    place(btnRefused, 9540, 495, 2295, 300);
    btnRefused->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    btnRefused->hide();
}

void FrmAdmin::wireEvents() {
    // activated fires only when the user picks an item, not when the code changes the index, so
    // filling the combo does not reload the view.
    connect(cboView, &QComboBox::activated, this, [this](int) { m_viewer->cboView_Click(); });
    // The tree reports a click through its onNodeClick callback instead of a Qt signal.
    TreeView1->onNodeClick = [this](int node) { m_viewer->TreeView1_NodeClick(node); };
    connect(btnClearDatabase, &QPushButton::clicked, this,
            [this] { m_viewer->btnClearDatabase_Click(); });
    connect(btnRefused, &QPushButton::clicked, this, [this] { m_viewer->btnRefused_Click(); });
}

void FrmAdmin::Form_Load() {
    m_viewer->Form_Load();
}

void FrmAdmin::showEvent(QShowEvent* event) {
    // This runs before the base handler shows the window, so the window appears already centred on
    // the main window, or on the screen when that is not visible.
    profiles::centreOnOwner(*this, FrmMain::peek());
    Form::showEvent(event);
}

void connectScoreViewer(FrmMain& window) {
    // The lambda captures nothing; it looks up the window through get() on each click.
    QObject::connect(window.btnAdmin, &QPushButton::clicked, &window,
                     [] { FrmAdmin::get().Show(true); });
}

}  // namespace lrv
