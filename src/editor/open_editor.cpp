/*
 * Opens the editor from the main window. The main window is hidden and the shared message box
 * shows a notice for a second. The editor is then loaded for that main window and shown, and the
 * notice is closed if it still exists.
 */
#include "editor/open_editor.h"

#include <QPointer>

#include "app/frm_main.h"
#include "editor/editor_captions.h"
#include "editor/frm_custom_subject.h"
#include "platform/frm_msgbox.h"
#include "platform/services.h"

namespace lrv {

void connectEditor(FrmMain& window) {
    QObject::connect(window.btnCreateVirtualSubjects, &QPushButton::clicked, &window,
                     [&window] { openEditor(window); });
}

void openEditor(FrmMain& window) {
    window.Hide();
    // QPointer becomes null if the box is destroyed before the end, and the final Unload is then
    // skipped.
    QPointer<FrmMsgBox> notice = &FrmMsgBox::get();
    notice->setCaption(editor::cap(12));
    notice->lblMsg->setText(editor::cap(13) + QStringLiteral("..."));
    notice->setHeightTwips(1800);
    notice->Show();
    modMain::Pause_Seconds(1);
    FrmCustomSubject& editorWindow = FrmCustomSubject::load(window);
    editorWindow.Show();
    if (notice) {
        notice->Unload();
    }
}

}  // namespace lrv
