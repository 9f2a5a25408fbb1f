#include "platform/services.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "app/shared_state.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::modMain {

namespace {
QString g_programDirOverride;
}

void overrideProgramDir(const QString& folder) {
    g_programDirOverride = folder;
}

QString Get_Program_Dir() {
    QString dir = g_programDirOverride;
    if (!dir.isEmpty()) {
        return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    }
    dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    dir = dir.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(dir).path();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

QString Get_Temp_Path() {
    QString dir = qEnvironmentVariable("TMPDIR");
    if (dir.isEmpty()) {
        dir = QStringLiteral("/tmp");
    }
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

void Pause_Seconds(short seconds) {
    const double start = sys().monotonicSeconds();
    while (sys().monotonicSeconds() - start < seconds) {
        DoEvents();
    }
}

bool File_Exists(const QString& path) {
    return QFileInfo(path).isFile();
}

bool Is_Online() {
    return sys().isOnline();
}

void Open_Web_Page(const QString& page) {
    (void)page;
}

bool Download_File(const QString& url, const QString& localPath) {
    DoEvents();
    return sys().download(url, localPath);
}

void Play_Sound(const QString& path, int flags) {
    sys().playSoundFile(path, flags);
}

void Play_Wave_Resource(const QString& name, int flags) {
    (void)name;
    (void)flags;
}

}  // namespace lrv::modMain
