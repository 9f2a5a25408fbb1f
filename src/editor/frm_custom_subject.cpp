/*
 * Builds the editor window's controls and connects them to its three controllers. The constructor
 * creates the controls, then the controllers, which each keep a reference to the window, then
 * wires tree callbacks, buttons, menu actions and timers to controller methods. The destructor
 * clears those callbacks and event filters before the controllers go. Form_Load fills captions and
 * both trees. Form_Unload shows the main window again, first refreshing its subjects when
 * VirtualSubjectsChanged is set.
 */
#include "editor/frm_custom_subject.h"

#include <QPainter>
#include <QSvgRenderer>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "editor/editor_captions.h"
#include "editor/editor_trees.h"
#include "editor/folder_commands.h"
#include "editor/phrase_copy.h"
#include "platform/frm_msgbox.h"
#include "platform/services.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"

namespace lrv {

namespace {

// The panel that holds every control, drawn with the editor's own picture.
class PicturePanel : public QFrame {
public:
    explicit PicturePanel(QWidget* parent) : QFrame(parent) {}

protected:
    // The SVG is parsed once, on the first paint, and reused by every later paint; the frame's own
    // drawing goes over it.
    void paintEvent(QPaintEvent* event) override {
        static QSvgRenderer picture(QStringLiteral(":/pictures/editor_background.svg"));
        QPainter painter(this);
        if (picture.isValid()) {
            picture.render(&painter, QRectF(rect()));
        }
        QFrame::paintEvent(event);
    }
};

}  // namespace

// Stored as the Qt property "Tag" of the tree object; an unset property reads as an empty string.
QString treeTag(const TreeView& tree) {
    return tree.property("Tag").toString();
}

void setTreeTag(TreeView& tree, const QString& tag) {
    tree.setProperty("Tag", tag);
}

// get() builds the window with no arguments, so the main window is handed over through s_nextMain.
// It is reset right after, so a later construction falls back to FrmMain::peek().
FrmCustomSubject& FrmCustomSubject::load(FrmMain& main) {
    s_nextMain = &main;
    FrmCustomSubject& window = get();
    s_nextMain = nullptr;
    return window;
}

// Order matters: the controllers are made once the controls exist, and wireEvents runs last
// because its lambdas capture the controllers by reference.
FrmCustomSubject::FrmCustomSubject()
    : m_main(s_nextMain != nullptr ? s_nextMain : FrmMain::peek()) {
    setObjectName(QStringLiteral("frmCustomSubject"));
    buildControls();
    m_trees = std::make_unique<editor::EditorTrees>(*this);
    m_folders = std::make_unique<editor::FolderCommands>(*this);
    m_copier = std::make_unique<editor::PhraseCopy>(*this);
    wireEvents();
}

FrmCustomSubject::~FrmCustomSubject() {
    // The trees outlive the controllers by a moment: an edit still open when the window goes
    // ends then, and must not reach them.
    for (TreeView* tree : {TreeSubjects, TreeVirtual}) {
        tree->onBeforeLabelEdit = nullptr;
        tree->onAfterLabelEdit = nullptr;
        tree->onDragOver = nullptr;
        tree->onDragDrop = nullptr;
        tree->onNodeClick = nullptr;
        tree->onExpand = nullptr;
        tree->onCollapse = nullptr;
        tree->onMouseDown = nullptr;
        tree->onMouseUp = nullptr;
        tree->onKeyDown = nullptr;
        tree->onDblClick = nullptr;
    }
    // The viewports outlive the controllers, which are destroyed after this body, so the copier
    // must stop filtering their events here.
    TreeVirtual->viewport()->removeEventFilter(m_copier.get());
    TreeSubjects->viewport()->removeEventFilter(m_copier.get());
}

// Creates every control with its design position, font and colour. New Subject, Rename and Delete
// start disabled and are enabled later by the controllers.
void FrmCustomSubject::buildControls() {
    setSizeTwips(11895, 8280);
    // A fixed single border without a maximize box.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    applyWindowDressing(*this);

    Picture1 = named(new PicturePanel(this), "Picture1");
    // The panel covers the whole window and parents every other control, so its picture is the
    // window's background.
    Picture1->setGeometry(rect());

    struct ButtonPlace {
        PictureButton** button;
        const char* name;
        int left, width;
        unsigned face;
    };
    // Each entry points at the window field to fill, so one loop can create, place and store all
    // five buttons.
    const ButtonPlace buttons[] = {
        {&btnNewFolder, "btnNewFolder", 190, 2320, 0xFF8080},
        {&btnNewSubject, "btnNewSubject", 2520, 2320, 0xFF8080},
        {&btnRename, "btnRename", 4860, 2320, 0xFF8080},
        {&btnDelete, "btnDelete", 7200, 2320, 0xFF8080},
        {&btnDone, "btnDone", 9540, 2200, 0xE0E0E0},
    };
    for (const ButtonPlace& b : buttons) {
        *b.button = named(new PictureButton(Picture1), b.name);
        place(*b.button, b.left, 130, b.width, 350);
        (*b.button)->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
        QPalette pal = (*b.button)->palette();
        pal.setColor(QPalette::Button, designColor(b.face));
        (*b.button)->setPalette(pal);
    }
    for (PictureButton* b : {btnNewSubject, btnRename, btnDelete}) {
        b->setEnabled(false);
    }

    // Left edges of the two tree titles, over the left and right trees.
    const int titleLefts[] = {480, 6250};
    for (int i = 0; i < 2; ++i) {
        lblCaption[i] = new QLabel(Picture1);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption_%1").arg(i));
        place(lblCaption[i], titleLefts[i], 750, 4935, 375);
        lblCaption[i]->setFont(designFont(QStringLiteral("Arial"), 9.75, true));
        // Plain text, so a caption containing markup is shown as typed.
        lblCaption[i]->setTextFormat(Qt::PlainText);
        lblCaption[i]->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: transparent; }")
                .arg(designColor(0xFF8080).name()));
    }

    TreeSubjects = named(new TreeView(Picture1), "TreeSubjects");
    place(TreeSubjects, 450, 1320, 5490, 6855);
    TreeVirtual = named(new TreeView(Picture1), "TreeVirtual");
    place(TreeVirtual, 6240, 1320, 5505, 6855);
    for (TreeView* tree : {TreeSubjects, TreeVirtual}) {
        tree->setFont(designFont(QStringLiteral("Arial"), 8.25, false));
        // px turns the design indentation into pixels.
        tree->setIndentation(px(285));
        // Clicks open and close nodes; the double click plays a phrase.
        tree->setExpandsOnDoubleClick(false);
    }
    // Drags go from the left tree to the right one only (the left tree's drags are started by
    // the editor, editor/phrase_copy.h); the right tree scrolls by its own timer.
    TreeVirtual->setAcceptDrops(true);
    // Drops arrive at the viewport, so both the view and its viewport must accept them.
    TreeVirtual->viewport()->setAcceptDrops(true);
    TreeVirtual->setDragDropMode(QAbstractItemView::DropOnly);
    TreeVirtual->setDropIndicatorShown(false);
    TreeVirtual->setAutoScroll(false);

    btnCopyALLSubjects = named(new QPushButton(Picture1), "btnCopyALLSubjects");
    place(btnCopyALLSubjects, 4200, 720, 1740, 660);
    btnCopyALLSubjects->setText(QStringLiteral("Create All Subjects to Virtual Subjects"));
    // Hidden, though its click is still wired to copyAllSubjects in wireEvents.
    btnCopyALLSubjects->hide();

    mnuEdit = named(new QMenu(this), "mnuEdit");
    mnuNewFolder = mnuEdit->addAction(QString());
    mnuNewFolder->setObjectName(QStringLiteral("mnuNewFolder"));
    mnuNew = mnuEdit->addAction(QString());
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    // Starts disabled like btnNewSubject.
    mnuNew->setEnabled(false);
    mnuDelete = mnuEdit->addAction(QString());
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    mnuRename = mnuEdit->addAction(QString());
    mnuRename->setObjectName(QStringLiteral("mnuRename"));

    Timer1 = named(new QTimer(this), "Timer1");
    // Timer1 scrolls one step per 200 ms tick while a drag rests in an edge zone; TimerEdit waits
    // 100 ms before restoring a refused edit.
    Timer1->setInterval(200);
    TimerEdit = named(new QTimer(this), "TimerEdit");
    TimerEdit->setInterval(100);

    ImgListView = ImageList(QSize(16, 16));
    // Loaded in order 1 to 11 into one list that both trees share.
    for (int i = 1; i <= 11; ++i) {
        ImgListView.addFile(QStringLiteral(":/tree/%1.svg").arg(i));
    }
    TreeSubjects->setImageList(&ImgListView);
    TreeVirtual->setImageList(&ImgListView);
}

// Only the right tree gets label-edit, key and drop handlers; the left tree only reports mouse,
// click, double click and expand events. The connections use the window as context, so they end
// with it.
void FrmCustomSubject::wireEvents() {
    editor::EditorTrees& t = *m_trees;
    editor::FolderCommands& f = *m_folders;
    editor::PhraseCopy& c = *m_copier;

    TreeSubjects->onMouseDown = [&t](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
        t.subjectsMouseDown(button, at);
    };
    TreeSubjects->onNodeClick = [&t](int node) { t.subjectsNodeClick(node); };
    TreeSubjects->onDblClick = [&t] { t.subjectsDblClick(); };
    TreeSubjects->onExpand = [&t](int node) { t.subjectsExpand(node, true); };
    TreeSubjects->onCollapse = [&t](int node) { t.subjectsExpand(node, false); };

    TreeVirtual->onMouseDown = [&t](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
        t.virtualMouseDown(button, at);
    };
    TreeVirtual->onNodeClick = [&t](int node) { t.virtualNodeClick(node); };
    TreeVirtual->onDblClick = [&t] { t.virtualDblClick(); };
    TreeVirtual->onExpand = [&t](int node) { t.virtualExpand(node, true); };
    TreeVirtual->onCollapse = [&t](int node) { t.virtualExpand(node, false); };
    TreeVirtual->onBeforeLabelEdit = [&f](int node, bool& cancel) {
        f.beforeLabelEdit(node, cancel);
    };
    TreeVirtual->onAfterLabelEdit = [&f](int node, QString& text, bool& cancel) {
        f.afterLabelEdit(node, text, cancel);
    };
    TreeVirtual->onKeyDown = [&f](int key, Qt::KeyboardModifiers) { f.keyDown(key); };
    TreeVirtual->onDragOver = [&c](TreeView* source, QPoint at, bool& accept) {
        c.dragOver(source, at, accept);
    };
    TreeVirtual->onDragDrop = [&c](TreeView* source, QPoint at) { c.dragDrop(source, at); };
    TreeVirtual->onMouseUp = [&c](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { c.mouseUp(); };
    // The left viewport's events start copy drags; the right viewport's are watched for a drag
    // leaving.
    TreeVirtual->viewport()->installEventFilter(&c);
    TreeSubjects->viewport()->installEventFilter(&c);

    connect(btnNewFolder, &QPushButton::clicked, this, [&f] { f.New_Folder(); });
    connect(mnuNewFolder, &QAction::triggered, this, [&f] { f.New_Folder(); });
    connect(btnNewSubject, &QPushButton::clicked, this, [&f] { f.New_Subject(); });
    connect(mnuNew, &QAction::triggered, this, [&f] { f.New_Subject(); });
    connect(btnRename, &QPushButton::clicked, this, [&f] { f.Rename(); });
    connect(mnuRename, &QAction::triggered, this, [&f] { f.Rename(); });
    connect(btnDelete, &QPushButton::clicked, this, [&f] { f.Delete(); });
    connect(mnuDelete, &QAction::triggered, this, [&f] { f.Delete(); });
    connect(btnDone, &QPushButton::clicked, this, [this] { Unload(); });
    connect(btnCopyALLSubjects, &QPushButton::clicked, this, [&c] { c.copyAllSubjects(); });
    connect(TimerEdit, &QTimer::timeout, this, [&f] { f.TimerEdit_Timer(); });
    connect(Timer1, &QTimer::timeout, this, [&c] { c.Timer1_Timer(); });
}

// The window stays disabled while the trees load. The installed root comes first, then the
// installed subjects under it, then the right tree.
void FrmCustomSubject::Form_Load() {
    using editor::cap;
    setEnabled(false);
    setCaption(cap(65) + QStringLiteral(" - ") + ProductTitle);
    lblCaption[0]->setText(cap(2));
    lblCaption[1]->setText(cap(64));
    btnNewFolder->setText(cap(123));
    mnuNewFolder->setText(cap(123));
    btnNewSubject->setText(cap(66));
    mnuNew->setText(cap(66));
    btnDelete->setText(cap(24));
    mnuDelete->setText(cap(24));
    btnRename->setText(cap(84));
    mnuRename->setText(cap(84));
    btnDone->setText(cap(128));

    if (m_main != nullptr) {
        // Centres the window over the main window.
        move(m_main->frameGeometry().center() - rect().center());
    }
    m_trees->Add_Installed_Root();
    m_trees->Load_Installed_Subjects();
    m_trees->Load_Virtual_Tree();
    setEnabled(true);
    // Index 1 is each tree's first node; the left one is also expanded.
    if (TreeSubjects->count() > 0) {
        TreeSubjects->setExpanded(1, true);
        TreeSubjects->select(1);
    }
    if (TreeVirtual->count() > 0) {
        TreeVirtual->select(1);
    }
}

// Both timers stop so no scroll or edit restore runs on a closing window. When anything changed, a
// notice stays up for a second while the main window reloads its subjects.
void FrmCustomSubject::Form_Unload(bool& cancel) {
    (void)cancel;
    Timer1->stop();
    TimerEdit->stop();
    Hide();
    FrmMsgBox* notice = nullptr;
    if (VirtualSubjectsChanged) {
        notice = &FrmMsgBox::get();
        notice->setCaption(editor::cap(129));
        notice->lblMsg->setText(editor::cap(13) + QStringLiteral("..."));
        notice->setHeightTwips(1800);
        notice->Show();
        modMain::Pause_Seconds(1);
        if (m_main != nullptr) {
            m_main->Refresh_Subjects();
        }
    }
    if (m_main != nullptr) {
        m_main->Show();
    }
    // The notice is unloaded only while it is still the box FrmMsgBox holds.
    if (notice != nullptr && FrmMsgBox::peek() == notice) {
        notice->Unload();
    }
}

}  // namespace lrv
