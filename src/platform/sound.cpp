#include "platform/sound.h"

namespace lrv::sound {

// Filled in with the SDL2 player.
void playFile(const QString& path, int flags) {
    (void)path;
    (void)flags;
}

void playMemory(std::shared_ptr<const QByteArray> wave, int flags) {
    (void)wave;
    (void)flags;
}

void stopAll() {}

}  // namespace lrv::sound
