#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace orvel::media {

struct WaveformBar {
    QRectF rect;  // fully rounded: corner radius half its width
    bool played = false;
};

// The bars of a waveform on a W × H canvas: 3 px for silence up to H for level 15, played up to
// `progress` (0..1).
std::vector<WaveformBar> waveformBars(const std::vector<int>& levels, double progress, double width, double height);

// A voice message's waveform.
class VoiceWaveformPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList levels READ levels WRITE setLevels NOTIFY changed)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QColor playedColor READ playedColor WRITE setPlayedColor NOTIFY changed)
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor NOTIFY changed)
public:
    explicit VoiceWaveformPainter(QQuickItem* parent = nullptr);

    QVariantList levels() const;
    void setLevels(const QVariantList& levels);
    double progress() const { return progress_; }
    void setProgress(double progress);
    QColor playedColor() const { return played_; }
    void setPlayedColor(const QColor& color);
    QColor baseColor() const { return base_; }
    void setBaseColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    std::vector<int> levels_;
    double progress_ = 0;
    QColor played_;
    QColor base_;
};

}  // namespace orvel::media
