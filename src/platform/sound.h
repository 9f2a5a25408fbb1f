#pragma once
// Sound output on the desktop's sound server (SDL2 audio).

#include <QByteArray>
#include <QString>
#include <memory>

namespace lrv::sound {

// Plays a WAVE file; synchronous unless flags hold Async (1).
void playFile(const QString& path, int flags);
// Plays a whole WAVE file held in memory; the bytes are kept alive while they play.
void playMemory(std::shared_ptr<const QByteArray> wave, int flags);
// Stops whatever plays and closes the device.
void stopAll();

}  // namespace lrv::sound
