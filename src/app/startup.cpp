// Start-up and shutdown of the program: the load and unload handlers of the main window.

#include <QDate>
#include <QLocale>
#include <QTimer>

#include "activities/activity_panel.h"
#include "activities/study_set.h"
#include "app/edition.h"
#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "catalogue/subject_tree.h"
#include "legacy/gui/legacy_hooks.h"
#include "mainwindow/side_menu.h"
#include "mainwindow/ticker.h"
#include "phrases/phrase_sound.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "profiles/frm_login.h"
#include "update/update_check.h"

namespace lrv {

void FrmMain::step(const char* name) {
    if (stepObserver) {
        stepObserver(name);
    }
}

void FrmMain::Form_Load() {
    Resolve_Edition();
    Get_Captions();
    if (endRequested()) {
        return;  // a damaged installation was reported
    }
    Set_Paths();
    Save_Folder_Settings();

    step("FileAct");
    FileAct.setPath(ActivitiesDir);
    FileAct.Refresh();

    step("Show_Splash");
    FrmSplash::get().Show();

    Get_Settings();

    step("Load_Login");
    FrmLogin::get();

    step("Pause_Seconds");
    // While the splash pauses, the subjects are asked whether they are of the earlier format and
    // the activity pictures are read.
    checkLegacyFilesAhead(File1, InstalledSubjectsDir);
    m_activities->readPicturesAhead();
    // The login window is painted once, unseen, during the pause: what its first paint loads
    // (fonts, text shapes, the faces) is then ready when it shows.
    QTimer::singleShot(0, this, [] {
        if (FrmLogin* login = FrmLogin::peek()) {
            login->paintUnseen();
        }
    });
    modMain::Pause_Seconds(1);
    m_fontWarmup = {};  // long done by now

    VirtualSubjectsChanged = false;

    Create_Folders();
    Get_Subjects();
    Get_vSubjects();

    Get_Menu_Links();
    Get_System_Messages();
    Get_Tips();
    Get_Activities();
    if (endRequested()) {
        return;
    }

    step("Unload_Splash");
    if (FrmSplash* splash = FrmSplash::peek()) {
        splash->Unload();
    }

    step("Show_Login");
    FrmLogin::get().Show();

    Check_Resolution();
    if (endRequested()) {
        return;
    }

    if (Weekly_Update_Check()) {
        Unload();
    }
}

void FrmMain::Form_Unload(bool& cancel) {
    (void)cancel;
    modMain::Delete_Study_Files();
    phrases::deleteSelectedPhraseSound();
    EndProgram(0);
}

void FrmMain::Resolve_Edition() {
    step("Resolve_Edition");
    ProgramCode = thisProgramCode();
    if (const auto edition = findEdition(ProgramCode)) {
        ProductTitle = edition->productTitle;
        LearnerLanguage = QLatin1String(edition->learnerLanguage);
        TargetLanguage = QLatin1String(edition->targetLanguage);
        LanguageCode = QLatin1String(edition->languageCode);
        ImgLogo->setPixmap(imgListLogo.picture(edition->logoImage));
    }
    EditionLevel = readEditionLevel(modMain::Get_Program_Dir());
}

void FrmMain::Set_Paths() {
    step("Set_Paths");
    lrv::Set_Paths(ActivitiesDir);
}

void FrmMain::Save_Folder_Settings() {
    step("Save_Folder_Settings");
    using namespace modRegistry;
    // Nothing reads them before an activity starts, so they are written beside the start-up;
    // the next reading of the settings waits for the write.
    Save_Changed_Registry_Values_Later(
        HKEY_CURRENT_USER, ProgramKey(),
        {{QStringLiteral("ProgramDir"), modMain::Get_Program_Dir()},
         {QStringLiteral("InstalledSubjectsDir"), InstalledSubjectsDir},
         {QStringLiteral("VirtualSubjectsDir"), VirtualSubjectsDir}});
}

void FrmMain::Create_Folders() {
    step("Create_Folders");
    m_subjects->Create_Folders();
}

void FrmMain::Get_Subjects() {
    step("Get_Subjects");
    m_subjects->Get_Subjects();
}

void FrmMain::Get_vSubjects() {
    step("Get_vSubjects");
    m_subjects->Get_vSubjects();
}

void FrmMain::Get_Menu_Links() {
    step("Get_Menu_Links");
    m_sideMenu->Get_Menu_Links();
}

void FrmMain::Get_System_Messages() {
    step("Get_System_Messages");
    m_ticker->Get_System_Messages();
}

void FrmMain::Get_Tips() {
    step("Get_Tips");
    m_ticker->Get_Tips();
}

void FrmMain::Get_Activities() {
    step("Get_Activities");
    m_activities->Get_Activities();
}

void FrmMain::Check_Resolution() {
    step("Check_Resolution");
    lrv::Check_Resolution();
}

namespace {

// Dates are kept as ISO text (yyyy-MM-dd), which reads back the same under every locale; a value
// in the locale's short format from elsewhere is still understood.
QDate parseStoredDate(const QString& text) {
    QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid()) {
        date = QLocale::system().toDate(text.trimmed(), QLocale::ShortFormat);
        if (date.isValid() && date.year() < 1950) {
            date = date.addYears(100);
        }
    }
    return date;
}

}  // namespace

bool FrmMain::Weekly_Update_Check() {
    step("Weekly_Update_Check");
    using namespace modRegistry;
    const QString key = ProgramKey();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QDate checked = parseStoredDate(
        Get_Registry_Value(HKEY_CURRENT_USER, key, QStringLiteral("DateChecked"), QString()));
    if (!checked.isValid() || checked > QDate::currentDate()) {
        // Empty, unreadable or in the future (which would stop the checks for good): start
        // counting the week from today.
        checked = QDate::currentDate();
        // Written beside the first paint of the login window; the next settings call waits.
        Save_Changed_Registry_Values_Later(HKEY_CURRENT_USER, key,
                                           {{QStringLiteral("DateChecked"), today}});
    }
    if (QDate::currentDate() >= checked.addDays(7) && modMain::Is_Online()) {
        Save_Registry_Value(HKEY_CURRENT_USER, key, QStringLiteral("DateChecked"), today);
        step("Check_For_Update");
        return Check_For_Update();
    }
    return false;
}

}  // namespace lrv
