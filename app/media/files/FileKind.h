#pragma once

#include <QColor>
#include <QString>

#include "data/store/Attachment.h"
#include "design/theme/ThemeKind.h"

namespace orvel::media {

// How a file looks in bubbles, file pages and the tiles of files waiting to be sent.
enum class FileKind { photo, video, audio, pdf, word, excel, slides, text, table, archive, app, other };

FileKind attachmentFileKind(const data::Attachment& attachment);
// In the current app language.
QString fileKindLabel(FileKind kind);
QColor fileKindColor(FileKind kind, design::OrvelThemeKind theme);
// The glyph name of the kind's icon.
QString fileKindIcon(FileKind kind);

}  // namespace orvel::media
