/*
 * Reads the length and loudness levels out of media file names, fits levels to a number of bars
 * and words durations as clock text.
 */
#include "media/voice/VoiceFormat.h"

#include <QRegularExpression>
#include <algorithm>

namespace orvel::media {

VoiceFileInfo parseVoiceFileName(const QString& fileName) {
    // At most nine digits, so the number always fits. "voice_4200_07f.m4a" gives 4200 ms and the
    // levels 0, 7 and 15.
    static const QRegularExpression pattern(QStringLiteral("^voice_(\\d{1,9})_([0-9a-f]{1,96})\\."));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch()) return {};
    VoiceFileInfo info;
    info.durationMs = match.captured(1).toLongLong();
    for (QChar c : match.capturedView(2)) info.levels.push_back(QString(c).toInt(nullptr, 16));
    return info;
}

std::vector<int> resampleLevels(const std::vector<int>& levels, int count) {
    std::vector<int> bars(static_cast<size_t>(std::max(count, 0)), 0);
    const qint64 m = static_cast<qint64>(levels.size());
    if (m == 0) return bars;
    for (qint64 i = 0; i < count; ++i) {
        // The start rounds down and the end up, so no level is skipped and neighbours may share
        // one: 3 levels in 2 bars use 0-1 and 1-2. With fewer levels than bars, levels repeat.
        const qint64 start = i * m / count;
        qint64 end = ((i + 1) * m + count - 1) / count;
        end = std::min(std::max(end, start + 1), m);
        bars[static_cast<size_t>(i)] = *std::max_element(levels.begin() + start, levels.begin() + end);
    }
    return bars;
}

QString formatClock(qint64 durationMs) {
    // Part seconds are dropped and negatives count as 0: 65900 ms reads "1:05".
    const qint64 s = std::max<qint64>(durationMs, 0) / 1000;
    if (s < 3600) return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

qint64 roundVideoDuration(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral("^circle_(\\d{1,9})\\."));
    const QRegularExpressionMatch match = pattern.match(fileName);
    // -1 keeps a foreign name apart from a video of 0 ms.
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace orvel::media
