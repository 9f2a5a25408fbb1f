// The small services of the main module, through the test port and for real where it matters.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "platform/frm_msgbox.h"
#include "platform/services.h"
#include "platform/sound.h"
#include "platform_fixture.h"

namespace lrv::test {
namespace {

using namespace lrv::modMain;

// TearDown clears the program folder override and stops the player, so that neither a folder nor a
// sound carries over into the next test.
class Services : public PlatformFixture {
protected:
    void TearDown() override {
        overrideProgramDir(QString());
        sound::stopAll();
        PlatformFixture::TearDown();
    }

    void touch(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

// Exactly one trailing slash is added, and "/" stays "/"; without an override the result is the
// test program's folder, compared by canonical path.
TEST_F(Services, ProgramDirAlwaysEndsWithOneSlash) {
    struct Case {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/opt/lorvanta", "/opt/lorvanta/"}, {"/opt/lorvanta/", "/opt/lorvanta/"}, {"/", "/"}};
    for (const Case& c : cases) {
        overrideProgramDir(QString::fromLatin1(c.folder));
        EXPECT_EQ(Get_Program_Dir(), QString::fromLatin1(c.expected)) << c.folder;
    }
    // The real one: the folder of this test program.
    overrideProgramDir(QString());
    const QString real = Get_Program_Dir();
    EXPECT_TRUE(real.endsWith(QLatin1Char('/')));
    EXPECT_EQ(QDir(real).canonicalPath(),
              QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}

// An empty TMPDIR falls back to /tmp/.
TEST_F(Services, TempPathFollowsTmpdirWithTrailingSlash) {
    struct Case {
        const char* tmpdir;
        const char* expected;
    } cases[] = {{"/var/tmp", "/var/tmp/"}, {"/var/tmp/", "/var/tmp/"}, {"", "/tmp/"}};
    for (const Case& c : cases) {
        qputenv("TMPDIR", c.tmpdir);
        EXPECT_EQ(Get_Temp_Path(), QString::fromLatin1(c.expected)) << c.tmpdir;
    }
}

// Folders never count as files, even when their names match, and an empty path is false. Wildcards
// in the last part match like a listing, and a pattern inside a missing folder is false.
TEST_F(Services, FileExistsForFilesAndPatternsOnly) {
    const QString folder = makeFolder(QStringLiteral("files"));
    touch(folder + QStringLiteral("a.ger"));
    makeFolder(QStringLiteral("files/sub.ger"));
    EXPECT_TRUE(File_Exists(folder + QStringLiteral("a.ger")));
    EXPECT_FALSE(File_Exists(folder + QStringLiteral("b.ger")));
    EXPECT_FALSE(File_Exists(folder + QStringLiteral("sub.ger")));  // a folder is no file
    EXPECT_FALSE(File_Exists(QString()));
    EXPECT_TRUE(File_Exists(folder + QStringLiteral("*.ger")));
    EXPECT_TRUE(File_Exists(folder + QStringLiteral("?.ger")));
    EXPECT_FALSE(File_Exists(folder + QStringLiteral("*.vger")));
    EXPECT_FALSE(File_Exists(path(QStringLiteral("nowhere/*.ger"))));
}

// The zero-delay timer fires before the pause returns, which shows that events run while it waits;
// the fake clock lets the three seconds pass without real waiting.
TEST_F(Services, PauseEndsOnTheFakeClockAndKeepsEventsRunning) {
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    Pause_Seconds(3);
    EXPECT_TRUE(timerRan);
}

// With a clock step of 0, returning at all proves that zero and negative pauses never wait on the
// clock.
TEST_F(Services, PauseOfZeroOrLessReturnsAtOnce) {
    port.setClockStep(0);  // a clock that never moves would hang any waiting pause
    Pause_Seconds(0);
    Pause_Seconds(-2);
    SUCCEED();
}

// The clock never moves, so the pause can return only by noticing that the handler ended the
// program.
TEST_F(Services, PauseEndsWhenAHandlerEndsTheProgram) {
    port.setClockStep(0);
    QTimer::singleShot(0, [] { EndProgram(0); });
    Pause_Seconds(5);
    EXPECT_TRUE(port.ended());
}

// On the real clock the pause must last between 500 and 1500 ms, and the 100 ms timer must tick at
// least three times during it.
TEST_F(Services, OneSecondPauseOnTheRealClock) {
    port.useRealClock();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(100);
    QElapsedTimer clock;
    clock.start();
    Pause_Seconds(1);
    const qint64 ms = clock.elapsed();
    EXPECT_GE(ms, 500);
    EXPECT_LE(ms, 1500);
    EXPECT_GE(ticks, 3);  // the windows stayed alive
}

struct PageCase {
    bool online;
    const char* page;
    const char* expectedUrl;  // %1 is the program folder
};

// Online, the URL is caption 94 plus the page; offline, it is caption 95 as a file under the
// program folder. The note reads "Connecting to", caption 94, CRLF and the page; it is 2000 twips
// high in 10 pt, and it is unloaded afterwards.
TEST_F(Services, OpenWebPageOnlineOrTheOfflinePage) {
    loadCaptions();
    const QString programDir = makeFolder(QStringLiteral("program"));
    overrideProgramDir(programDir);
    const PageCase cases[] = {
        {true, "subjects.htm", "http://www.lorvanta.example/subjects.htm"},
        {true, "", "http://www.lorvanta.example/"},
        {false, "subjects.htm", "file://%1offline.htm"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.page);
        port.setOnline(c.online);
        const size_t before = port.openedUrls().size();
        QString shownText;
        int shownHeight = 0;
        qreal shownFont = 0;
        // Taken on the port's clock, so that the one-second gap before the page opens can be
        // measured.
        const double start = port.clockNow();
        // Look at the note while the pause lets events run: shown, and the page not yet open.
        QTimer::singleShot(0, [&] {
            FrmMsgBox* note = FrmMsgBox::peek();
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(port.openedUrls().size(), before) << "opened before the pause";
            shownText = note->lblMsg->text();
            shownHeight = note->heightTwips();
            shownFont = note->lblMsg->font().pointSizeF();
        });
        Open_Web_Page(QString::fromLatin1(c.page));
        ASSERT_EQ(port.openedUrls().size(), before + 1);
        EXPECT_GE(port.openedAt().back() - start, 1.0) << "the page opens after a second's pause";
        EXPECT_FALSE(shownText.isEmpty()) << "the note was up during the pause";
        QString expected = QString::fromLatin1(c.expectedUrl);
        expected.replace(QStringLiteral("%1"), programDir);
        EXPECT_EQ(port.openedUrls().back().toString(), expected);
        EXPECT_EQ(shownText, QStringLiteral("Connecting to http://www.lorvanta.example/\r\n") +
                                 QString::fromLatin1(c.page));
        EXPECT_EQ(shownHeight, 2000);
        EXPECT_DOUBLE_EQ(shownFont, 10.0);
        EXPECT_FALSE(FrmMsgBox::isLoaded());
    }
}

// A user closing the note during the pause still gets the page opened exactly once, and the note
// ends up unloaded.
TEST_F(Services, OpenWebPageSurvivesTheUserClosingTheNote) {
    loadCaptions();
    port.setOnline(true);
    QTimer::singleShot(0, [] { FrmMsgBox::get().close(); });
    Open_Web_Page(QStringLiteral("a.htm"));
    EXPECT_EQ(port.openedUrls().size(), 1u);
    EXPECT_FALSE(FrmMsgBox::isLoaded());
}

// Without captions the URL cannot be built: a "Open_Web_Page: " message is shown, nothing is
// opened, and no note is left loaded.
TEST_F(Services, OpenWebPageWithoutCaptionsReportsInsteadOfCrashing) {
    port.answerNext(MsgAnswer::OK);
    Open_Web_Page(QStringLiteral("a.htm"));
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.startsWith(QStringLiteral("Open_Web_Page: ")));
    EXPECT_TRUE(port.openedUrls().empty());
    EXPECT_FALSE(FrmMsgBox::isLoaded());
}

// Names match regardless of letter case. Each play uses the 582 bytes of click.wav from memory,
// with an empty path; the requested flags 1 become 5, and 5 stays 5, so the memory bit 4 is
// combined with OR rather than added.
TEST_F(Services, ClickResourceIsPlayedFromMemoryAsynchronously) {
    for (const char* name : {"click", "CLICK", "Click"}) {
        Play_Wave_Resource(QString::fromLatin1(name), 1);
    }
    ASSERT_EQ(port.sounds().size(), 3u);
    for (const PlayedSound& s : port.sounds()) {
        EXPECT_TRUE(s.path.isEmpty());
        EXPECT_EQ(s.bytes, 582);
        EXPECT_EQ(s.flags, 5);
    }
    ASSERT_TRUE(WaveBuffer);
    EXPECT_EQ(WaveBuffer->left(4), QByteArray("RIFF"));
    // Flags that already hold "memory" keep it once.
    Play_Wave_Resource(QStringLiteral("click"), 5);
    EXPECT_EQ(port.sounds().back().flags, 5);
}

// Unknown and empty names throw before anything plays. After "Click" has been found, every other
// name is still looked up on its own: "clic" is not taken as a prefix match, while "CLICK" plays.
TEST_F(Services, UnknownWaveResourceThrows) {
    EXPECT_THROW(Play_Wave_Resource(QStringLiteral("bang"), 1), std::runtime_error);
    EXPECT_THROW(Play_Wave_Resource(QString(), 1), std::runtime_error);
    EXPECT_TRUE(port.sounds().empty());
    // A name found once is remembered; other names are still looked up, not given its sound.
    Play_Wave_Resource(QStringLiteral("Click"), 1);
    EXPECT_THROW(Play_Wave_Resource(QStringLiteral("bang"), 1), std::runtime_error);
    EXPECT_THROW(Play_Wave_Resource(QStringLiteral("clic"), 1), std::runtime_error);
    EXPECT_THROW(Play_Wave_Resource(QString(), 1), std::runtime_error);
    Play_Wave_Resource(QStringLiteral("CLICK"), 1);
    EXPECT_EQ(port.sounds().size(), 2u);
}

// The path and flags reach the port unchanged.
TEST_F(Services, PlaySoundHandsFileAndFlagsToThePort) {
    Play_Sound(QStringLiteral("/x/y.wav"), 0);
    ASSERT_EQ(port.sounds().size(), 1u);
    EXPECT_EQ(port.sounds()[0].path, QStringLiteral("/x/y.wav"));
    EXPECT_EQ(port.sounds()[0].flags, 0);
}

// The real player behind the port: the second click cuts the first off, and the first buffer is
// released only then (never while it could still be playing).
TEST_F(Services, SecondQuickClickCutsTheFirstOffOnTheRealPlayer) {
    // A null port selects the real player; the test port is reinstalled before the skip and before
    // the second set of checks.
    installSystemPort(nullptr);
    Play_Wave_Resource(QStringLiteral("click"), 1);
    // The weak_ptr watches the first buffer without keeping it alive, so expired() later shows
    // whether the player has released it.
    std::weak_ptr<const QByteArray> first = WaveBuffer;
    sound::PlayerState state = sound::state();
    if (!state.deviceOpen) {
        installSystemPort(&port);
        GTEST_SKIP() << "no audio device, not even the dummy driver";
    }
    EXPECT_EQ(state.memory, WaveBuffer);  // the player keeps the bytes it plays
    const int started = state.soundsStarted;

    Play_Wave_Resource(QStringLiteral("click"), 1);
    state = sound::state();
    installSystemPort(&port);
    // The second click starts a new sound, the player now holds the new buffer, and the first
    // buffer is gone.
    EXPECT_EQ(state.soundsStarted, started + 1);
    EXPECT_EQ(state.memory, WaveBuffer);
    EXPECT_TRUE(first.expired());  // cut off and released
}

// Download_File runs pending events before it calls the port's handler; the handler stands in for
// the network, so port 1 is never contacted.
TEST_F(Services, DownloadLetsEventsRunFirstThenUsesThePort) {
    bool timerRan = false;
    bool ranBeforeDownload = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    port.setDownloadHandler([&](const QString&, const QString&) {
        ranBeforeDownload = timerRan;
        return true;
    });
    EXPECT_TRUE(Download_File(QStringLiteral("http://127.0.0.1:1/x"), path(QStringLiteral("x"))));
    EXPECT_TRUE(ranBeforeDownload);
}

}  // namespace
}  // namespace lrv::test
