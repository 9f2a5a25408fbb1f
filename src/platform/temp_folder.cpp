#include "platform/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <cstdlib>

#include "platform/services.h"

namespace lrv {

namespace {

// A real folder (not a link) of this user that no one else may write.
bool onlyMine(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Also nobody else may look in: the files hold the user's recordings and study sets. A folder
// of ours made under a loose umask is closed first.
bool privateFolder(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

}  // namespace

QString usePrivateTempFolder() {
    const QString base = modMain::Get_Temp_Path();
    const QByteArray baseBytes = QFile::encodeName(base);
    if (onlyMine(baseBytes)) {
        return base;
    }
    const QByteArray mine =
        baseBytes + "lorvanta-" + QByteArray::number(static_cast<qulonglong>(::geteuid()));
    QByteArray chosen;
    if ((::mkdir(mine.constData(), 0700) == 0 || errno == EEXIST) && privateFolder(mine)) {
        chosen = mine;
    } else {
        // Taken by another user or a link, or loosened: a new folder of our own beside it.
        QByteArray pattern = mine + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            chosen = pattern;
        }
    }
    if (chosen.isEmpty()) {
        return base;  // the first file written there will say what is wrong
    }
    ::setenv("TMPDIR", chosen.constData(), 1);
    return modMain::Get_Temp_Path();
}

}  // namespace lrv
