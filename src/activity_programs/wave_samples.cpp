/*
 * Converts between WAVE bytes and Samples. readWave walks the RIFF chunks, takes the PCM format
 * from the fmt chunk, and reads the first channel of each frame from the data chunk. makeWave
 * writes a 44-byte header followed by mono 16-bit samples. readWaveFile applies readWave to the
 * whole content of a file.
 */
#include "activity_programs/wave_samples.h"

#include <QFile>
#include <QtEndian>

namespace lrv::activity {

namespace {

// RIFF numbers are little-endian on every machine.
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}

}  // namespace

Samples readWave(const QByteArray& bytes) {
    Samples out;
    // Bytes that do not start with a RIFF WAVE header give empty samples with rate 0.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return out;
    }
    int channels = 0;
    int bits = 0;
    int rate = 0;
    qsizetype at = 12;
    // A chunk is an id, a 32-bit size and a body padded to an even length; a size that reaches
    // past the end is cut to the bytes present. The fmt chunk must come before data, or channels
    // stays 0 and nothing is read.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        const qsizetype end = std::min(bytes.size(), body + size);
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            const char* f = bytes.constData() + body;
            if (u16(f) != 1) {
                return out;  // not PCM
            }
            channels = u16(f + 2);
            rate = static_cast<int>(u32(f + 4));
            bits = u16(f + 14);
        } else if (id == "data") {
            if (channels < 1 || rate < 1 || (bits != 8 && bits != 16)) {
                return out;
            }
            // Only whole frames are read. 8-bit samples are unsigned around 128 and are scaled to
            // 16 bit: a byte of 0 gives -32768 and 255 gives 32512.
            const qsizetype frame = channels * bits / 8;
            for (qsizetype p = body; p + frame <= end; p += frame) {
                const char* s = bytes.constData() + p;
                out.values.push_back(bits == 16 ? static_cast<qint16>(u16(s))
                                                : static_cast<qint16>((quint8(*s) - 128) * 256));
            }
            out.rate = rate;
            return out;
        }
        at = body + size + (size & 1);
    }
    return out;
}

Samples readWaveFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readWave(file.readAll());
}

// The header sizes are byte counts. For 16000 samples at 16000 per second, the data holds 32000
// bytes, the RIFF size is 32036 and the byte rate is 32000.
QByteArray makeWave(const Samples& samples) {
    const auto dataBytes = static_cast<quint32>(samples.values.size() * 2);
    QByteArray out;
    out.reserve(44 + qsizetype(dataBytes));
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    put32(36 + dataBytes);
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<quint32>(samples.rate));
    put32(static_cast<quint32>(samples.rate) * 2);
    put16(2);
    put16(16);
    out.append("data");
    put32(dataBytes);
    for (qint16 v : samples.values) {
        put16(static_cast<quint16>(v));
    }
    return out;
}

}  // namespace lrv::activity
