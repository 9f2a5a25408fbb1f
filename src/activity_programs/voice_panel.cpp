/*
 * Records the student's voice and shows it beside the model phrase. While recording, a timer polls
 * the capture every 40 ms, appending samples to m_taking and measuring them in 20 ms blocks.
 * finish runs on the button, on the five-second cap, or after 0.8 s of quiet that follows speech.
 * It then reads the model's wave file, shows both waveforms and plays the model followed by the
 * recording. A capture object is made for each recording and dropped when that recording ends or
 * fails, so recording() holds only while one exists and the poll timer runs.
 */
#include "activity_programs/voice_panel.h"

#include <QFileInfo>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::activity {

VoicePanel::VoicePanel(const QString& learnerLanguage, std::function<QString()> model,
                       QWidget* parent)
    : QWidget(parent), m_language(learnerLanguage), m_model(std::move(model)) {
    m_record = new QPushButton(this);
    m_record->setObjectName(QStringLiteral("btnRecord"));
    QFont font = m_record->font();
    font.setPointSize(12);
    m_record->setFont(font);
    m_record->setMinimumHeight(36);
    m_record->setFocusPolicy(Qt::NoFocus);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblRecording"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setTextFormat(Qt::PlainText);
    m_waves = new WaveformView(this);
    m_waves->setAccessibleName(say(Text::Waveforms));
    m_waves->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_record);
    layout->addWidget(m_status);
    layout->addWidget(m_waves);
    setIdleLook();
    m_record->setEnabled(false);  // until a device is found
    connect(m_record, &QPushButton::clicked, this, &VoicePanel::toggle);
    m_poll.setInterval(40);
    connect(&m_poll, &QTimer::timeout, this, &VoicePanel::poll);
    m_playLater.setSingleShot(true);
    // Plays the last recording from memory as a WAVE built on the spot. playBoth starts this timer
    // for the model's length, so the two sounds do not overlap.
    connect(&m_playLater, &QTimer::timeout, this, [this] {
        sys().playSoundMemory(std::make_shared<const QByteArray>(makeWave(m_recording)),
                              SoundFlags::Async | SoundFlags::NoDefault);
    });
    // Looking for a device starts the sound library and may talk to the sound server: not
    // before the window is drawn, which the launch waits for.
    QTimer::singleShot(kLookAfterMs, this, [this] {
        // m_checked keeps the device from being looked for again when checkDevice was already
        // called.
        if (!m_checked) {
            checkDevice();
        }
    });
}

// Stops a recording still running so that the device is closed.
VoicePanel::~VoicePanel() {
    if (m_capture) {
        m_capture->stop();
    }
}

void VoicePanel::setIdleLook() {
    m_record->setText(say(Text::Record) + QStringLiteral("  [F5]"));
    m_record->setAccessibleName(say(Text::Record));
}

// A throwaway capture only asks whether a device exists. The answer enables or disables the
// button, and the tooltip gives the key or the reason there is none.
void VoicePanel::checkDevice() {
    m_checked = true;
    m_available = makeCapture()->available();
    m_record->setEnabled(m_available);
    const QString why = m_available ? QStringLiteral("F5") : say(Text::NoMicrophone);
    m_record->setToolTip(why);
    m_record->setAccessibleDescription(why);
}

// Without a device, only a running recording can be ended; a press while none is available does
// nothing.
void VoicePanel::toggle() {
    if (recording()) {
        finish();
    } else if (m_available) {
        start();
    }
}

// Stops a running recording without keeping or showing it. It also cancels playback of the last
// recording that is still waiting for the model to end.
void VoicePanel::clear() {
    if (recording()) {
        m_capture->stop();
        m_poll.stop();
        setIdleLook();
    }
    m_playLater.stop();
    m_status->clear();
    m_waves->setVisible(false);
}

// A failed open is taken as no device: the button stays disabled until checkDevice finds one
// again, and the student is told in a message.
void VoicePanel::start() {
    m_playLater.stop();
    m_capture = makeCapture();
    if (!m_capture->start(kRate)) {
        m_capture.reset();
        m_available = false;
        m_record->setEnabled(false);
        m_record->setToolTip(say(Text::NoMicrophone));
        m_record->setAccessibleDescription(say(Text::NoMicrophone));
        MsgBox(say(Text::NoMicrophone), MsgButtons::OK, MsgIcon::Warning);
        return;
    }
    // The analysis restarts for the new take. m_analysed counts the samples already measured, and
    // m_quiet counts the quiet samples since the last loud block.
    m_taking = Samples{{}, kRate};
    m_analysed = 0;
    m_heard = false;
    m_quiet = 0;
    m_record->setText(say(Text::StopRecording) + QStringLiteral("  [F5]"));
    m_record->setAccessibleName(say(Text::StopRecording));
    m_status->setText(say(Text::Recording));
    m_poll.start();
}

void VoicePanel::poll() {
    if (!m_capture->take(m_taking.values)) {
        fail();
        return;
    }
    // kBlock is 16000 / 50 = 320 samples. Only whole blocks are measured and the rest waits for
    // the next poll; samples past kMaxSamples are not measured.
    constexpr size_t kBlock = kRate / 50;  // 20 ms
    while (m_analysed + kBlock <= m_taking.values.size() &&
           m_analysed < static_cast<size_t>(kMaxSamples)) {
        double sum = 0;
        for (size_t k = m_analysed; k < m_analysed + kBlock; ++k) {
            sum += double(m_taking.values[k]) * m_taking.values[k];
        }
        m_analysed += kBlock;
        // The block's root mean square is compared with kVoiceLevel. Quiet counts only once speech
        // has been heard, so silence before speaking never ends the take. The 12800 samples of
        // kQuietSamples are 40 quiet blocks in a row, and the take is cut at the end of the last
        // block measured.
        if (std::sqrt(sum / kBlock) > kVoiceLevel) {
            m_heard = true;
            m_quiet = 0;
        } else if (m_heard && (m_quiet += int(kBlock)) >= kQuietSamples) {
            finish(m_analysed);
            return;
        }
    }
    // The cap is 5 × 16000 = 80000 samples; finish trims any overshoot from the last poll.
    if (m_taking.values.size() >= static_cast<size_t>(kMaxSamples)) {
        finish();
    }
}

// A last take drains what is still queued before the device is closed. keep is clamped to the cap,
// so the default keeps up to 80000 samples. Resetting the capture makes recording() false from
// here on.
void VoicePanel::finish(size_t keep) {
    m_poll.stop();
    m_capture->take(m_taking.values);
    m_capture->stop();
    m_capture.reset();
    keep = std::min(keep, static_cast<size_t>(kMaxSamples));
    if (m_taking.values.size() > keep) {
        m_taking.values.resize(keep);
    }
    m_recording = std::move(m_taking);
    m_taking = {};
    setIdleLook();
    m_status->clear();
    // The model is read from its file for the waveform and its length; a missing or unreadable
    // file gives empty samples of 0 seconds.
    const QString modelFile = m_model();
    Samples model = readWaveFile(modelFile);
    // Numbers are formatted as Spanish when that is the learner language, and as English for any
    // other.
    const QLocale locale(m_language == QLatin1String("Spanish") ? QLocale::Spanish
                                                                : QLocale::English);
    const QString summary = say(Text::WaveSummary)
                                .arg(locale.toString(model.seconds(), 'f', 1))
                                .arg(locale.toString(m_recording.seconds(), 'f', 1));
    m_waves->setWaves(std::move(model), m_recording, say(Text::ModelVoice), say(Text::YourVoice),
                      summary);
    m_waves->setVisible(true);
    m_status->setText(summary);
    playBoth();
}

// The model plays only if its file exists, is not empty and the play call succeeds. Its length
// comes from the samples in the waveform view. Example: with a 1.6 s model, the recording starts
// 1600 + 250 = 1850 ms later; with no model played, it starts at once.
void VoicePanel::playBoth() {
    const QString modelFile = m_model();
    const bool played = QFileInfo(modelFile).size() > 0 &&
                        modMain::Play_Sound(modelFile, SoundFlags::Async | SoundFlags::NoDefault);
    // The recording follows the model's end, with a breath between.
    const double modelSeconds = played ? m_waves->model().seconds() : 0.0;
    m_playLater.start(static_cast<int>(modelSeconds * 1000) + (played ? 250 : 0));
}

// A failed device drops the whole partial take; nothing of it is kept or shown.
void VoicePanel::fail() {
    m_poll.stop();
    m_capture->stop();
    m_capture.reset();
    m_taking = {};
    setIdleLook();
    m_status->clear();
    MsgBox(say(Text::RecordingLost), MsgButtons::OK, MsgIcon::Warning);
}

}  // namespace lrv::activity
