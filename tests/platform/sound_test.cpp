// The real sound player on SDL's dummy driver: every kind of file returns, nothing hangs, a file
// that cannot be played gives the default sound, and the bytes of a sound live while it plays.

#include <gtest/gtest.h>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <functional>

#include "platform/sound.h"
#include "platform/system_port.h"
#include "platform_fixture.h"

namespace lrv::test {
namespace {

class Sound : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        sound::stopAll();
    }
    void TearDown() override {
        sound::stopAll();
        PlatformFixture::TearDown();
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }

    static QByteArray click() {
        QFile f(QStringLiteral(":/sounds/click.wav"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // `ms` milliseconds of silence: 16-bit mono at `rate` samples a second.
    static QByteArray silence(int ms, quint32 rate = 44100) {
        const quint32 dataBytes = rate * 2u * static_cast<quint32>(ms) / 1000u;
        QByteArray wave;
        QDataStream out(&wave, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("RIFF", 4);
        out << quint32(36 + dataBytes);
        out.writeRawData("WAVEfmt ", 8);
        out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
            << quint16(16);
        out.writeRawData("data", 4);
        out << dataBytes;
        wave.append(QByteArray(static_cast<qsizetype>(dataBytes), '\0'));
        return wave;
    }

    // Runs events until `done` holds or `ms` milliseconds have passed.
    static void runEvents(
        int ms, const std::function<bool()>& done = [] { return false; }) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    // A WAVE header that announces no samples.
    static QByteArray emptyWave() {
        QByteArray wave = click().left(44);
        wave[40] = wave[41] = wave[42] = wave[43] = 0;
        wave[4] = 36;
        wave[5] = wave[6] = wave[7] = 0;
        return wave;
    }
};

TEST_F(Sound, DefaultSoundIsAShortValidWave) {
    const QByteArray wave = sound::defaultSoundWave();
    EXPECT_EQ(wave.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wave.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_GT(wave.size(), 1000);
    EXPECT_LT(wave.size(), 44100 * 2 / 2);  // under half a second
}

TEST_F(Sound, SynchronousPlayReturnsAfterTheSoundWithEventsRunning) {
    const QString file = write(QStringLiteral("click.wav"), click());
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    const int before = sound::state().soundsStarted;
    const bool heard = sound::playFile(file, SoundFlags::Sync);
    const sound::PlayerState after = sound::state();
    if (after.soundsStarted == before) {
        GTEST_SKIP() << "no audio device, not even the dummy driver";
    }
    EXPECT_TRUE(heard);
    EXPECT_FALSE(after.playing);  // played to the end
    EXPECT_EQ(after.defaultSounds, 0);
    EXPECT_TRUE(timerRan);
}

// Made ready ahead (after the main window is drawn), the device is open before the first click,
// and the click plays on it without opening another; nothing plays while it waits.
TEST_F(Sound, APreparedDeviceServesTheFirstSoundWithoutOpeningAnother) {
    const auto wave = std::make_shared<const QByteArray>(click());
    const int before = sound::state().soundsStarted;
    sound::playMemory(wave, SoundFlags::Async);
    if (sound::state().soundsStarted == before) {
        GTEST_SKIP() << "no audio device, not even the dummy driver";
    }
    sound::stopAll();
    const int opened = sound::state().devicesOpened;
    const int started = sound::state().soundsStarted;
    sound::prepare(QByteArray("no wave at all"));
    EXPECT_EQ(sound::state().devicesOpened, opened);
    EXPECT_FALSE(sound::state().deviceOpen);
    sound::prepare(click());
    EXPECT_EQ(sound::state().devicesOpened, opened + 1);
    EXPECT_TRUE(sound::state().deviceOpen);
    EXPECT_FALSE(sound::state().playing);
    EXPECT_EQ(sound::state().soundsStarted, started);
    sound::playMemory(wave, SoundFlags::Async);
    EXPECT_EQ(sound::state().soundsStarted, started + 1);
    EXPECT_EQ(sound::state().devicesOpened, opened + 1);
}

// An open device costs the sound library's thread a wake-up for every buffer of silence: one with
// nothing to play for a while is closed, never while a sound plays, and the user's next input
// opens it again before the click that may follow; the program's own events do not.
TEST_F(Sound, ADeviceIdleForAWhileIsClosedAndTheUsersNextInputOpensItAgain) {
    sound::setIdleCloseMs(200);
    struct Restore {
        ~Restore() { sound::setIdleCloseMs(5000); }
    } restore;
    // Longer than the idle time: closing it while it plays would cut it off.
    sound::playMemory(std::make_shared<const QByteArray>(silence(700)), SoundFlags::Async);
    if (!sound::state().deviceOpen) {
        GTEST_SKIP() << "no audio device, not even the dummy driver";
    }
    const int opened = sound::state().devicesOpened;
    runEvents(450);
    EXPECT_TRUE(sound::state().playing);
    EXPECT_TRUE(sound::state().deviceOpen);
    runEvents(3000, [] { return !sound::state().deviceOpen; });
    ASSERT_FALSE(sound::state().deviceOpen);

    QWidget window;
    window.resize(100, 100);
    window.show();
    QMouseEvent sent(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &sent);
    runEvents(50);
    EXPECT_FALSE(sound::state().deviceOpen);

    const int started = sound::state().soundsStarted;
    QTest::keyClick(&window, Qt::Key_Shift);
    runEvents(50);
    EXPECT_TRUE(sound::state().deviceOpen);
    EXPECT_EQ(sound::state().devicesOpened, opened + 1);
    EXPECT_FALSE(sound::state().playing);
    sound::playMemory(std::make_shared<const QByteArray>(silence(100)), SoundFlags::Async);
    EXPECT_EQ(sound::state().soundsStarted, started + 1);
    EXPECT_EQ(sound::state().devicesOpened, opened + 1);

    // A sound of another format started by the same input keeps its device.
    runEvents(3000, [] { return !sound::state().deviceOpen; });
    ASSERT_FALSE(sound::state().deviceOpen);
    QTest::keyClick(&window, Qt::Key_Shift);
    const auto other = std::make_shared<const QByteArray>(silence(600, 22050));
    sound::playMemory(other, SoundFlags::Async);
    runEvents(50);
    EXPECT_TRUE(sound::state().playing);
    EXPECT_EQ(sound::state().memory, other);
}

TEST_F(Sound, TheProgramStillEndsOnTheTerminateSignalOnceSoundsHavePlayed) {
    sound::playMemory(std::make_shared<QByteArray>(click()), SoundFlags::Async);
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

TEST_F(Sound, WithoutASoundDeviceNothingPlaysNothingFailsAndNothingWaits) {
    // A process of its own, whose sound output never started: a machine without sound.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString file = write(QStringLiteral("click.wav"), click());
    EXPECT_EXIT(
        {
            qputenv("SDL_AUDIODRIVER", "no-such-driver");
            // Whoever plays learns that nothing was heard.
            bool heard = false;
            for (int i = 0; i < 3; ++i) {
                heard = sound::playFile(file, SoundFlags::Sync) || heard;
                heard =
                    sound::playFile(path(QStringLiteral("missing.wav")), SoundFlags::Sync) || heard;
                sound::playMemory(std::make_shared<QByteArray>(click()), SoundFlags::Async);
            }
            const sound::PlayerState state = sound::state();
            std::_Exit(
                !heard && state.soundsStarted == 0 && !state.deviceOpen && !state.memory ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The sound library is loaded at the first sound; a machine without it plays nothing, says why
// once on stderr, and works on. Loaded again, it plays.
TEST_F(Sound, WithoutTheSoundLibraryNothingPlaysAndNothingFails) {
    const QString file = write(QStringLiteral("click.wav"), click());
    ::testing::internal::CaptureStderr();
    sound::setLibraryNames({"liblrv-no-such-sound.so.0"});
    const int startedBefore = sound::state().soundsStarted;
    EXPECT_FALSE(sound::playFile(file, SoundFlags::Sync));
    EXPECT_FALSE(sound::playFile(path(QStringLiteral("missing.wav")), SoundFlags::Sync));
    sound::playMemory(std::make_shared<QByteArray>(click()), SoundFlags::Async);
    sound::prepare(click());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sound::state().soundsStarted, startedBefore);
    EXPECT_FALSE(sound::state().deviceOpen);
    EXPECT_NE(said.find("liblrv-no-such-sound.so.0"), std::string::npos) << said;
    EXPECT_NE(said.find("sound"), std::string::npos) << said;

    sound::setLibraryNames({"liblrv-no-such-sound.so.0", "libSDL2-2.0.so.0"});
    EXPECT_TRUE(sound::playFile(file, SoundFlags::Async));
    EXPECT_EQ(sound::state().soundsStarted, startedBefore + 1);
}

TEST_F(Sound, UnplayableFilesPlayTheDefaultSound) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool create;
    } cases[] = {
        {"missing.wav", {}, false},
        {"text.wav", QByteArray("this is no sound at all\r\n"), true},
        {"empty.wav", {}, true},
        {"nodata.wav", emptyWave(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.create ? write(QString::fromLatin1(c.name), c.bytes)
                                      : path(QString::fromLatin1(c.name));
        const sound::PlayerState before = sound::state();
        const bool heard = sound::playFile(file, SoundFlags::Sync);
        const sound::PlayerState after = sound::state();
        if (after.soundsStarted == before.soundsStarted) {
            GTEST_SKIP() << "no audio device, not even the dummy driver";
        }
        EXPECT_TRUE(heard) << "the default sound was heard";
        EXPECT_EQ(after.defaultSounds, before.defaultSounds + 1);
        EXPECT_FALSE(after.playing);

        // Told not to, it plays nothing at all, and says so.
        EXPECT_FALSE(sound::playFile(file, SoundFlags::Sync | SoundFlags::NoDefault));
        EXPECT_EQ(sound::state().soundsStarted, after.soundsStarted);
    }
}

TEST_F(Sound, MemoryStaysAliveWhilePlayingAndIsReleasedWhenStopped) {
    auto wave = std::make_shared<const QByteArray>(click());
    std::weak_ptr<const QByteArray> watch = wave;
    sound::playMemory(std::move(wave), SoundFlags::Async | SoundFlags::Memory);
    if (!sound::state().deviceOpen) {
        GTEST_SKIP() << "no audio device, not even the dummy driver";
    }
    EXPECT_FALSE(watch.expired());
    sound::stopAll();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(sound::state().deviceOpen);
}

TEST_F(Sound, ANewSoundCutsOffTheOnePlaying) {
    // The default sound lasts far longer than the click.
    auto first = std::make_shared<const QByteArray>(sound::defaultSoundWave());
    std::weak_ptr<const QByteArray> watchFirst = first;
    sound::playMemory(std::move(first), SoundFlags::Async);
    if (!sound::state().deviceOpen) {
        GTEST_SKIP() << "no audio device, not even the dummy driver";
    }
    auto second = std::make_shared<const QByteArray>(click());
    sound::playMemory(second, SoundFlags::Async);
    EXPECT_TRUE(watchFirst.expired());
    EXPECT_EQ(sound::state().memory, second);
}

TEST_F(Sound, NullOrBrokenMemoryNeverFails) {
    sound::playMemory(nullptr, SoundFlags::Sync | SoundFlags::Memory);
    sound::playMemory(std::make_shared<const QByteArray>("RIFF"), SoundFlags::Async);
    sound::stopAll();
    SUCCEED();
}

}  // namespace
}  // namespace lrv::test
