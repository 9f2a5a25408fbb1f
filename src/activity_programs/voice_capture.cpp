/*
 * Loads SDL2 at run time and records mono 16-bit samples from the default input device through it,
 * behind the VoiceCapture interface. One SdlCaptureLib per process holds the looked-up function
 * pointers. Each SdlCapture reaches it through captureLib, starts SDL's audio subsystem in begin
 * and quits it in end; every successful begin is paired with one end, made in available, in a
 * failed start, or in stop. makeCapture returns a capture from the factory given to
 * setCaptureFactory when one is set, and an SDL one otherwise.
 */
#include "activity_programs/voice_capture.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

#include "platform/dynamic_library.h"

namespace lrv::activity {

namespace {

struct SdlCaptureLib {
    DynamicLibrary library{{"libSDL2-2.0.so.0"}, "recording"};
// Declares a member of the function's pointer type, initialised from the library by the function's
// name as a string. Members are initialised in declaration order, so library is loaded before any
// lookup.
#define LRV_SDL(name) decltype(&::name) name = library.function<decltype(::name)>(#name)
    LRV_SDL(SDL_SetMainReady);
    LRV_SDL(SDL_SetHint);
    LRV_SDL(SDL_InitSubSystem);
    LRV_SDL(SDL_QuitSubSystem);
    LRV_SDL(SDL_GetNumAudioDevices);
    LRV_SDL(SDL_OpenAudioDevice);
    LRV_SDL(SDL_CloseAudioDevice);
    LRV_SDL(SDL_PauseAudioDevice);
    LRV_SDL(SDL_DequeueAudio);
    LRV_SDL(SDL_GetAudioDeviceStatus);
    LRV_SDL(SDL_GetError);
#undef LRV_SDL
    // True only when all eleven pointers are non-null; captureLib hands out nothing otherwise.
    bool complete = SDL_SetMainReady && SDL_SetHint && SDL_InitSubSystem && SDL_QuitSubSystem &&
                    SDL_GetNumAudioDevices && SDL_OpenAudioDevice && SDL_CloseAudioDevice &&
                    SDL_PauseAudioDevice && SDL_DequeueAudio && SDL_GetAudioDeviceStatus &&
                    SDL_GetError;
};

// The library is loaded on the first call and kept for the life of the process, as a
// function-local static initialised once. An incomplete load is reported on stderr once, and every
// call then returns null.
SdlCaptureLib* captureLib() {
    static std::unique_ptr<SdlCaptureLib> lib = [] {
        auto made = std::make_unique<SdlCaptureLib>();
        if (!made->complete) {
            std::fprintf(stderr, "%s\n", made->library.error().c_str());
        }
        return made;
    }();
    return lib->complete ? lib.get() : nullptr;
}

class SdlCapture : public VoiceCapture {
public:
    ~SdlCapture() override { stop(); }

    // Starts the audio subsystem only to count recording devices (the 1 asks for capture devices),
    // then quits it again, so no device is held afterwards.
    bool available() override {
        if (!begin()) {
            return false;
        }
        const bool any = m_lib->SDL_GetNumAudioDevices(1) > 0;
        end();
        return any;
    }

    // Any earlier device is closed first, so a second start does not leave one open. It asks for
    // `rate` per second, signed 16-bit samples in native byte order, one channel and 512-sample
    // buffers. With no changes allowed (the 0), SDL converts to that spec, so samples arrive as
    // asked.
    bool start(int rate) override {
        stop();
        if (!begin()) {
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 512;
        SDL_AudioSpec got{};
        m_device = m_lib->SDL_OpenAudioDevice(nullptr, 1, &wanted, &got, 0);
        if (m_device == 0) {
            std::fprintf(stderr, "recording: %s\n", m_lib->SDL_GetError());
            end();
            return false;
        }
        // Devices open paused; unpausing makes the capture queue start filling.
        m_lib->SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    // Drains SDL's queue in reads of 4096 bytes (2048 samples) until a read comes back short,
    // which means the queue is empty. `got` counts bytes, so it is divided by the sample size.
    bool take(std::vector<qint16>& samples) override {
        if (m_device == 0) {
            return false;
        }
        qint16 buffer[2048];
        for (;;) {
            const Uint32 got = m_lib->SDL_DequeueAudio(m_device, buffer, sizeof buffer);
            samples.insert(samples.end(), buffer, buffer + got / sizeof(qint16));
            if (got < sizeof buffer) {
                break;
            }
        }
        // A device that is unplugged or whose server goes away is stopped by SDL.
        if (m_lib->SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED) {
            stop();
            return false;
        }
        return true;
    }

    // end runs only when a device was open, which matches the begin of a successful start. Calling
    // stop twice, or on a capture never started, does nothing.
    void stop() override {
        if (m_device != 0) {
            m_lib->SDL_CloseAudioDevice(m_device);
            m_device = 0;
            end();
        }
    }

private:
    // Each success adds one user to SDL's audio subsystem, and end must follow each one. SDL is
    // told that main needs no setup, and it is told not to install its own signal handlers.
    bool begin() {
        m_lib = captureLib();
        if (m_lib == nullptr) {
            return false;
        }
        m_lib->SDL_SetMainReady();
        m_lib->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (m_lib->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "recording: %s\n", m_lib->SDL_GetError());
            return false;  // SDL has undone its count of users itself
        }
        return true;
    }
    void end() { m_lib->SDL_QuitSubSystem(SDL_INIT_AUDIO); }

    SdlCaptureLib* m_lib = nullptr;
    SDL_AudioDeviceID m_device = 0;
};

// A function-local static exists before any call reaches it, whatever the order of static
// initialisation.
CaptureFactory& factory() {
    static CaptureFactory f;
    return f;
}

}  // namespace

std::unique_ptr<VoiceCapture> makeSdlCapture() {
    return std::make_unique<SdlCapture>();
}

void setCaptureFactory(CaptureFactory f) {
    factory() = std::move(f);
}

// An empty std::function tests false, so setting one brings SDL capture back.
std::unique_ptr<VoiceCapture> makeCapture() {
    return factory() ? factory()() : makeSdlCapture();
}

}  // namespace lrv::activity
