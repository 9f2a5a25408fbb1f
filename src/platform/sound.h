#pragma once
// Sound output on the desktop's sound server (SDL2 audio, its library loaded at the first sound).
// One sound plays at a time: a new one cuts off the one playing. The device stays open while
// sounds of one format follow each other (opening one takes far longer than a click); after five
// seconds with nothing to play it is closed, and opened again at the user's next move of the
// pointer, press or key (with an application object, on its thread). When no
// device can be opened (or the library cannot be loaded), nothing plays and nothing fails;
// another device is tried after ten seconds.

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace lrv::sound {

// Plays a WAVE file; synchronous (returning when it has ended; windows repaint meanwhile, clicks
// and keys wait) unless flags hold Async (1). A file that cannot be played (missing, not a WAVE, no
// samples) plays the short default sound instead, unless flags hold NoDefault (2).
// True when the sound (or the default one) reached a sound device.
bool playFile(const QString& path, int flags);
// Plays a whole WAVE file held in memory; the bytes are kept alive until the sound is stopped
// or replaced. Bytes that cannot be played are handled as a file that cannot be played.
void playMemory(std::shared_ptr<const QByteArray> wave, int flags);
// Opens the device for the format of a WAVE file without playing anything, so that the first
// sound of that format starts at once; nothing happens for bytes that are no playable WAVE.
void prepare(const QByteArray& wave);
// Stops whatever plays and closes the device.
void stopAll();

// What the player holds now (for tests and measurements).
struct PlayerState {
    bool deviceOpen = false;
    bool playing = false;  // samples still queued
    std::shared_ptr<const QByteArray> memory;
    int soundsStarted = 0;  // sounds handed to a device since the process started
    int defaultSounds = 0;  // of which the default sound
    int devicesOpened = 0;  // devices opened since the process started
};
PlayerState state();

// How long a device with nothing to play stays open (a test seam; five seconds).
void setIdleCloseMs(int ms);

// The sound library's file names, tried in order at the next sound (a test seam; the device is
// closed and the library loaded again).
void setLibraryNames(const std::vector<std::string>& names);

// The default sound: a short soft beep as a complete WAVE file.
QByteArray defaultSoundWave();

}  // namespace lrv::sound
