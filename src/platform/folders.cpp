#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "app/shared_state.h"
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

}  // namespace

bool Is_Read_Only_Folder(const QString& folder) {
    const QByteArray content("\"Test\"\r\n");
    QFile test(folder + QStringLiteral("test.txt"));
    // A "test.txt" of the user's own is left alone: the test then writes a file of its own name.
    if (test.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const bool written = test.write(content) == content.size() && test.flush();
        test.close();
        return !(test.remove() && written);
    }
    if (!QFileInfo::exists(test.fileName())) {
        return true;
    }
    QTemporaryFile other(folder + QStringLiteral("test-XXXXXX.txt"));
    other.setAutoRemove(false);
    if (!other.open()) {
        return true;
    }
    const bool written = other.write(content) == content.size() && other.flush();
    other.close();
    return !(other.remove() && written);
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
        Show_Error_Report(QStringLiteral("Copy_Folder"), QString::fromUtf8(e.what()));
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
        Show_Error_Report(QStringLiteral("Set_Paths"), QString::fromUtf8(e.what()));
    }
}

}  // namespace lrv
