#pragma once

#include <QString>
#include <vector>

namespace orvel::media {

// What a voice file's name carries: "voice_<ms>_<hex levels>.<ext>".
struct VoiceFileInfo {
    qint64 durationMs = 0;
    std::vector<int> levels;  // 0..15 each, at most 96
};

// Duration 0 and no levels for a name of another form.
VoiceFileInfo parseVoiceFileName(const QString& fileName);
// `count` bars, each the loudest level of its slice; zeros for no levels.
std::vector<int> resampleLevels(const std::vector<int>& levels, int count);
// "m:ss" below an hour, "h:mm:ss" from an hour on.
QString formatClock(qint64 durationMs);
// The length a round video's name carries ("circle_<ms>."), or -1 for other names.
qint64 roundVideoDuration(const QString& fileName);

}  // namespace orvel::media
