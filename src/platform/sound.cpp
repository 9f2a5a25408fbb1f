#include "platform/sound.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <cstdio>

#include "platform/dynamic_library.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::sound {

namespace {

std::vector<std::string> g_libraryNames = {"libSDL2-2.0.so.0"};

// The sound library and what it pulls in (the sound server's client, codecs, X and D-Bus
// pieces) are loaded at the first sound, not resolved at every start before the first window.
struct Sdl {
    DynamicLibrary library{g_libraryNames, "sound"};
#define LRV_SDL(name) decltype(&::name) name = library.function<decltype(::name)>(#name)
    LRV_SDL(SDL_SetMainReady);
    LRV_SDL(SDL_SetHint);
    LRV_SDL(SDL_InitSubSystem);
    LRV_SDL(SDL_OpenAudioDevice);
    LRV_SDL(SDL_CloseAudioDevice);
    LRV_SDL(SDL_PauseAudioDevice);
    LRV_SDL(SDL_QueueAudio);
    LRV_SDL(SDL_ClearQueuedAudio);
    LRV_SDL(SDL_GetQueuedAudioSize);
    LRV_SDL(SDL_RWFromConstMem);
    LRV_SDL(SDL_LoadWAV_RW);
    LRV_SDL(SDL_FreeWAV);
#undef LRV_SDL
    bool complete = SDL_SetMainReady && SDL_SetHint && SDL_InitSubSystem && SDL_OpenAudioDevice &&
                    SDL_CloseAudioDevice && SDL_PauseAudioDevice && SDL_QueueAudio &&
                    SDL_ClearQueuedAudio && SDL_GetQueuedAudioSize && SDL_RWFromConstMem &&
                    SDL_LoadWAV_RW && SDL_FreeWAV;
};

std::unique_ptr<Sdl>& sdlSlot() {
    static std::unique_ptr<Sdl> slot;
    return slot;
}

// Null when the library cannot be had: then nothing plays, as without a sound card; the reason
// is printed once.
Sdl* sdl() {
    std::unique_ptr<Sdl>& slot = sdlSlot();
    if (!slot) {
        slot = std::make_unique<Sdl>();
        if (!slot->complete) {
            std::fprintf(stderr, "%s\n", slot->library.error().c_str());
        }
    }
    return slot->complete ? slot.get() : nullptr;
}

struct Player {
    bool initTried = false;
    bool initOk = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec deviceSpec{};  // the format the device was opened for
    qint64 failedAtMs = -1;      // when opening a device last failed
    std::shared_ptr<const QByteArray> memory;
    int started = 0;
    int defaults = 0;
    int opened = 0;
};

Player& player() {
    static Player p;
    return p;
}

qint64 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

bool ensureAudio() {
    Player& p = player();
    if (!p.initTried) {
        p.initTried = true;
        Sdl* lib = sdl();
        if (lib == nullptr) {
            return false;
        }
        lib->SDL_SetMainReady();
        // The program ends on the desktop's terminate signal as any other; SDL would turn it into
        // a quit event that nobody reads.
        lib->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        p.initOk = lib->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return p.initOk;
}

void closeDevice() {
    Player& p = player();
    if (p.device != 0) {
        sdlSlot()->SDL_CloseAudioDevice(p.device);
        p.device = 0;
    }
    p.memory.reset();
}

bool deviceFor(const SDL_AudioSpec& format);

int g_idleCloseMs = 5000;

// An open device keeps the sound library's thread waking for every buffer of silence, and the
// sound server's stream running. A device with nothing to play for a while is closed, and opened
// again at the user's next move of the pointer or key, before the click that may follow it.
class IdleCloser : public QObject {
public:
    IdleCloser() : QObject(QCoreApplication::instance()) {
        m_checks.callOnTimeout(this, &IdleCloser::check);
    }

    // Null without an application object, or off its thread: then the device stays open.
    static IdleCloser* instance() {
        static QPointer<IdleCloser> closer;
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || QThread::currentThread() != app->thread()) {
            return nullptr;
        }
        if (closer.isNull()) {
            closer = new IdleCloser;
        }
        return closer.data();
    }

    void busy() {
        m_lastBusyMs = nowMs();
        stopWatching();
        m_checks.start(std::max(10, g_idleCloseMs / 5));
    }

    void closed() {
        m_checks.stop();
        stopWatching();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                // Only the user's own input: a widget moved under a still pointer sends events too.
                if (event->spontaneous() && m_watching) {
                    stopWatching();
                    // Opened after this event is handled; the press that plays a sound opens it
                    // itself.
                    QTimer::singleShot(0, this, [format = m_format] {
                        if (player().device == 0) {
                            deviceFor(format);
                        }
                    });
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check() {
        Player& p = player();
        if (p.device == 0) {
            m_checks.stop();
            return;
        }
        if (sdlSlot()->SDL_GetQueuedAudioSize(p.device) > 0) {
            m_lastBusyMs = nowMs();
            return;
        }
        if (nowMs() - m_lastBusyMs < g_idleCloseMs) {
            return;
        }
        m_format = p.deviceSpec;
        closeDevice();
        m_checks.stop();
        m_watching = true;
        QCoreApplication::instance()->installEventFilter(this);
    }

    void stopWatching() {
        if (m_watching) {
            m_watching = false;
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }

    QTimer m_checks;
    qint64 m_lastBusyMs = 0;
    SDL_AudioSpec m_format{};
    bool m_watching = false;
};

void deviceBusy() {
    if (IdleCloser* closer = IdleCloser::instance()) {
        closer->busy();
    }
}

// Closes the device for good (until the next sound or preparation).
void closeDeviceForGood() {
    closeDevice();
    if (IdleCloser* closer = IdleCloser::instance()) {
        closer->closed();
    }
}

// Decoded samples of a WAVE file; empty when the bytes are no playable WAVE.
struct Decoded {
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    ~Decoded() {
        if (samples != nullptr) {
            sdlSlot()->SDL_FreeWAV(samples);
        }
    }
    bool ok() const { return samples != nullptr && length > 0; }
};

void decode(const QByteArray& bytes, Decoded& out) {
    Sdl* lib = bytes.isEmpty() ? nullptr : sdl();
    if (lib == nullptr) {
        return;
    }
    SDL_RWops* rw = lib->SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        return;
    }
    if (lib->SDL_LoadWAV_RW(rw, 1, &out.spec, &out.samples, &out.length) == nullptr) {
        out.samples = nullptr;
        out.length = 0;
    }
}

bool sameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

// A device for the sound's format. The open device is kept while the format stays the same:
// opening and closing one costs tens of milliseconds, too long for a click.
bool deviceFor(const SDL_AudioSpec& format) {
    Player& p = player();
    if (p.device != 0 && sameFormat(p.deviceSpec, format)) {
        return true;
    }
    closeDevice();
    if (!ensureAudio()) {
        return false;
    }
    // Without a sound card every attempt costs time (and the driver's complaints): try again
    // only after a while.
    if (p.failedAtMs >= 0 && nowMs() - p.failedAtMs < 10000) {
        return false;
    }
    SDL_AudioSpec wanted = format;
    wanted.samples = 512;       // a short buffer: the click starts at once and cuts off cleanly
    wanted.callback = nullptr;  // samples are queued
    wanted.userdata = nullptr;
    // The device is asked for the sound's own format; SDL converts if the hardware differs.
    p.device = sdlSlot()->SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (p.device == 0) {
        p.failedAtMs = nowMs();
        return false;
    }
    p.failedAtMs = -1;
    p.deviceSpec = wanted;
    ++p.opened;
    deviceBusy();
    return true;
}

// Plays decoded samples, cutting off whatever plays; false when no device could be had.
bool start(const Decoded& sound, std::shared_ptr<const QByteArray> keep) {
    Player& p = player();
    if (!deviceFor(sound.spec)) {
        return false;
    }
    sdlSlot()->SDL_PauseAudioDevice(p.device, 1);
    sdlSlot()->SDL_ClearQueuedAudio(p.device);
    p.memory.reset();
    if (sdlSlot()->SDL_QueueAudio(p.device, sound.samples, sound.length) != 0) {
        closeDevice();
        return false;
    }
    p.memory = std::move(keep);
    ++p.started;
    sdlSlot()->SDL_PauseAudioDevice(p.device, 0);
    deviceBusy();
    return true;
}

// Waits until the device has played what was queued; windows repaint meanwhile, but clicks and
// keys wait, since a synchronous sound holds the caller until it ends. Never longer
// than the sound's length plus a margin, so that a stalled device cannot hang the program.
void waitUntilPlayed(const Decoded& sound) {
    const int frameBytes =
        SDL_AUDIO_BITSIZE(sound.spec.format) / 8 * std::max<int>(1, sound.spec.channels);
    const double seconds =
        double(sound.length) / std::max(1, frameBytes) / std::max(1, sound.spec.freq);
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = static_cast<qint64>(seconds * 1000.0) + 2000;
    Player& p = player();
    const int mine = p.started;
    // A timer running in between may start another sound, which cuts this one off.
    auto stillMine = [&p, mine] { return p.device != 0 && p.started == mine; };
    while (stillMine() && sdlSlot()->SDL_GetQueuedAudioSize(p.device) > 0 &&
           clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    if (!stillMine()) {
        return;
    }
    // The last bytes are in the device's own buffer now: let them out.
    const Uint32 bufferMs = 1000u * p.deviceSpec.samples / std::max(1, p.deviceSpec.freq) + 1;
    QThread::msleep(std::min<Uint32>(bufferMs, 100));
    sdlSlot()->SDL_ClearQueuedAudio(p.device);
    p.memory.reset();
}

bool play(const QByteArray& bytes, std::shared_ptr<const QByteArray> keep, int flags) {
    Decoded sound;
    decode(bytes, sound);
    bool isDefault = false;
    if (!sound.ok()) {
        if ((flags & SoundFlags::NoDefault) != 0) {
            if (player().device != 0) {
                sdlSlot()->SDL_ClearQueuedAudio(player().device);
            }
            player().memory.reset();
            return false;
        }
        static const QByteArray fallback = defaultSoundWave();
        decode(fallback, sound);
        keep.reset();
        isDefault = true;
        if (!sound.ok()) {
            return false;
        }
    }
    if (!start(sound, std::move(keep))) {
        return false;
    }
    if (isDefault) {
        ++player().defaults;
    }
    if ((flags & SoundFlags::Async) == 0) {
        waitUntilPlayed(sound);
    }
    return true;
}

void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

}  // namespace

QByteArray defaultSoundWave() {
    // 120 ms of a soft 880 Hz tone, faded in and out so that it does not pop.
    constexpr int rate = 44100;
    constexpr int count = rate * 12 / 100;
    QByteArray data;
    data.reserve(count * 2);
    for (int n = 0; n < count; ++n) {
        const double t = double(n) / rate;
        const double edge = std::min({1.0, n / 400.0, (count - 1 - n) / 400.0});
        const double value = 0.3 * edge * std::sin(2.0 * M_PI * 880.0 * t);
        put16(data, static_cast<quint16>(static_cast<qint16>(std::lround(value * 32767))));
    }
    QByteArray wave("RIFF");
    put32(wave, 36 + data.size());
    wave.append("WAVEfmt ");
    put32(wave, 16);
    put16(wave, 1);  // PCM
    put16(wave, 1);  // mono
    put32(wave, rate);
    put32(wave, rate * 2);
    put16(wave, 2);
    put16(wave, 16);
    wave.append("data");
    put32(wave, data.size());
    wave.append(data);
    return wave;
}

bool playFile(const QString& path, int flags) {
    QByteArray bytes;
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
    }
    return play(bytes, nullptr, flags);
}

void playMemory(std::shared_ptr<const QByteArray> wave, int flags) {
    const QByteArray bytes = wave ? *wave : QByteArray();
    play(bytes, std::move(wave), flags);
}

void prepare(const QByteArray& wave) {
    Decoded sound;
    decode(wave, sound);
    if (sound.ok()) {
        deviceFor(sound.spec);  // opened paused: nothing plays
    }
}

void stopAll() {
    closeDeviceForGood();
}

void setIdleCloseMs(int ms) {
    g_idleCloseMs = ms;
}

void setLibraryNames(const std::vector<std::string>& names) {
    closeDeviceForGood();
    Player& p = player();
    p.initTried = false;
    p.initOk = false;
    p.failedAtMs = -1;
    g_libraryNames = names;
    sdlSlot().reset();
}

PlayerState state() {
    const Player& p = player();
    PlayerState s;
    s.deviceOpen = p.device != 0;
    s.playing = p.device != 0 && sdlSlot()->SDL_GetQueuedAudioSize(p.device) > 0;
    s.memory = p.memory;
    s.soundsStarted = p.started;
    s.defaultSounds = p.defaults;
    s.devicesOpened = p.opened;
    return s;
}

}  // namespace lrv::sound
