#pragma once

#include <QString>

#include "data/store/Attachment.h"

namespace orvel {

// One-line descriptions of a file message, in the current application language.

// "1 просмотр" for view-once, else the time limit as "30 с"; empty when neither is set.
QString privateOptionsLabel(const PrivateMediaOptions& options);
// "Фото", "Видео", "Голосовое" or "Файл: <name>", then " · " and the private label when there is one.
QString attachmentLabel(const Attachment& attachment);
// The label, then " · " and the caption when it is not empty.
QString attachmentPreview(const Attachment& attachment, const QString& caption);

}  // namespace orvel
