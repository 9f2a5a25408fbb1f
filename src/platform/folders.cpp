#include "platform/folders.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/shared_state.h"
#include "data/db_error.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& text) {
    return fs::path(text.toStdString());
}

QString withoutSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

void reportAppDataProblem(const QString& problem) {
    MsgBox(QStringLiteral("Please report the following message to ") +
           QLatin1String(kSupportAddress) + QStringLiteral(":") + vbCrLf + vbCrLf + problem);
}

// Raised inside Set_Paths and reported under its name.
struct PathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether a failed write means that the file system has no room left (or the user's quota is
// used up): such a folder can be written, it is only full for the moment.
bool noRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

enum class Probe { Written, Refused, Full, Taken };

// Creates `file` (never taking over an existing one), writes content to it and deletes it.
Probe probeWrite(const QByteArray& file, int fd = -1) {
    if (fd < 0) {
        fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        return errno == EEXIST ? Probe::Taken : noRoom(errno) ? Probe::Full : Probe::Refused;
    }
    static const char kContent[] = "\"Test\"\r\n";
    const ssize_t size = sizeof kContent - 1;
    const bool written = ::write(fd, kContent, size) == size;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (::unlink(file.constData()) != 0) {
        return Probe::Refused;
    }
    if (!written) {
        return noRoom(writeError) ? Probe::Full : Probe::Refused;
    }
    if (!closed) {
        return noRoom(closeError) ? Probe::Full : Probe::Refused;
    }
    return Probe::Written;
}

}  // namespace

bool Is_Read_Only_Folder(const QString& folder) {
    Probe probe = probeWrite(QFile::encodeName(folder + QStringLiteral("test.txt")));
    if (probe == Probe::Taken) {
        // A "test.txt" of the user's own is left alone: the test uses a file of its own name.
        QByteArray name = QFile::encodeName(folder + QStringLiteral("test-XXXXXX.txt"));
        const int fd = ::mkstemps(name.data(), 4);
        probe = fd < 0 ? (noRoom(errno) ? Probe::Full : Probe::Refused) : probeWrite(name, fd);
    }
    // A full disk is no read-only folder: the data stays where it is, and what cannot be
    // written for want of room says so when it is written.
    return probe == Probe::Refused;
}

bool isDiskFull(const std::exception& error) {
    if (const auto* db = dynamic_cast<const data::DbError*>(&error)) {
        return db->code() == data::errc::kFull;
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const std::error_code& code = system->code();
        return (code.category() == std::generic_category() ||
                code.category() == std::system_category()) &&
               noRoom(code.value());
    }
    return false;
}

bool noRoomFor(const QString& file, int error) {
    if (noRoom(error)) {
        return true;
    }
    struct statvfs room {};
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    return ::statvfs(folder.constData(), &room) == 0 && room.f_bavail == 0;
}

void throwWriteFailure(const QString& file, const QString& text, int error) {
    if (noRoomFor(file, error)) {
        throw std::system_error(ENOSPC, std::generic_category(), file.toStdString());
    }
    throw std::runtime_error(text.toStdString());
}

QString Get_Application_Data_Folder() {
    try {
        QString folder = qEnvironmentVariable("XDG_DATA_HOME");
        // A relative value is not valid for the variable and is passed over.
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
            const QString home = qEnvironmentVariable("HOME");
            if (home.isEmpty()) {
                return QString();
            }
            folder = home + QStringLiteral("/.local/share");
        }
        folder = withoutSlash(QDir::cleanPath(folder));
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            reportAppDataProblem(QStringLiteral(
                "Error creating the APP DATA FOLDER. The App Data folder does not exist"));
            return QString();
        }
        return folder;
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Get_Application_Data_Folder"),
                          QString::fromUtf8(e.what()));
        return QString();
    }
}

void Copy_Folder(const QString& source, const QString& destination) {
    try {
        const fs::path from = toPath(withoutSlash(source));
        const fs::path to = toPath(withoutSlash(destination));
        if (!fs::is_directory(from)) {
            throw fs::filesystem_error("cannot find the folder to copy", from,
                                       std::make_error_code(std::errc::no_such_file_or_directory));
        }
        if (fs::exists(to)) {
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            return;
        }
        // Copy beside the destination and rename at the end: a copy broken off half-way must
        // not pass for a seeded folder on the next start.
        fs::path partial = to;
        partial += ".partial";
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        try {
            fs::copy(from, partial, fs::copy_options::recursive);
            fs::rename(partial, to);
        } catch (...) {
            fs::remove_all(partial, ignored);
            throw;
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Copy_Folder"), errorText(e));
    }
}

void Set_Paths(QString& activitiesDir) {
    AppDataDir.clear();
    InstalledSubjectsDir.clear();
    VirtualSubjectsDir.clear();
    activitiesDir.clear();
    try {
        const QString programDir = modMain::Get_Program_Dir();
        if (!Is_Read_Only_Folder(programDir)) {
            AppDataDir = programDir;
        } else {
            const QString appData = Get_Application_Data_Folder();
            if (!appData.isEmpty()) {
                AppDataDir = appData + QLatin1Char('/') + ProductTitle + QLatin1Char('/');
            } else {
                AppDataDir = modMain::Get_Temp_Path() + ProductTitle + QLatin1Char('/');
            }
            // The whole chain: the temp folder itself may be missing.
            if (!QFileInfo(AppDataDir).isDir() && !QDir().mkpath(AppDataDir)) {
                throw PathError("Path/File access error: cannot create " +
                                AppDataDir.toStdString());
            }
            const QString virtualFolder = AppDataDir + Captions(11);
            if (!QFileInfo(virtualFolder).isDir()) {
                Copy_Folder(programDir + Captions(11), virtualFolder);
            }
        }
        InstalledSubjectsDir = programDir + Captions(10) + QLatin1Char('/');
        VirtualSubjectsDir = AppDataDir + Captions(11) + QLatin1Char('/');
        activitiesDir = programDir + QStringLiteral("Activities/");
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Set_Paths"), errorText(e));
    }
}

}  // namespace lrv
