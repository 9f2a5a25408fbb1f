#include "platform/sound.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>
#include <cmath>

#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::sound {

namespace {

struct Player {
    bool initTried = false;
    bool initOk = false;
    SDL_AudioDeviceID device = 0;
    std::shared_ptr<const QByteArray> memory;
    int started = 0;
    int defaults = 0;
};

Player& player() {
    static Player p;
    return p;
}

bool ensureAudio() {
    Player& p = player();
    if (!p.initTried) {
        p.initTried = true;
        SDL_SetMainReady();
        p.initOk = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return p.initOk;
}

void closeDevice() {
    Player& p = player();
    if (p.device != 0) {
        SDL_CloseAudioDevice(p.device);
        p.device = 0;
    }
    p.memory.reset();
}

// Decoded samples of a WAVE file; empty when the bytes are no playable WAVE.
struct Decoded {
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    ~Decoded() {
        if (samples != nullptr) {
            SDL_FreeWAV(samples);
        }
    }
    bool ok() const { return samples != nullptr && length > 0; }
};

void decode(const QByteArray& bytes, Decoded& out) {
    if (bytes.isEmpty()) {
        return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        return;
    }
    if (SDL_LoadWAV_RW(rw, 1, &out.spec, &out.samples, &out.length) == nullptr) {
        out.samples = nullptr;
        out.length = 0;
    }
}

// Plays decoded samples on a fresh device; returns false when no device could be opened.
bool start(const Decoded& sound, std::shared_ptr<const QByteArray> keep) {
    Player& p = player();
    closeDevice();
    if (!ensureAudio()) {
        return false;
    }
    SDL_AudioSpec wanted = sound.spec;
    wanted.callback = nullptr;  // samples are queued
    wanted.userdata = nullptr;
    // The device takes the sound's own format, so the queued bytes need no conversion.
    p.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (p.device == 0) {
        return false;
    }
    if (SDL_QueueAudio(p.device, sound.samples, sound.length) != 0) {
        closeDevice();
        return false;
    }
    p.memory = std::move(keep);
    ++p.started;
    SDL_PauseAudioDevice(p.device, 0);
    return true;
}

// Waits until the device has played what was queued, letting window events run; never longer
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
    const SDL_AudioDeviceID mine = p.device;
    // A handler running in between may start another sound, which cuts this one off.
    while (p.device == mine && SDL_GetQueuedAudioSize(mine) > 0 && clock.elapsed() < limitMs) {
        DoEvents();
        QThread::msleep(5);
    }
    if (p.device != mine) {
        return;
    }
    // The last queued bytes are in the device's buffer now: let them out before closing.
    const Uint32 bufferMs = 1000u * sound.spec.samples / std::max(1, sound.spec.freq);
    QThread::msleep(std::min<Uint32>(bufferMs, 200));
    closeDevice();
}

void play(const QByteArray& bytes, std::shared_ptr<const QByteArray> keep, int flags) {
    Decoded sound;
    decode(bytes, sound);
    bool isDefault = false;
    if (!sound.ok()) {
        if ((flags & SoundFlags::NoDefault) != 0) {
            closeDevice();
            return;
        }
        static const QByteArray fallback = defaultSoundWave();
        decode(fallback, sound);
        keep.reset();
        isDefault = true;
        if (!sound.ok()) {
            return;
        }
    }
    if (!start(sound, std::move(keep))) {
        return;
    }
    if (isDefault) {
        ++player().defaults;
    }
    if ((flags & SoundFlags::Async) == 0) {
        waitUntilPlayed(sound);
    }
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

void playFile(const QString& path, int flags) {
    QByteArray bytes;
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
    }
    play(bytes, nullptr, flags);
}

void playMemory(std::shared_ptr<const QByteArray> wave, int flags) {
    const QByteArray bytes = wave ? *wave : QByteArray();
    play(bytes, std::move(wave), flags);
}

void stopAll() {
    closeDevice();
}

PlayerState state() {
    const Player& p = player();
    PlayerState s;
    s.deviceOpen = p.device != 0;
    s.playing = p.device != 0 && SDL_GetQueuedAudioSize(p.device) > 0;
    s.memory = p.memory;
    s.soundsStarted = p.started;
    s.defaultSounds = p.defaults;
    return s;
}

}  // namespace lrv::sound
