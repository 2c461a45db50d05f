#pragma once

#include <QString>

#include "core/text/AppStrings.h"
#include "data/store/Attachment.h"

namespace orvel::chats {

// One-line descriptions of a file message, in the language of `strings` (the current one unless a
// caller off the UI thread passes the table it captured there).

// "1 просмотр" for view-once, else the time limit as "30 с"; empty when neither is set.
QString privateOptionsLabel(const data::PrivateMediaOptions& options,
                            const AppStrings& strings = AppStrings::current());
// "Фото", "Видео", "Голосовое" or "Файл: <name>", then " · " and the private label when there is one.
QString attachmentLabel(const data::Attachment& attachment, const AppStrings& strings = AppStrings::current());
// The label, then " · " and the caption when it is not empty.
QString attachmentPreview(const data::Attachment& attachment, const QString& caption,
                          const AppStrings& strings = AppStrings::current());

}  // namespace orvel::chats
