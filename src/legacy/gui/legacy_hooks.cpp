#include "legacy/gui/legacy_hooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/edition.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "data/captions.h"
#include "legacy/converter.h"
#include "legacy/jet_reader.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "platform/toolkit/file_list.h"
#include "platform/toolkit/toolkit.h"
#include "profiles/user_store.h"

namespace lrv {
namespace {

constexpr int kCaptionConverting = 176;
constexpr int kCaptionConverted = 177;
constexpr int kCaptionNotConverted = 178;
constexpr int kCaptionTriedAgain = 179;
constexpr int kCaptionUsersKeptAside = 180;

// A damaged template must not turn a report into a crash.
QString caption(int n) {
    try {
        return Captions(n);
    } catch (const std::exception&) {
        return {};
    }
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A failure's reason in the user's words where there are some: a full disk above all, the cause
// the user can mend at once.
QString reasonOf(const std::exception& error) {
    QString text = errorText(error);
    const auto* failure = dynamic_cast<const legacy::LegacyError*>(&error);
    if (failure != nullptr && failure->cause() == legacy::LegacyError::Cause::NoRoom) {
        const QString full = caption(kDiskFullCaption);
        if (!full.isEmpty()) {
            text = full + vbCrLf + text;
        }
    }
    return text;
}

// Temporary files of a conversion killed before its end go once per folder and run, before the
// folder's first conversion. The folder as the file system names it, absolute.
void clearStaleOnce(const std::string& folder) {
    static std::set<std::string> cleared;
    if (cleared.insert(folder).second) {
        legacy::clearStaleConversions(folder);
    }
}

void clearStaleOnce(const QString& folder) {
    clearStaleOnce(localPath(QFileInfo(folder).absoluteFilePath()));
}

// A failure's reason for the command line, with the file names in it as the file system gives
// them (the text form would turn bytes that are not UTF-8 into replacement characters).
QByteArray reasonBytes(const std::exception& error) {
    const QString text = reasonOf(error);
    const QString what = QString::fromUtf8(error.what());
    if (!text.endsWith(what)) {
        return text.toLocal8Bit();
    }
    return text.chopped(what.size()).toLocal8Bit() + QByteArray(error.what());
}

// A file as it was when it failed: while it stays so, trying again would fail again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // ns
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

// A folder open for reading its files by name; where it cannot be opened, by their paths.
class FolderHandle {
public:
    explicit FolderHandle(const QString& folder)
        : m_folder(folder),
          m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderHandle() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool isJet4File(const QString& name) const {
        return m_fd >= 0 ? legacy::isJet4FileAt(m_fd, QFile::encodeName(name).constData())
                         : legacy::isJet4File(localPath(m_folder + name));
    }

private:
    QString m_folder;
    int m_fd;
};

// Answers asked ahead for one listing of one folder: for each entry, whether it was of the earlier
// format then.
struct AheadCheck {
    QString folder;
    QStringList names;
    std::future<std::vector<bool>> jet;
};

std::optional<AheadCheck>& aheadCheck() {
    static std::optional<AheadCheck> check;
    return check;
}

// The answers for this listing of `folder`, if they were asked ahead; empty otherwise. Answers
// asked for another listing of the folder are dropped.
std::vector<bool> takeAheadAnswers(const FileList& files, const QString& folder) {
    std::optional<AheadCheck>& check = aheadCheck();
    if (!check || check->folder != folder) {
        return {};
    }
    std::vector<bool> jet = check->jet.get();
    const bool same = check->names == files.names();
    check.reset();
    return same ? jet : std::vector<bool>();
}

// One file whose folder's stale temporary files are gone.
LegacyOutcome convertIfLegacy(const QString& path, data::DatabaseKind kind,
                              const QString& procedure) {
    if (!legacy::isJet4File(localPath(path))) {
        return LegacyOutcome::Usable;
    }
    if (FrmSplash* splash = FrmSplash::peek(); splash != nullptr && splash->isVisible()) {
        FrmSplash::prependStatus(caption(kCaptionConverting) + QLatin1Char(' ') +
                                 QFileInfo(path).fileName());
        DoEvents();
    }
    try {
        legacy::convertJet4File(localPath(path), kind);
        return LegacyOutcome::Usable;
    } catch (const std::exception& e) {
        const auto* failure = dynamic_cast<const legacy::LegacyError*>(&e);
        const auto cause =
            failure != nullptr ? failure->cause() : legacy::LegacyError::Cause::Passing;
        QString text = caption(kCaptionNotConverted) + QLatin1Char(' ') + reasonOf(e);
        LegacyOutcome outcome = LegacyOutcome::Later;
        if (cause == legacy::LegacyError::Cause::Unreadable) {
            outcome = LegacyOutcome::Unreadable;
        } else if (cause == legacy::LegacyError::Cause::Content) {
            // It fails the same way at every try. A user database makes room for a new one, kept
            // beside it as an unusable one is; it can still be converted by hand once mended.
            outcome = LegacyOutcome::Content;
            if (kind == data::DatabaseKind::User) {
                const QString kept = profiles::keepAside(path);
                if (kept.isEmpty()) {
                    outcome = LegacyOutcome::Later;
                } else {
                    text += vbCrLf + vbCrLf + caption(kCaptionUsersKeptAside) + vbCrLf + kept;
                }
            }
        }
        if (outcome == LegacyOutcome::Later) {
            text += vbCrLf + vbCrLf + caption(kCaptionTriedAgain);
        }
        Show_Error_Report(procedure, text);
        return outcome;
    }
}

}  // namespace

void convertLegacyFiles(const FileList& files, const QString& folder, data::DatabaseKind kind,
                        const QString& procedure) {
    // Failures of this run, by path; a file that changed is tried again.
    static QHash<QString, FileStamp> failed;
    clearStaleOnce(folder);
    const std::vector<bool> asked = takeAheadAnswers(files, folder);
    // The folder is opened once, and each file found in it by its name alone.
    const FolderHandle dir(folder);
    for (int i = 0; i < files.ListCount(); ++i) {
        const QString name = files.List(i);
        // Every start asks every subject: the common answer costs one open and one read (or
        // nothing here, when it was asked ahead), and only a file of the earlier format is
        // looked at further.
        const bool jet = asked.empty() ? dir.isJet4File(name) : asked[static_cast<std::size_t>(i)];
        if (!jet) {
            continue;
        }
        const QString path = folder + name;
        const std::optional<FileStamp> before = stampOf(path);
        if (before && failed.contains(path) && failed.value(path) == *before) {
            continue;
        }
        if (convertIfLegacy(path, kind, procedure) == LegacyOutcome::Usable) {
            failed.remove(path);
        } else if (before) {
            failed.insert(path, *before);
        }
    }
}

void checkLegacyFilesAhead(const FileList& files, const QString& folder) {
    // The thread is given plain bytes only: it touches nothing of the program's.
    std::string where = localPath(folder);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(files.ListCount()));
    for (const QString& name : files.names()) {
        names.push_back(localPath(name));
    }
    aheadCheck().reset();  // waits for answers asked before, if any
    aheadCheck() = AheadCheck{
        folder, files.names(),
        std::async(std::launch::async, [where = std::move(where), names = std::move(names)] {
            std::vector<bool> jet(names.size());
            const int dir = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (std::size_t i = 0; i < names.size(); ++i) {
                jet[i] = dir >= 0 ? legacy::isJet4FileAt(dir, names[i].c_str())
                                  : legacy::isJet4File(where + names[i]);
            }
            if (dir >= 0) {
                ::close(dir);
            }
            return jet;
        })};
}

void waitForLegacyFilesAhead() {
    if (const std::optional<AheadCheck>& check = aheadCheck()) {
        check->jet.wait();
    }
}

LegacyOutcome convertLegacyFile(const QString& path, data::DatabaseKind kind,
                                const QString& procedure) {
    clearStaleOnce(QFileInfo(path).absolutePath());
    return convertIfLegacy(path, kind, procedure);
}

int runConvertCommand(const QStringList& files) {
    // The edition's learner language picks the column of the caption table.
    ProgramCode = thisProgramCode();
    if (const auto edition = findEdition(ProgramCode)) {
        LearnerLanguage = QLatin1String(edition->learnerLanguage);
        LanguageCode = QLatin1String(edition->languageCode);
    }
    try {
        const std::vector<std::string> texts = data::readCaptionColumn(
            localPath(modMain::Get_Program_Dir() + QLatin1String(data::kTemplateFileName)),
            LearnerLanguage.toStdString());
        Captions.redim(static_cast<int>(texts.size()) + 1);
        for (size_t i = 0; i < texts.size(); ++i) {
            Captions.set(static_cast<int>(i) + 1, QString::fromStdString(texts[i]));
        }
    } catch (const std::exception&) {
        // Without the template the lines go out without their words.
    }

    int failures = 0;
    for (const QString& file : files) {
        // The name's own bytes, also where they are not UTF-8, and so in the line printed.
        const QByteArray name = cli::argumentBytes(file);
        const std::string path = name.toStdString();
        QByteArray line = name + ": ";
        try {
            std::error_code ignored;
            clearStaleOnce(std::filesystem::absolute(path, ignored).parent_path().string());
            const auto kind = legacy::kindForFileName(path, LanguageCode.toStdString());
            if (!kind) {
                throw legacy::LegacyError("The name \"" + path +
                                          "\" is not one of a subject file, a file of virtual "
                                          "subjects or the user database.");
            }
            const std::string kept = legacy::convertJet4File(path, *kind);
            line += caption(kCaptionConverted).toLocal8Bit() + ' ' + QByteArray(kept.c_str());
        } catch (const std::exception& e) {
            ++failures;
            line += caption(kCaptionNotConverted).toLocal8Bit() + ' ' + reasonBytes(e);
        }
        std::fprintf(stdout, "%s\n", line.constData());
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

}  // namespace lrv
