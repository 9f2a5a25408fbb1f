#pragma once
// Everything that leaves the process goes through one port: message boxes and modal windows,
// sound, web pages and the file manager, started programs, the online state, downloads, the clock
// behind pauses, the screen size and the end of the program. The program uses the real port;
// tests install their own (tests/support/test_port.h).

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

namespace lrv {

class Form;

enum class MsgButtons { OK, YesNo };
enum class MsgIcon { None, Critical, Warning };
enum class MsgAnswer { OK, Yes, No };

struct MessageRequest {
    QString text;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    QString title;  // empty: the application's title
};

// Sound flags of Play_Sound and Play_Wave_Resource.
namespace SoundFlags {
inline constexpr int Sync = 0;
inline constexpr int Async = 1;
inline constexpr int NoDefault = 2;
inline constexpr int Memory = 4;
}  // namespace SoundFlags

class SystemPort {
public:
    virtual ~SystemPort() = default;

    virtual MsgAnswer messageBox(const MessageRequest& request) = 0;
    // Shows the form modally and returns when it has been unloaded or hidden.
    virtual void runModal(Form& form) = 0;

    // Plays a sound file; synchronous unless flags hold Async. A file that cannot be played
    // plays the short default sound instead (unless NoDefault). True when a sound reached a
    // sound device: false without one, or for an unplayable file with NoDefault.
    virtual bool playSoundFile(const QString& path, int flags) = 0;
    // Plays a whole WAVE file held in memory; the port keeps `wave` alive while it plays.
    // A new sound cuts off the one playing.
    virtual void playSoundMemory(std::shared_ptr<const QByteArray> wave, int flags) = 0;
    // Gets the sound output ready for a WAVE file's format without playing it (the device is
    // opened), so that the first sound of that format does not wait for the device.
    virtual void prepareSound(const QByteArray& wave) { (void)wave; }

    // Web pages, local pages and folders, through the desktop's handlers.
    virtual void openUrl(const QUrl& url) = 0;
    // Starts a program without waiting for it; false when it could not be started. `ended`, when
    // given, runs on the window thread once the program has ended.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder, std::function<void()> ended = {}) = 0;

    virtual bool isOnline() = 0;
    // Downloads url to path; false on any failure, and then no file is left at path.
    virtual bool download(const QString& url, const QString& path) = 0;

    // Seconds of a monotonic clock.
    virtual double monotonicSeconds() = 0;
    // The wall clock's local date and time (when answers are due for review).
    virtual QDateTime currentDateTime() { return QDateTime::currentDateTime(); }
    virtual QSize screenSizePixels() = 0;

    // Ends the process at once with the given exit code. In tests it is recorded and returns,
    // so callers return right after calling it.
    virtual void endProgram(int exitCode) = 0;
};

// The port in use: the real one unless a test installed another.
SystemPort& sys();

// The desktop's message box, as the real port shows it.
MsgAnswer showMessageBox(const MessageRequest& request);

// Installs `port` (not owned); nullptr restores the real port.
void installSystemPort(SystemPort* port);

}  // namespace lrv

namespace lrv {
// Ends the program through the port and remembers that it was asked, so that a sequence under
// way (start-up) can stop where the real process would have stopped. The work registered with
// atProgramEnd() is finished first, within kEndWaitMs for all of it together.
void EndProgram(int exitCode = 0);
bool endRequested();
void clearEndRequest();

inline constexpr int kEndWaitMs = 3000;
// Work under way that must be done before the process ends (a settings write, a score pass):
// `finish` returns when it is done or `deadline` has passed. Registered once per kind; run in
// the order registered.
void atProgramEnd(std::function<void(std::chrono::steady_clock::time_point deadline)> finish);
}  // namespace lrv
