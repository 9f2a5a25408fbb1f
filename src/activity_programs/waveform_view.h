#pragma once
// The model and the student's recording as two waveforms, one above the other, on one time
// scale: the longer of the two fills the width.

#include <QWidget>

#include "activity_programs/wave_samples.h"

namespace lrv::activity {

class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QWidget* parent = nullptr);

    // The two sounds with the names painted on their rows; `summary` is the accessible
    // description (their lengths in words).
    void setWaves(Samples model, Samples voice, const QString& modelName, const QString& voiceName,
                  const QString& summary);
    // The seconds the width stands for.
    double scaleSeconds() const;
    const Samples& model() const { return m_model; }
    const Samples& voice() const { return m_voice; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Samples m_model;
    Samples m_voice;
    QString m_modelName;
    QString m_voiceName;
};

}  // namespace lrv::activity
