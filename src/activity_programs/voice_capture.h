#pragma once
// The student's voice from the default input device: SDL2's audio capture, its library loaded
// when first needed (as the sound output does). Mono, 16 bit; nothing leaves memory.

#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace lrv::activity {

class VoiceCapture {
public:
    virtual ~VoiceCapture() = default;
    // Whether there is an input device to record from.
    virtual bool available() = 0;
    // Opens the default input device for `rate` samples per second and starts it. False when
    // it cannot be opened.
    virtual bool start(int rate) = 0;
    // Appends the samples captured since the last call. False when the device has failed (it
    // is then closed; what came before stays appended).
    virtual bool take(std::vector<qint16>& samples) = 0;
    // Closes the device; nothing more is captured.
    virtual void stop() = 0;
};

// The capture through SDL2: the driver SDL picks (SDL_AUDIODRIVER chooses, e.g. "disk", which
// reads the file named by SDL_DISKAUDIOFILEIN). The library's audio part is started for each
// use and ended after it, so that it holds no device while nobody records.
std::unique_ptr<VoiceCapture> makeSdlCapture();

// How the activity windows get their capture (a test seam; SDL by default, an empty function
// puts the default back).
using CaptureFactory = std::function<std::unique_ptr<VoiceCapture>()>;
void setCaptureFactory(CaptureFactory factory);
std::unique_ptr<VoiceCapture> makeCapture();

}  // namespace lrv::activity
