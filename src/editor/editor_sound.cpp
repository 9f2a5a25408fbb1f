/*
 * Plays the stored recording of one phrase of an installed subject. The phrase row's sound column
 * is written to a fixed temporary wave file. The phrase is then shown in the message notice for a
 * second, and the file is played synchronously. Any failure in opening, reading or writing goes to
 * the common error report. The notice is unloaded whenever it was obtained.
 */
#include "editor/editor_sound.h"

#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <exception>

#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "platform/dialogs.h"
#include "platform/frm_msgbox.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::editor {

QString phraseSoundPath() {
    return modMain::Get_Temp_Path() + QStringLiteral("~selectedphrase.wav");
}

void playPhraseSound(const QString& file, const QString& number, const QString& phrase) {
    const QString path = InstalledSubjectsDir + file;
    if (file.isEmpty() || !modMain::File_Exists(path)) {
        return;
    }
    // A QPointer becomes null if the notice is destroyed during the pause, so the checks below
    // never touch a dangling widget.
    QPointer<FrmMsgBox> notice;
    try {
        {
            data::Connection connection(data::Subject_Connection_String(path.toStdString()));
            data::Recordset rs(connection, "SELECT * FROM tblPhrases where pkPhraseNo =" +
                                               std::to_string(number.toLongLong()));
            // The row is read from the current position right after opening the recordset.
            const data::Bytes sound = rs.field("bsound").bytes();
            // The whole file anew: a shorter recording must not keep the end of a longer one.
            QSaveFile out(phraseSoundPath());
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(reinterpret_cast<const char*>(sound.data()),
                          static_cast<qint64>(sound.size())) != qint64(sound.size()) ||
                !out.commit()) {
                throw std::runtime_error(QStringLiteral("\"%1\": %2")
                                             .arg(phraseSoundPath(), out.errorString())
                                             .toStdString());
            }
        }
        notice = &FrmMsgBox::get();
        notice->lblMsg->setText(phrase);
        notice->setHeightTwips(1500);
        notice->Show();
        modMain::Pause_Seconds(1);
        // Sound plays only if the notice still exists and is still visible after the one-second
        // pause.
        if (notice && notice->isVisible()) {
            modMain::Play_Sound(phraseSoundPath(), SoundFlags::Sync);
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Hear_Selected_Phrase"), errorText(e));
    }
    // The notice is also unloaded after a caught error, provided it was obtained before the throw.
    if (notice) {
        notice->Unload();
    }
}

}  // namespace lrv::editor
