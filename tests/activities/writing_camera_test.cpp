// Not a test but a camera: Write it in three editions and a recording beside its model in the
// flash cards, saved as pictures for the docs. Run by hand (under Xvfb for real fonts):
//   LRV_SCREENSHOT_DIR=docs/screenshots QT_QPA_PLATFORM=xcb build/test/tests_activities
//     --gtest_also_run_disabled_tests --gtest_filter='WritingCamera*'

#include <QDir>
#include <QFile>
#include <QTest>
#include <cmath>

#include "activities/program_fixture.h"
#include "activity_programs/flashcards_window.h"
#include "activity_programs/writing_window.h"

namespace lrv::test {
namespace {

using namespace lrv::activity;

class WritingCamera : public ProgramFixture {
protected:
    // SDL_AUDIODRIVER goes back to dummy, so the disk driver set by the recording shot does not
    // reach later tests.
    void TearDown() override {
        qputenv("SDL_AUDIODRIVER", "dummy");
        ProgramFixture::TearDown();
    }
    // The folder comes from LRV_SCREENSHOT_DIR, or the working folder if that is unset, and is
    // created if it is missing.
    static QString out(const QString& name) {
        const QString folder = qEnvironmentVariable("LRV_SCREENSHOT_DIR", QStringLiteral("."));
        QDir().mkpath(folder);
        return folder + "/" + name;
    }
};

// The DISABLED_ prefix makes gtest skip this test unless disabled tests are asked for, so normal
// runs write no pictures.
TEST_F(WritingCamera, DISABLED_WriteIt) {
    struct Shot {
        const char* file;
        const char* taught;
        const char* learner;
        StudyPair pair;
        const char* typed;
    };
    // Every typed answer differs from its phrase. The third uses "oe" for "ö" in one word and a
    // plain "o" in another, so the picture shows a substitute accepted beside a letter marked
    // wrong.
    const Shot shots[] = {
        {"activity-writeit.png",
         "German",
         "English",
         {"Die Straße ist lang.", "The street is long."},
         "Die Strase ist lang"},
        {"activity-writeit-spanish.png",
         "Spanish",
         "English",
         {"¿Dónde está la estación?", "Where is the station?"},
         "¿Donde esta la estacion?"},
        {"activity-writeit-aleman.png",
         "German",
         "Spanish",
         {"Ich möchte ein Brötchen.", "Quisiera un panecillo."},
         "ich moechte ein Brotchen"},
    };
    // Each shot writes its own study set before opening a window, so the title and texts follow
    // that shot's taught and learner languages.
    for (const Shot& s : shots) {
        writeStudySet({s.pair, {"Danke.", "Thanks."}}, QString::fromLatin1(s.taught),
                      QString::fromLatin1(s.learner));
        auto window = openWindow<WritingWindow>(
            [](StudySetFile set) { return std::make_unique<WritingWindow>(std::move(set)); });
        window->voicePanel()->checkDevice();
        QTest::keyClicks(window->answerBox(), QString::fromUtf8(s.typed));
        // Return submits the typed answer, and processing events lets the verdict and marks be
        // laid out before the window is grabbed.
        QTest::keyClick(window->answerBox(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(out(QString::fromLatin1(s.file))));
    }
}

TEST_F(WritingCamera, DISABLED_Recording) {
    // A real capture through the file-backed driver: a second of a gliding, swelling tone.
    std::vector<qint16> file(3200, 0);
    // Silence comes before and after the tone, so the recording has quiet after the voice on which
    // to stop.
    for (int k = 0; k < 20000; ++k) {
        const double t = double(k) / VoicePanel::kRate;
        // The swell rises from zero to one and back to zero over the 20000 samples, giving the
        // tone a soft start and end.
        const double swell = std::sin(M_PI * k / 20000.0);
        // Because the sine's argument is (180 + 120 t) × t, the pitch rises as t grows.
        file.push_back(qint16(9000 * swell * std::sin(2 * M_PI * (180 + 120 * t) * t)));
    }
    file.insert(file.end(), 32000, 0);
    QFile raw(path(QStringLiteral("voice.raw")));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(reinterpret_cast<const char*>(file.data()), qint64(file.size() * 2));
    raw.close();
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", raw.fileName().toUtf8());
    qputenv("SDL_DISKAUDIODELAY", "2");
    // The model sound is given 9000 samples, so its row is drawn beside a recording of a different
    // length.
    writeStudySet({{"Guten Morgen!", "Good morning!"}}, "German", "English", 9000);
    auto cards = openWindow<FlashcardsWindow>(
        [](StudySetFile set) { return std::make_unique<FlashcardsWindow>(std::move(set)); });
    VoicePanel& panel = *cards->voicePanel();
    panel.checkDevice();
    QTest::keyClick(cards.get(), Qt::Key_Space);
    QTest::keyClick(cards.get(), Qt::Key_F5);
    // The recording must end on the silence after the tone before the picture is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.recording(); }, 20000));
    // The short wait and the event processing let the playback start and the waveforms paint
    // before the grab.
    QTest::qWait(100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cards->grab().save(out(QStringLiteral("activity-recording.png"))));
}

}  // namespace
}  // namespace lrv::test
