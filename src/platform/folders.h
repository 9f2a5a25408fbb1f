#pragma once
// Where the program keeps its folders: the data folder, the subject folders, the activities.

#include <QString>
#include <QStringList>
#include <exception>

namespace lrv {

// Sets AppDataDir, InstalledSubjectsDir, VirtualSubjectsDir and activitiesDir. When the program
// folder cannot be written, the data folder is "<local application data folder>/<ProductTitle>/"
// (or "<temp>/<ProductTitle>/" when there is none), created and seeded once with the shipped
// virtual subjects. Errors are reported with the common error box; the variables set before
// the error keep their values, the later ones stay empty.
void Set_Paths(QString& activitiesDir);

// True when a test file cannot be written and deleted in folder (which ends with "/"). A folder
// whose disk is full is not read-only: false.
bool Is_Read_Only_Folder(const QString& folder);

// The user's local application data folder without a trailing "/": $XDG_DATA_HOME (when it is
// an absolute path), else ~/.local/share; created when missing. Empty when it cannot be had;
// a folder that cannot be created is reported to the user first.
QString Get_Application_Data_Folder();

// Copies the folder source with everything in it to destination. A destination that does not
// exist yet appears only when the whole copy succeeded. Errors are reported with the common box.
void Copy_Folder(const QString& source, const QString& destination);

// Whether a caught error means that the disk is full: a database change or a file that could not
// be written for want of room (or of quota).
bool isDiskFull(const std::exception& error);
// The caption that says so in the user's language.
inline constexpr int kDiskFullCaption = 156;
// Whether a write to `file` that failed with `error` (errno right after the failure, 0 when it
// was lost) failed for want of room: by the error, else by the room left where the file goes.
bool noRoomFor(const QString& file, int error);
// Throws the error for a failed write of `file`: a std::system_error naming the file when there
// was no room (errorText() then leads with the disk-full caption), else a std::runtime_error
// with `text`.
[[noreturn]] void throwWriteFailure(const QString& file, const QString& text, int error);

// The address users report problems to.
inline constexpr const char* kSupportAddress = "support@lorvanta.example";

}  // namespace lrv
