#pragma once
// Samples in and out of WAVE bytes, for the recording beside its model: what the waveforms show
// and what is played back. Kept in memory only.

#include <QByteArray>
#include <QString>
#include <vector>

namespace lrv::activity {

struct Samples {
    std::vector<qint16> values;  // mono, 16 bit
    int rate = 0;                // per second; 0 when nothing could be read
    double seconds() const { return rate > 0 ? double(values.size()) / rate : 0.0; }
};

// The first channel of a PCM WAVE file (8 or 16 bit); empty for anything else or a missing file.
Samples readWaveFile(const QString& path);
Samples readWave(const QByteArray& bytes);
// A complete WAVE file of the samples (PCM, mono, 16 bit).
QByteArray makeWave(const Samples& samples);

}  // namespace lrv::activity
