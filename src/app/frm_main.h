#pragma once
// The main window: the start-up object of the program. Its load handler runs the whole start-up
// sequence while the window is still hidden; unloading it ends the program.

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "platform/toolkit/file_list.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/image_list.h"
#include "platform/toolkit/picture_button.h"
#include "platform/toolkit/tree_view.h"

namespace lrv {

class SubjectTree;
class SubjectBrowser;
class ReviewPhrases;
class ActivityPanel;
class SideMenu;
class Ticker;

class FrmMain : public SingleForm<FrmMain> {
    Q_OBJECT
public:
    FrmMain();
    ~FrmMain() override;

    // Start-up steps, in the order the load handler runs them.
    void Resolve_Edition();
    void Get_Captions();
    void Set_Paths();
    void Save_Folder_Settings();
    void Get_Settings();
    void Create_Folders();
    void Get_Subjects();
    void Get_vSubjects();
    void Get_Menu_Links();
    void Get_System_Messages();
    void Get_Tips();
    void Get_Activities();
    void Check_Resolution();
    // Returns true when the program must end.
    bool Weekly_Update_Check();

    // Rebuilds the subject tree when the virtual subject editor changed something.
    void Refresh_Subjects();
    QString Proper_Title(const QString& name);
    QString Tag_Item(short element, short nodeIndex);

    SubjectTree& subjects() { return *m_subjects; }
    SubjectBrowser& browser() { return *m_browser; }
    ReviewPhrases& review() { return *m_review; }
    ActivityPanel& activities() { return *m_activities; }
    SideMenu& sideMenu() { return *m_sideMenu; }
    Ticker& ticker() { return *m_ticker; }

    // Tests watch the start-up steps run.
    static inline std::function<void(const char* step)> stepObserver;

    // Controls, named as in the window design.
    PictureButton* btnAdmin = nullptr;
    PictureButton* btnCreateVirtualSubjects = nullptr;
    PictureButton* btnOpenSubjectsFolder = nullptr;
    PictureButton* btnChangeUser = nullptr;
    QLabel* ImgLogo = nullptr;
    QLabel* lblLevelString = nullptr;
    QLabel* lblLevelString2 = nullptr;
    QLabel* lblLevelNumber = nullptr;
    QLabel* lblLevelNumber2 = nullptr;
    QFrame* Picture1 = nullptr;
    QFrame* PicMsg = nullptr;
    QLabel* lblMsg = nullptr;
    QFrame* Picture4 = nullptr;
    QLabel* lblSelectSubject = nullptr;
    TreeView* TreeFolders = nullptr;
    QLabel* lblSelectActivity = nullptr;
    QFrame* PicActsHolder = nullptr;
    QWidget* picActs = nullptr;
    std::vector<QLabel*> btnAct;  // activity buttons; element 0 is in the design
    QScrollBar* VScroll = nullptr;
    QLabel* lblMoreActs = nullptr;
    QFrame* picMenu = nullptr;
    QLabel* lblCaption = nullptr;
    QMenu* mnuOption = nullptr;
    QAction* mnuListenToPhrase = nullptr;
    QAction* mnuEdit = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* TimShowMenu = nullptr;
    QTimer* TimHideMenu = nullptr;

    FileList File1;    // installed subjects
    FileList File2;    // virtual subject files
    FileList FileAct;  // activity programs
    ImageList ImageList2;
    ImageList ImgON;
    ImageList ImgOFF;
    ImageList imgListLogo;

    // Variables of the window.
    QString ActivitiesDir;
    short LastActIndex = 0;
    QString NextMsgText;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void buildControls();
    void buildImageLists();
    void wireEvents();
    void step(const char* name);

    std::unique_ptr<SubjectTree> m_subjects;
    std::unique_ptr<ReviewPhrases> m_review;
    std::unique_ptr<SubjectBrowser> m_browser;
    std::unique_ptr<ActivityPanel> m_activities;
    std::unique_ptr<SideMenu> m_sideMenu;
    std::unique_ptr<Ticker> m_ticker;
    std::future<void> m_fontWarmup;  // dropping it waits for the thread
};

}  // namespace lrv
