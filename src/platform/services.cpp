#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

#include "app/shared_state.h"
#include "platform/dialogs.h"
#include "platform/frm_msgbox.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::modMain {

namespace {
QString g_programDirOverride;

QString withSlash(QString dir) {
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}
}  // namespace

void overrideProgramDir(const QString& folder) {
    g_programDirOverride = folder;
}

QString Get_Program_Dir() {
    if (!g_programDirOverride.isEmpty()) {
        return withSlash(g_programDirOverride);
    }
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString dir =
        exe.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(exe).path();
    // At the root the folder is "/" already.
    return withSlash(dir);
}

QString Get_Temp_Path() {
    QString dir = qEnvironmentVariable("TMPDIR");
    if (dir.isEmpty()) {
        dir = QStringLiteral("/tmp");
    }
    return withSlash(dir);
}

void Pause_Seconds(short seconds) {
    const double start = sys().monotonicSeconds();
    for (;;) {
        DoEvents();
        // A handler that ended the program ends the pause too.
        if (endRequested()) {
            return;
        }
        const double left = seconds - (sys().monotonicSeconds() - start);
        if (left <= 0) {
            return;
        }
        // Sleep a little between rounds instead of spinning: the windows still answer within
        // a hundredth of a second.
        QThread::msleep(static_cast<unsigned long>(std::min(10.0, left * 1000.0)) + 1);
    }
}

bool File_Exists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
        return info.isFile();
    }
    // A pattern in the last element: true when any file of the folder matches it.
    QDirIterator it(info.path(), QStringList{name}, QDir::Files | QDir::Hidden | QDir::System);
    return it.hasNext();
}

bool Is_Online() {
    return sys().isOnline();
}

void Open_Web_Page(const QString& page) {
    QPointer<FrmMsgBox> note;
    try {
        const QString site = Captions(94);
        note = &FrmMsgBox::get();
        note->setHeightTwips(2000);
        note->setMessageFontSize(10);
        note->lblMsg->setText(QStringLiteral("Connecting to ") + site + vbCrLf + page);
        note->Show();
        Pause_Seconds(1);

        QUrl target;
        if (Is_Online()) {
            target = QUrl::fromUserInput(site + page);
        } else {
            // Whatever page was asked for, the local page stands in for the site.
            target = QUrl::fromLocalFile(Get_Program_Dir() + Captions(95));
        }
        sys().openUrl(target);
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Open_Web_Page"), QString::fromUtf8(e.what()));
    }
    // The user may have closed the note during the pause.
    if (note) {
        note->Unload();
    }
}

bool Download_File(const QString& url, const QString& localPath) {
    DoEvents();
    return sys().download(url, localPath);
}

bool Play_Sound(const QString& path, int flags) {
    return sys().playSoundFile(path, flags);
}

QString waveResourcePath(const QString& name) {
    // The compiled-in sounds never change, so a name is looked up once: the listing compiles
    // its name pattern every time, which was most of a click's cost.
    static QHash<QString, QString> found;
    const QString key = name.toCaseFolded();
    const auto known = found.constFind(key);
    if (known != found.cend()) {
        return *known;
    }
    // Resource names match without regard to case.
    QDirIterator it(QStringLiteral(":/sounds"), QStringList{QStringLiteral("*.wav")}, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.completeBaseName().compare(name, Qt::CaseInsensitive) == 0) {
            found.insert(key, info.filePath());
            return info.filePath();
        }
    }
    return QString();
}

void Prepare_Wave_Resource(const QString& name, int delayMs) {
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [name] {
        QFile file(waveResourcePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            sys().prepareSound(file.readAll());
        }
    });
}

void Play_Wave_Resource(const QString& name, int flags) {
    const QString path = waveResourcePath(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Resource with identifier '" + name.toStdString() + "' not found");
    }
    // A sound still playing keeps its own copy of the old bytes until it is cut off.
    WaveBuffer = std::make_shared<const QByteArray>(file.readAll());
    sys().playSoundMemory(WaveBuffer, flags | 4);
}

}  // namespace lrv::modMain
