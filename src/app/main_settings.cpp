// Captions and the main window's settings.

#include <QDir>
#include <QTime>
#include <cstdlib>
#include <exception>

#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "data/captions.h"
#include "data/db_error.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"

namespace lrv {

namespace {

// Every message box of the program leads with caption 149: a table with fewer rows cannot come
// from an installation that works.
constexpr int kFewestCaptions = 149;

// Said once, in English, since the captions are what is missing; then the program ends.
void reportDamagedInstallation(const QString& file, const QString& cause) {
    MsgBox(QStringLiteral("%1 cannot start: its installation is damaged.").arg(ProductTitle) +
               vbCrLf + vbCrLf + QStringLiteral("The file \"%1\" cannot be used: ").arg(file) +
               cause + vbCrLf + vbCrLf +
               QStringLiteral("Please install %1 again.").arg(ProductTitle),
           MsgButtons::OK, MsgIcon::Critical, ProductTitle);
    EndProgram(1);
}

}  // namespace

void FrmMain::Get_Captions() {
    step("Get_Captions");
    // Read here rather than on a thread beside the window building: on two cores a third thread
    // beside the font listing slowed the start more than the read costs.
    const QString file = modMain::Get_Program_Dir() + QStringLiteral("Lorvanta.tpl");
    std::vector<std::string> texts;
    try {
        texts = data::readCaptionColumn(file.toStdString(), LearnerLanguage.toStdString());
    } catch (const std::exception& e) {
        reportDamagedInstallation(file, errorText(e));
        return;
    }
    const int count = static_cast<int>(texts.size());
    if (count < kFewestCaptions) {
        reportDamagedInstallation(
            file, QStringLiteral("it holds %1 of the %2 texts of the program (column %3).")
                      .arg(count)
                      .arg(kFewestCaptions)
                      .arg(LearnerLanguage));
        return;
    }
    Captions.redim(count + 1);
    for (int i = 1; i <= count; ++i) {
        Captions.set(i, QString::fromStdString(texts[static_cast<size_t>(i - 1)]));
    }
}

void FrmMain::Get_Settings() {
    step("Get_Settings");
    try {
        std::srand(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()));

        const QString installed = AppDataDir + Captions(10);
        if (!AppDataDir.isEmpty() && !QDir(installed).exists()) {
            QDir().mkpath(installed);
        }

        lblLevelString->setText(Captions(91));
        lblLevelString2->setText(Captions(91));
        lblLevelNumber->setText(QString::number(EditionLevel));
        lblLevelNumber2->setText(QString::number(EditionLevel));

        File1.setPattern(QStringLiteral("*.") + LanguageCode);
        File1.setPath(InstalledSubjectsDir);
        File1.Refresh();
        File2.setPattern(QStringLiteral("*.v") + LanguageCode);
        File2.setPath(VirtualSubjectsDir);
        File2.Refresh();

        lblSelectSubject->setText(QStringLiteral("1. ") + Captions(14));
        lblSelectActivity->setText(QStringLiteral("2. ") + Captions(15));
        lblCaption->setText(Captions(20));
        btnChangeUser->setText(Captions(99));
        btnCreateVirtualSubjects->setText(Captions(65));
        btnOpenSubjectsFolder->setText(Captions(142));
        setCaption(ProductTitle);

        FrmSplash::setStatus(Captions(12) + QStringLiteral(".  ") + Captions(13));

        NextMsgText = Captions(63);
        // Only the right-most 100 twips of the side menu stay inside the window.
        picMenu->move(px(100) - picMenu->width(), picMenu->y());
        LastActIndex = static_cast<short>(FileAct.ListCount() - 1);
        lblMoreActs->setText(Captions(114));
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Get_Settings"), errorText(e));
    }
}

}  // namespace lrv
