#pragma once
// Say it aloud: a Record button (and key) records the student's voice for up to five seconds,
// stopping early on the key or on silence after speech; then the model is played and the
// recording after it, and both are shown as waveforms on one time scale. Nothing is written
// to disk. Without an input device the button is disabled and says why.

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <limits>
#include <memory>

#include "activity_programs/activity_texts.h"
#include "activity_programs/voice_capture.h"
#include "activity_programs/wave_samples.h"
#include "activity_programs/waveform_view.h"

namespace lrv::activity {

class VoicePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRate = 16000;
    static constexpr int kMaxSamples = 5 * kRate;
    // Speech is a block of 20 ms louder than this (root mean square of 16-bit samples)...
    static constexpr double kVoiceLevel = 600;
    // ... and this much quiet after it ends the recording.
    static constexpr int kQuietSamples = kRate * 8 / 10;
    // When the input device is looked for after the panel is made.
    static constexpr int kLookAfterMs = 200;

    // Texts in `learnerLanguage`; `model` gives the sound file of the phrase shown. The input
    // device is looked for a moment after the panel is made.
    VoicePanel(const QString& learnerLanguage, std::function<QString()> model, QWidget* parent);
    ~VoicePanel() override;

    // The button and its key: starts a recording, or ends the one running.
    void toggle();
    // Looks for an input device now (done once by itself after the panel is made).
    void checkDevice();

    bool recording() const { return m_capture && m_poll.isActive(); }
    bool deviceAvailable() const { return m_available; }
    QPushButton* recordButton() const { return m_record; }
    WaveformView* waves() const { return m_waves; }
    // The last recording (empty before the first).
    const Samples& lastRecording() const { return m_recording; }
    // Forgets what was shown (a new phrase).
    void clear();

private:
    void start();
    void poll();
    // Ends the recording, keeping at most `keep` samples (those up to the quiet that ended it).
    void finish(size_t keep = std::numeric_limits<size_t>::max());
    void fail();
    void playBoth();
    void setIdleLook();

    QString say(Text id) const { return text(id, m_language); }

    QString m_language;
    std::function<QString()> m_model;
    std::unique_ptr<VoiceCapture> m_capture;
    bool m_available = false;
    bool m_checked = false;
    QTimer m_poll;
    QTimer m_playLater;  // the recording after the model
    Samples m_taking;
    size_t m_analysed = 0;
    bool m_heard = false;
    int m_quiet = 0;
    Samples m_recording;
    QPushButton* m_record = nullptr;
    QLabel* m_status = nullptr;
    WaveformView* m_waves = nullptr;
};

}  // namespace lrv::activity
