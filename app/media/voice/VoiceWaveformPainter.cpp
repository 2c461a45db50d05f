/*
 * Draws a waveform as a row of rounded bars, coloured by how far playback has come. waveformBars()
 * does the geometry without a painter, and paint() computes it anew from the stored levels,
 * progress and item size. Each setter drops a value equal to the stored one, and otherwise emits
 * changed, which the constructor ties to a repaint.
 */
#include "media/voice/VoiceWaveformPainter.h"

#include <QPainter>
#include <algorithm>

namespace orvel::media {

std::vector<WaveformBar> waveformBars(const std::vector<int>& levels, double progress, double width, double height) {
    std::vector<WaveformBar> bars;
    if (levels.empty() || width <= 0 || height <= 0) return bars;
    const double count = static_cast<double>(levels.size());
    const double slot = width / count;
    // For 44 levels on 220 px a slot is 5 px and its bar 3 px, leaving 1 px on either side.
    const double barWidth = std::clamp(0.6 * slot, 1.5, 3.5);
    bars.reserve(levels.size());
    for (size_t j = 0; j < levels.size(); ++j) {
        // At height 33, levels 0, 5 and 15 give 3, 13 and 33 px. The inner max keeps the upper
        // bound from falling below 3, which std::clamp requires.
        const double h = std::clamp(levels[j] / 15.0 * (height - 3) + 3, 3.0, std::max(3.0, height));
        const double x = static_cast<double>(j) * slot + (slot - barWidth) / 2;
        // A bar turns played once progress reaches its middle: of 4 bars at 0.5, the first two.
        const bool played = (static_cast<double>(j) + 0.5) / count <= progress;
        bars.push_back({QRectF(x, (height - h) / 2, barWidth, h), played});
    }
    return bars;
}

VoiceWaveformPainter::VoiceWaveformPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &VoiceWaveformPainter::changed, this, [this] { update(); });
}

QVariantList VoiceWaveformPainter::levels() const {
    QVariantList list;
    for (int level : levels_) list.append(level);
    return list;
}

void VoiceWaveformPainter::setLevels(const QVariantList& levels) {
    std::vector<int> next;
    // Brought into range before the comparison, so input that differs only outside 0..15 causes no
    // repaint.
    for (const QVariant& level : levels) next.push_back(std::clamp(level.toInt(), 0, 15));
    if (next == levels_) return;
    levels_ = std::move(next);
    emit changed();
}

void VoiceWaveformPainter::setProgress(double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == progress_) return;
    progress_ = progress;
    emit changed();
}

void VoiceWaveformPainter::setPlayedColor(const QColor& color) {
    if (color == played_) return;
    played_ = color;
    emit changed();
}

void VoiceWaveformPainter::setBaseColor(const QColor& color) {
    if (color == base_) return;
    base_ = color;
    emit changed();
}

void VoiceWaveformPainter::paint(QPainter* painter) {
    painter->setPen(Qt::NoPen);
    for (const WaveformBar& bar : waveformBars(levels_, progress_, width(), height())) {
        painter->setBrush(bar.played ? played_ : base_);
        painter->drawRoundedRect(bar.rect, bar.rect.width() / 2, bar.rect.width() / 2);
    }
}

}  // namespace orvel::media
