#pragma once
// The small services of the main module: folders, pauses, files, the network, pages and sounds.

#include <QString>

namespace lrv::modMain {

// The folder of the running program, always ending with "/".
QString Get_Program_Dir();
// Tests run the program's code from another folder; empty restores the real one.
void overrideProgramDir(const QString& folder);
// The temporary folder, always ending with "/".
QString Get_Temp_Path();
// Waits `seconds`, letting window events run meanwhile (monotonic clock).
void Pause_Seconds(short seconds);
// True when a file (not a folder) exists at path; "*" and "?" in the last element match any
// file of the folder.
bool File_Exists(const QString& path);
bool Is_Online();
// Opens a page of the maker's web site, or the local offline page when not online.
void Open_Web_Page(const QString& page);
// Lets events run once, then downloads; false on failure, and then no file is left at path.
bool Download_File(const QString& url, const QString& localPath);
// True when the sound reached a sound device (see SystemPort::playSoundFile).
bool Play_Sound(const QString& path, int flags);
// Plays a WAVE resource of the program ("click"); throws std::runtime_error for an unknown name.
void Play_Wave_Resource(const QString& name, int flags);
// Gets the sound output ready for a WAVE resource after `delayMs` of the event loop, so that the
// first time it plays (a click on the way to an activity) does not wait for the sound device.
void Prepare_Wave_Resource(const QString& name, int delayMs);
// The resource file of a WAVE resource name (":/sounds/<name>.wav", any case); empty if none.
QString waveResourcePath(const QString& name);

}  // namespace lrv::modMain
