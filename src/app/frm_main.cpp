#include "app/frm_main.h"

#include <QAccessible>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

#include "activities/activity_panel.h"
#include "catalogue/review_phrases.h"
#include "catalogue/subject_browser.h"
#include "catalogue/subject_tree.h"
#include "editor/open_editor.h"
#include "mainwindow/presentation.h"
#include "mainwindow/side_menu.h"
#include "mainwindow/ticker.h"
#include "mainwindow/ticker_panel.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"
#include "profiles/change_user.h"
#include "tracking/frm_admin.h"

namespace lrv {

namespace {
// The design's font names, mapped once to the metric-compatible families installed here.
void installFontSubstitutes() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                                   {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
        QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                                   {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)done;
}

void setTextColor(QWidget* widget, const QColor& color) {
    setPaletteColor(*widget, QPalette::WindowText, color);
}

// A label drawn twice: a dark grey copy under a white one, a little up and to the left.
void shadowPair(QLabel* shadow, QLabel* front, const QFont& font) {
    for (QLabel* label : {shadow, front}) {
        label->setFont(font);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setTextColor(shadow, QColor(0x40, 0x40, 0x40));
    setTextColor(front, Qt::white);
    front->raise();
}
}  // namespace

FrmMain::FrmMain()
    : m_subjects(std::make_unique<SubjectTree>(*this)),
      m_review(std::make_unique<ReviewPhrases>(*this)),
      m_activities(std::make_unique<ActivityPanel>(*this)),
      m_sideMenu(std::make_unique<SideMenu>(*this)),
      m_ticker(std::make_unique<Ticker>(*this)) {
    setObjectName(QStringLiteral("frmMain"));
    // Before any thread of ours: the accessibility bridge may start a session bus on its first
    // use, by a fork, and a child forked while another thread holds a lock (the allocator's,
    // under the address sanitizer) never comes to start the bus: the program would hang.
    QAccessible::isActive();
    // The substitutes first: the table is not guarded against a thread reading it meanwhile.
    installFontSubstitutes();
    // The first text waits for the font database (the system's font configuration read and every
    // font listed): listed here, beside the building of the windows. Only the database is shared
    // between threads (each loads the faces it draws with), so nothing else is loaded: that
    // would hold the database while the splash waits for it.
    m_fontWarmup = std::async(std::launch::async, [] { QFontDatabase::families(); });
    buildControls();
    buildImageLists();
    m_browser = std::make_unique<SubjectBrowser>(*this);
    wireEvents();
}

FrmMain::~FrmMain() = default;

void FrmMain::buildControls() {
    setSizeTwips(12000, 8610);
    // The start-up window has no owner: it stands in the middle of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setBackColor(*this, QColor(0x00, 0x00, 0xC0));
    setFont(designFont(QStringLiteral("Arial"), 8.25));
    setTextColor(this, Qt::white);
    applyWindowDressing(*this, TileReport::CommonBox);

    btnAdmin = named(new PictureButton(this), "btnAdmin");
    place(btnAdmin, 0, 0, 1935, 300);
    btnAdmin->setText(QStringLiteral("Admin"));
    btnCreateVirtualSubjects = named(new PictureButton(this), "btnCreateVirtualSubjects");
    place(btnCreateVirtualSubjects, 1920, 0, 2530, 300);
    btnOpenSubjectsFolder = named(new PictureButton(this), "btnOpenSubjectsFolder");
    place(btnOpenSubjectsFolder, 4440, 0, 2415, 300);
    btnChangeUser = named(new PictureButton(this), "btnChangeUser");
    place(btnChangeUser, 6840, 0, 2530, 300);
    btnAdmin->setClickSound(true);
    btnChangeUser->setClickSound(true);

    ImgLogo = named(new QLabel(this), "ImgLogo");
    place(ImgLogo, 360, 600, 3750, 1200);
    ImgLogo->setScaledContents(true);

    lblLevelString = named(new QLabel(this), "lblLevelString");
    place(lblLevelString, 4020, 390, 1995, 1200);
    lblLevelString2 = named(new QLabel(this), "lblLevelString2");
    place(lblLevelString2, 3990, 360, 1995, 1200);
    shadowPair(lblLevelString, lblLevelString2,
               designFont(QStringLiteral("Arial Black"), 18, true));
    lblLevelNumber = named(new QLabel(this), "lblLevelNumber");
    place(lblLevelNumber, 3990, 525, 1995, 1695);
    lblLevelNumber2 = named(new QLabel(this), "lblLevelNumber2");
    place(lblLevelNumber2, 3960, 480, 1995, 1695);
    shadowPair(lblLevelNumber, lblLevelNumber2,
               designFont(QStringLiteral("Arial Black"), 60, true));

    Picture1 = named(new QFrame(this), "Picture1");
    place(Picture1, 6000, 450, 5640, 1530);
    PicMsg = named(new TickerPanel(Picture1), "PicMsg");
    place(PicMsg, 60, 60, 5520, 1410);
    lblMsg = named(new TickerText(PicMsg), "lblMsg");
    place(lblMsg, 0, 0, 5520, 1410);
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText);  // it shows the user's name

    Picture4 = named(new QFrame(this), "Picture4");
    place(Picture4, 360, 2150, 11300, 6165);
    Picture4->setFrameShape(QFrame::NoFrame);
    lblSelectSubject = named(new QLabel(Picture4), "lblSelectSubject");
    place(lblSelectSubject, 360, 240, 5175, 495);
    TreeFolders = named(new TreeView(Picture4), "TreeFolders");
    place(TreeFolders, 360, 960, 5205, 5055);
    lblSelectActivity = named(new QLabel(Picture4), "lblSelectActivity");
    place(lblSelectActivity, 5880, 240, 5055, 615);
    for (QLabel* heading : {lblSelectSubject, lblSelectActivity}) {
        heading->setFont(designFont(QStringLiteral("Comic Sans MS"), 9.75, true));
        setTextColor(heading, designColor(0xFF8080));
        heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        heading->setWordWrap(true);
    }
    // Folders open by a single click on the node (browsing); the double click plays a phrase.
    TreeFolders->setExpandsOnDoubleClick(false);
    TreeFolders->setFont(designFont(QStringLiteral("Arial"), 8.25));
    TreeFolders->setIndentation(px(285));
    TreeFolders->setFrameShape(QFrame::StyledPanel);
    // The window's white text would draw the tree's open/close arrows white on white.
    setTextColor(TreeFolders, Qt::black);
    PicActsHolder = named(new QFrame(Picture4), "PicActsHolder");
    place(PicActsHolder, 5880, 840, 5235, 5175);
    picActs = named(new QWidget(PicActsHolder), "picActs");
    place(picActs, 0, 0, 5265, 5175);
    btnAct.push_back(named(new QLabel(picActs), "btnAct_0"));
    place(btnAct[0], 0, 45, 2415, 630);
    btnAct[0]->hide();
    lblMoreActs = named(new QLabel(picActs), "lblMoreActs");
    place(lblMoreActs, 1470, 720, 2115, 255);
    lblMoreActs->setAlignment(Qt::AlignCenter);
    VScroll = named(new QScrollBar(Qt::Vertical, PicActsHolder), "VScroll");
    place(VScroll, 5040, 0, 210, 5100);
    VScroll->setSingleStep(100);
    VScroll->setPageStep(800);
    VScroll->hide();

    picMenu = named(new QFrame(this), "picMenu");
    place(picMenu, -3720, -120, 3885, 9765);
    setBackColor(*picMenu, QColor(0x00, 0x00, 0x80));
    lblCaption = named(new QLabel(picMenu), "lblCaption");
    place(lblCaption, 240, 360, 3360, 375);

    mnuOption = named(new QMenu(this), "mnuOption");
    mnuListenToPhrase = mnuOption->addAction(QString());
    mnuListenToPhrase->setObjectName(QStringLiteral("mnuListenToPhrase"));
    mnuOption->addSeparator();
    mnuEdit = mnuOption->addAction(QString());
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));

    Timer1 = named(new QTimer(this), "Timer1");
    Timer2 = named(new QTimer(this), "Timer2");
    TimShowMenu = named(new QTimer(this), "TimShowMenu");
    TimHideMenu = named(new QTimer(this), "TimHideMenu");

    FileAct.setPattern(QStringLiteral("*.exe"));
}

void FrmMain::buildImageLists() {
    ImageList2 = ImageList(QSize(16, 16));
    for (int i = 1; i <= 11; ++i) {
        ImageList2.addFile(QStringLiteral(":/tree/%1.svg").arg(i));
    }
    TreeFolders->setImageList(&ImageList2);
    imgListLogo = ImageList(QSize(250, 80));
    for (int i = 1; i <= 8; ++i) {
        imgListLogo.addFile(QStringLiteral(":/drawn/logos/%1.argb").arg(i));
    }
}

void FrmMain::wireEvents() {
    connectChangeUser(*this);
    m_activities->wire();
    connectScoreViewer(*this);
    connectPresentation(*this);
    connectEditor(*this);
    SubjectBrowser& browse = *m_browser;
    TreeFolders->onNodeClick = [&browse](int node) { browse.nodeClick(node); };
    TreeFolders->onExpand = [&browse](int node) { browse.nodeExpand(node); };
    TreeFolders->onCollapse = [&browse](int node) { browse.nodeCollapse(node); };
    TreeFolders->onMouseDown = [&browse](Qt::MouseButton button, Qt::KeyboardModifiers,
                                         QPoint position) { browse.mouseDown(button, position); };
    TreeFolders->onDblClick = [&browse] { browse.dblClick(); };
    connect(btnOpenSubjectsFolder, &QPushButton::clicked, this,
            [&browse] { browse.openSubjectsFolder(); });
}

QString FrmMain::Proper_Title(const QString& name) {
    return m_subjects->Proper_Title(name);
}

QString FrmMain::Tag_Item(short element, short nodeIndex) {
    return m_subjects->Tag_Item(element, nodeIndex);
}

void FrmMain::Refresh_Subjects() {
    m_subjects->Refresh_Subjects();
    m_review->ensureNode();
}

}  // namespace lrv
