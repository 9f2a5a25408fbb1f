// Say it aloud: a real capture through SDL's file-backed driver (the samples known), no input
// device, a device failing mid-recording, the key, the five-second cap, the model played first
// and the two waveforms on one time scale.

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTest>
#include <cmath>

#include "activities/program_fixture.h"
#include "activities/study_set.h"
#include "activity_programs/flashcards_window.h"
#include "activity_programs/voice_capture.h"
#include "activity_programs/writing_window.h"

namespace lrv::test {
namespace {

using namespace lrv::activity;

// A capture that hands out the chunks it was given, one per take, and then fails or gives
// nothing more.
struct Script {
    // chunks hands out one entry per successful take, in order.
    std::vector<std::vector<qint16>> chunks;
    bool available = true;
    // starts decides whether start succeeds, and available is what available() reports.
    bool starts = true;
    // Once every chunk has been handed out, failAtEnd makes take close the capture and report
    // failure; without it, take keeps succeeding with nothing added.
    bool failAtEnd = false;
    // takes counts every take on an open capture, including those past the last chunk, so tests
    // can wait for it to reach a value.
    int takes = 0;
    // opened and closed count successful starts and real closes, so a test can check that every
    // open was closed.
    int opened = 0;
    int closed = 0;
};

// The capture holds the Script through a shared pointer, so the test keeps reading the counters
// after the panel has built and owns the capture.
class ScriptedCapture : public VoiceCapture {
public:
    explicit ScriptedCapture(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    bool available() override { return m_script->available; }
    // A refused start leaves m_open false, and every later take then returns false without
    // touching the Script.
    bool start(int rate) override {
        EXPECT_EQ(rate, VoicePanel::kRate);
        m_open = m_script->starts;
        m_script->opened += m_open ? 1 : 0;
        return m_open;
    }
    // Samples are appended to the caller's vector rather than replacing it, so successive takes
    // build one recording.
    bool take(std::vector<qint16>& samples) override {
        if (!m_open) {
            return false;
        }
        // The counter is incremented even when no chunk is left, which is what lets takes pass the
        // number of chunks.
        const size_t k = size_t(m_script->takes++);
        if (k < m_script->chunks.size()) {
            samples.insert(samples.end(), m_script->chunks[k].begin(), m_script->chunks[k].end());
            return true;
        }
        // The capture closes itself before reporting failure, so closed has already caught up with
        // opened when the panel reacts.
        if (m_script->failAtEnd) {
            stop();
            return false;
        }
        return true;
    }
    // Only an open capture is counted as closed, so a second stop after a failure does not make
    // closed exceed opened.
    void stop() override {
        if (m_open) {
            m_open = false;
            ++m_script->closed;
        }
    }

private:
    std::shared_ptr<Script> m_script;
    bool m_open = false;
};

// Builds count samples of a 440 Hz sine at VoicePanel::kRate, with peaks of the given amplitude;
// tone(VoicePanel::kRate, a) lasts one second.
std::vector<qint16> tone(int count, int amplitude) {
    std::vector<qint16> out;
    for (int k = 0; k < count; ++k) {
        out.push_back(qint16(amplitude * std::sin(k * 2 * M_PI * 440 / VoicePanel::kRate)));
    }
    return out;
}

class Voice : public ProgramFixture {
protected:
    // Each test's set has two German phrases with 4000-sample model sounds. The test of the first
    // card checks that this model lasts 0.5 s.
    void SetUp() override {
        ProgramFixture::SetUp();
        // Model sounds of half a second (8000 a second).
        writeStudySet({{"Guten Tag", "Good day"}, {"Danke", "Thank you"}}, "German", "English",
                      4000);
    }
    void TearDown() override {
        // The capture factory is emptied and SDL_AUDIODRIVER is set back to dummy, so a disk or
        // missing driver set by one test does not carry into the next.
        setCaptureFactory({});
        qputenv("SDL_AUDIODRIVER", "dummy");
        ProgramFixture::TearDown();
    }
    // The factory builds a fresh ScriptedCapture for each recording, all over the same Script, so
    // chunks, takes and counters carry on across recordings within one test.
    std::shared_ptr<Script> script(std::vector<std::vector<qint16>> chunks) {
        auto s = std::make_shared<Script>();
        s->chunks = std::move(chunks);
        setCaptureFactory([s] { return std::make_unique<ScriptedCapture>(s); });
        return s;
    }
    // checkDevice runs right after opening, so the record button's enabled state reflects the
    // capture's availability before the test acts.
    std::unique_ptr<WritingWindow> writing() {
        auto w = openWindow<WritingWindow>(
            [](StudySetFile s) { return std::make_unique<WritingWindow>(std::move(s)); });
        w->voicePanel()->checkDevice();
        return w;
    }
    // Lists every file under the fixture folder, hidden files and subfolders included, and sorts
    // the list, so two listings compare equal only when the same files exist.
    QStringList filesInFixture() const {
        QStringList files;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << it.next();
        }
        files.sort();
        return files;
    }
    // Waits for the recording to end and its sound to follow the model's. (QtTest's waiting
    // macros would not fail a test of this framework.)
    ::testing::AssertionResult waitForPlayback(VoicePanel& panel, size_t soundsBefore) {
        // Up to 20 s are allowed for the recording to end, then up to 5 s for two new sounds (the
        // model and then the recording) to appear after soundsBefore.
        if (!QTest::qWaitFor([&] { return !panel.recording(); }, 20000)) {
            return ::testing::AssertionFailure() << "the recording did not end";
        }
        if (!QTest::qWaitFor([&] { return port.sounds().size() >= soundsBefore + 2; }, 5000)) {
            return ::testing::AssertionFailure() << "the recording was not played after the model";
        }
        return ::testing::AssertionSuccess();
    }
};

// The raw file holds one second of silence, one second of tone and two seconds of silence at
// kRate. The silence before the tone must not end the recording; the silence after it must.
TEST_F(Voice, ARealCaptureThroughTheFileDriverKeepsItsSamplesAndStopsOnSilence) {
    // 1 s of silence (quiet before speech ends nothing), 1 s of a tone, then silence: the
    // recording ends 0.8 s after the tone.
    std::vector<qint16> file(size_t(VoicePanel::kRate), 0);
    const std::vector<qint16> voice = tone(VoicePanel::kRate, 8000);
    file.insert(file.end(), voice.begin(), voice.end());
    file.insert(file.end(), size_t(VoicePanel::kRate) * 2, 0);
    const QString input = path(QStringLiteral("voice.raw"));
    QFile raw(input);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    // Each qint16 sample is two bytes, written in the machine's own byte order.
    raw.write(reinterpret_cast<const char*>(file.data()), qint64(file.size() * 2));
    raw.close();
    // These variables make SDL's disk driver read its input from the file just written.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", input.toUtf8());
    qputenv("SDL_DISKAUDIODELAY", "2");

    auto window = writing();
    VoicePanel& panel = *window->voicePanel();
    // With the disk driver in place, checkDevice must find a device, otherwise the F5 below would
    // not record.
    ASSERT_TRUE(panel.deviceAvailable());
    ASSERT_TRUE(panel.recordButton()->isEnabled());
    const QStringList filesBefore = filesInFixture();
    const size_t before = port.sounds().size();
    // F5 pressed in the answer box starts recording, and the recording label appears at once.
    QTest::keyClick(window->answerBox(), Qt::Key_F5);
    EXPECT_TRUE(panel.recording());
    EXPECT_EQ(label(*window, "lblRecording"), QStringLiteral("Recording... speak now."));
    ASSERT_TRUE(waitForPlayback(panel, before));

    const std::vector<qint16>& got = panel.lastRecording().values;
    const size_t voiceEnd = 2 * size_t(VoicePanel::kRate);
    // The recording must reach at least kQuietSamples past the end of the tone, with at most 320
    // samples more.
    ASSERT_GE(got.size(), voiceEnd + size_t(VoicePanel::kQuietSamples));
    EXPECT_LE(got.size(), voiceEnd + size_t(VoicePanel::kQuietSamples) + 320);
    // std::equal reads from the start of file for as many samples as were recorded, so every
    // captured sample must equal the file's sample at the same position.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), file.begin())) << "the file's own samples";

    // The model first, then the recording, from memory.
    EXPECT_EQ(port.sounds()[before].path, modMain::studySoundFilePath(1));
    // The recording is played from memory: it has no path, and its size is a 44-byte WAV header
    // plus two bytes per sample.
    EXPECT_TRUE(port.sounds()[before + 1].path.isEmpty());
    EXPECT_EQ(port.sounds()[before + 1].bytes, qsizetype(44 + got.size() * 2));
    EXPECT_TRUE(panel.waves()->isVisibleTo(window.get()));
    // The recording here is longer than the 0.5 s model, and the waveform scale equals the
    // recording's length in seconds.
    EXPECT_DOUBLE_EQ(panel.waves()->scaleSeconds(), double(got.size()) / VoicePanel::kRate);
    EXPECT_EQ(panel.waves()->accessibleDescription(),
              QStringLiteral("The model lasts 0.5 s, your recording %1 s.")
                  .arg(double(got.size()) / VoicePanel::kRate, 0, 'f', 1));
    // Comparing the listing before and after the recording shows that no file appeared, changed
    // name or vanished.
    EXPECT_EQ(filesInFixture(), filesBefore) << "nothing of the voice on disk";
}

TEST_F(Voice, WithoutAnInputDeviceTheButtonIsDisabledAndSaysWhy) {
    // A driver name that does not exist leaves no input device, and the loop shows the reason text
    // in each learner's language.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    for (const char* learner : {"English", "Spanish"}) {
        SCOPED_TRACE(learner);
        writeStudySet({{"Danke", "Thank you"}}, "German", QString::fromLatin1(learner));
        auto window = writing();
        QPushButton* record = window->voicePanel()->recordButton();
        EXPECT_FALSE(record->isEnabled());
        EXPECT_EQ(record->toolTip(), text(Text::NoMicrophone, QString::fromLatin1(learner)));
        EXPECT_EQ(record->accessibleDescription(), record->toolTip());
        QTest::keyClick(window->answerBox(), Qt::Key_F5);
        EXPECT_FALSE(window->voicePanel()->recording());
        // F5 on a disabled button neither starts a recording nor raises a message.
        EXPECT_TRUE(port.messages().empty());
    }
}

// Two chunks are followed by a failing take. This checks that exactly one message appears, that
// the capture is closed, that nothing is played and that the button returns to its idle text.
TEST_F(Voice, ADeviceFailingMidRecordingGivesOneMessage) {
    auto s = script({tone(800, 8000), tone(800, 8000)});
    s->failAtEnd = true;
    auto window = writing();
    VoicePanel& panel = *window->voicePanel();
    const size_t before = port.sounds().size();
    // answerNext queues the OK answer for the message box the failure raises.
    port.answerNext(MsgAnswer::OK);
    panel.recordButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.recording(); }, 5000));
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.text,
              QStringLiteral("The recording stopped: the microphone could not be read."));
    EXPECT_EQ(s->closed, s->opened);
    // The short wait gives any late playback time to show up, so the count that follows is
    // meaningful.
    QTest::qWait(100);
    EXPECT_EQ(port.sounds().size(), before) << "nothing to play";
    EXPECT_FALSE(panel.waves()->isVisibleTo(window.get()));
    EXPECT_EQ(panel.recordButton()->text(), QStringLiteral("Record yourself  [F5]"));

    // A device gone between the look and the recording: one message, and the button says why.
    s->starts = false;
    // With starts false, the capture fails to open at the moment of recording, which gives the
    // no-microphone message and leaves the button disabled.
    port.answerNext(MsgAnswer::OK);
    QTest::keyClick(window->answerBox(), Qt::Key_F5);
    ASSERT_EQ(port.messages().size(), 2u);
    EXPECT_EQ(port.messages()[1].request.text,
              QStringLiteral("No microphone was found, so nothing can be recorded."));
    EXPECT_FALSE(panel.recordButton()->isEnabled());
}

// Each row gets a new Script. One stops on a second F5 after 3200 samples; the other feeds seven
// one-second chunks and must be cut at kMaxSamples.
TEST_F(Voice, TheKeyStopsEarlyAndFiveSecondsAreTheMost) {
    struct Case {
        const char* what;
        std::vector<std::vector<qint16>> chunks;
        bool pressAgain;
        size_t expected;
    };
    const Case cases[] = {
        {"the key", {tone(3200, 9000)}, true, 3200},
        {"five seconds", std::vector<std::vector<qint16>>(7, tone(VoicePanel::kRate, 9000)), false,
         size_t(VoicePanel::kMaxSamples)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = script(c.chunks);
        auto window = openWindow<FlashcardsWindow>(
            [](StudySetFile set) { return std::make_unique<FlashcardsWindow>(std::move(set)); });
        VoicePanel& panel = *window->voicePanel();
        panel.checkDevice();
        const size_t before = port.sounds().size();
        QTest::keyClick(window.get(), Qt::Key_F5);
        ASSERT_TRUE(panel.recording());
        if (c.pressAgain) {
            // The second press waits for the first take, so the 3200 samples are in before the
            // stop.
            ASSERT_TRUE(QTest::qWaitFor([&] { return s->takes >= 1; }, 5000));
            QTest::keyClick(window.get(), Qt::Key_F5);
        }
        ASSERT_TRUE(waitForPlayback(panel, before));
        EXPECT_EQ(panel.lastRecording().values.size(), c.expected);
        // With a new Script per row, exactly one close shows that the single capture was closed
        // once.
        EXPECT_EQ(s->closed, 1);
        EXPECT_EQ(port.sounds()[before].path, modMain::studySoundFilePath(1));
        EXPECT_EQ(port.sounds()[before + 1].bytes, qsizetype(44 + c.expected * 2));
        // The next card forgets the waveforms.
        QTest::keyClick(window.get(), Qt::Key_Space);
        // Space and then 1 move to the next card, which must hide the waveforms of the previous
        // one.
        QTest::keyClick(window.get(), Qt::Key_1);
        EXPECT_FALSE(panel.waves()->isVisibleTo(window.get()));
    }
}

TEST_F(Voice, BothWaveformsShareOneTimeScale) {
    // The model lasts 0.5 s, the recording 1 s: the model's row is drawn over half the width.
    auto s = script({tone(VoicePanel::kRate, 12000)});
    // toggle starts the recording; once a take has delivered the one-second chunk, the second
    // toggle stops it.
    auto window = writing();
    VoicePanel& panel = *window->voicePanel();
    panel.toggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->takes >= 1; }, 5000));
    panel.toggle();
    ASSERT_EQ(panel.lastRecording().values.size(), size_t(VoicePanel::kRate));
    ASSERT_FALSE(panel.recording());
    WaveformView& view = *panel.waves();
    view.resize(400, 120);
    const QImage image = view.grab().toImage();
    const double seconds = panel.lastRecording().seconds();
    ASSERT_DOUBLE_EQ(seconds, 1.0);
    ASSERT_DOUBLE_EQ(view.scaleSeconds(), 1.0);
    // With a 1 s scale and a 400-pixel width, the 0.5 s model ends at x = 400 × 0.5 / 1 = 200.
    const int modelEnd = int(400 * 0.5 / seconds);
    // Any pixel whose colour differs from (0, 0, 0x60) counts as ink.
    auto inked = [&image](int x, int y) { return image.pixelColor(x, y) != QColor(0, 0, 0x60); };
    const int top = 30;     // the middle of the model's row
    const int bottom = 90;  // the middle of the recording's row
    // The model's row is inked just before x = 200 and blank just after it, while the recording's
    // row is inked to the right edge.
    EXPECT_TRUE(inked(modelEnd - 5, top));
    EXPECT_FALSE(inked(modelEnd + 5, top));
    EXPECT_TRUE(inked(395, bottom));
}

}  // namespace
}  // namespace lrv::test
