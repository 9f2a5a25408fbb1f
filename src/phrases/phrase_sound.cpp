#include "phrases/phrase_sound.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>  // rename: replaces the target at once
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "phrases/caption_text.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/frm_msgbox.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::phrases {

namespace {

// The message window is as high as the phrase needs, not as designed.
constexpr int kMessageHeightTwips = 1500;

std::runtime_error userError(int n) {
    return std::runtime_error(caption(n).toStdString());
}

data::Bytes readSound(const QString& subjectFile, long long number) {
    data::Connection connection(
        data::Subject_Connection_String((InstalledSubjectsDir + subjectFile).toStdString()));
    data::Recordset rs(connection,
                       "SELECT * FROM tblPhrases where pkPhraseNo =" + std::to_string(number));
    if (rs.eof()) {
        throw userError(163);
    }
    const data::Field sound = rs.field("bsound");
    data::Bytes bytes = sound.bytes();
    rs.close();
    connection.close();
    if (bytes.empty()) {
        throw userError(162);
    }
    return bytes;
}

}  // namespace

QString selectedPhraseSoundPath() {
    return modMain::Get_Temp_Path() + QStringLiteral("~selectedphrase.wav");
}

void deleteSelectedPhraseSound() {
    QFile::remove(selectedPhraseSoundPath());
}

QString writeSelectedPhraseSound(const QString& subjectFile, long long number) {
    const data::Bytes bytes = readSound(subjectFile, number);
    const QString path = selectedPhraseSoundPath();
    // Written beside the old file and renamed over it: an activity or a sound still reading the
    // old file keeps it whole, and a shorter sound leaves none of the old bytes behind. Not
    // synced to disk: a temporary file need not survive a crash, and a sync costs more than the
    // rest of the hearing.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    const auto size = static_cast<qint64>(bytes.size());
    if (!file.open() || file.write(reinterpret_cast<const char*>(bytes.data()), size) != size ||
        !file.flush()) {
        const int error = errno;
        throwWriteFailure(path, path + QStringLiteral(": ") + file.errorString(), error);
    }
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        throwWriteFailure(
            path, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)),
            error);
    }
    file.setAutoRemove(false);  // it is the sound file now
    return path;
}

void hearPhrase(const QString& subjectFile, const QString& numberText, const QString& phraseText,
                const QString& procedureName) {
    if (subjectFile.isEmpty() || !modMain::File_Exists(InstalledSubjectsDir + subjectFile)) {
        return;
    }
    QString path;
    try {
        bool isNumber = false;
        const long long number = numberText.trimmed().toLongLong(&isNumber);
        if (!isNumber) {
            throw userError(163);
        }
        path = writeSelectedPhraseSound(subjectFile, number);
    } catch (const std::exception& e) {
        Show_Error_Report(procedureName, errorText(e));
        return;
    }

    QPointer<FrmMsgBox> box = &FrmMsgBox::get();
    box->lblMsg->setText(phraseText);
    box->setHeightTwips(kMessageHeightTwips);
    box->Show();
    // The pause lets the user close the window, which cancels the sound.
    modMain::Pause_Seconds(1);
    if (box && box->isVisible() && !box->isUnloading() && !endRequested()) {
        modMain::Play_Sound(path, SoundFlags::Sync);
    }
    if (box) {
        box->Unload();
    }
}

}  // namespace lrv::phrases
