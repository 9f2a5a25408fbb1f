/*
 * Paints the model in the top half of the widget and the recording in the bottom half, each as
 * vertical lines of its loudest samples. Both rows share scaleSeconds, the longer of the two
 * lengths, so the width a row draws is its share of that length. setWaves stores the sounds and
 * their names and asks for a repaint.
 */
#include "activity_programs/waveform_view.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace lrv::activity {

namespace {

const QColor kBackground(0x00, 0x00, 0x60);
const QColor kModelInk(0x9E, 0xCB, 0xFF);
const QColor kVoiceInk(0xFF, 0xD3, 0x7A);

// One row: per column of pixels the loudest sample of the time it stands for.
void drawRow(QPainter& p, const QRect& row, const Samples& s, double scale, const QColor& ink) {
    // Example: a 2 s recording on a 4 s scale in a 600-pixel row covers 300 columns. At 16000 per
    // second that is 32000 samples, about 106.7 per column. Each column reads one sample past its
    // end, so no sample falls between columns.
    if (s.rate <= 0 || s.values.empty() || scale <= 0) {
        return;
    }
    const int width = static_cast<int>(row.width() * (s.seconds() / scale));
    const int middle = row.center().y();
    const double half = row.height() / 2.0 - 2;
    p.setPen(ink);
    const double perColumn = double(s.values.size()) / std::max(1, width);
    for (int x = 0; x < width; ++x) {
        const auto from = static_cast<size_t>(x * perColumn);
        const auto to = std::min(s.values.size(), static_cast<size_t>((x + 1) * perColumn) + 1);
        int peak = 0;
        for (size_t k = from; k < to; ++k) {
            peak = std::max(peak, std::abs(int(s.values[k])));
        }
        // A peak is scaled against 32768 to half the row less 2 pixels; a silent column still
        // draws 1 pixel either side of the middle.
        const int h = std::max(1, static_cast<int>(half * peak / 32768.0));
        p.drawLine(row.left() + x, middle - h, row.left() + x, middle + h);
    }
}

}  // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wavVoice"));
    setMinimumHeight(110);
    setFocusPolicy(Qt::NoFocus);
}

void WaveformView::setWaves(Samples model, Samples voice, const QString& modelName,
                            const QString& voiceName, const QString& summary) {
    m_model = std::move(model);
    m_voice = std::move(voice);
    m_modelName = modelName;
    m_voiceName = voiceName;
    setAccessibleDescription(summary);
    update();
}

// Gives 0 when neither sound has samples, which drawRow takes as nothing to draw.
double WaveformView::scaleSeconds() const {
    return std::max(m_model.seconds(), m_voice.seconds());
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const int half = height() / 2;
    const QRect top(0, 0, width(), half);
    const QRect bottom(0, half, width(), height() - half);
    const double scale = scaleSeconds();
    drawRow(p, top, m_model, scale, kModelInk);
    drawRow(p, bottom, m_voice, scale, kVoiceInk);
    p.setPen(QColor(0x50, 0x50, 0xA0));
    p.drawLine(0, half, width(), half);
    p.setPen(Qt::white);
    p.drawText(top.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_modelName);
    p.drawText(bottom.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_voiceName);
}

}  // namespace lrv::activity
