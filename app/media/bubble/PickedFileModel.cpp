/*
 * Works out a picked file's kind from its name alone, anew on each read, and derives the photo
 * flag, colour and icon from it.
 */
#include "media/bubble/PickedFileModel.h"

#include <algorithm>

#include "data/store/FileNames.h"
#include "media/files/FileKind.h"

namespace orvel::media {

namespace {

data::Attachment pickedAttachment(const QString& name) {
    return data::Attachment{QString(), name, 0, QString(), data::fileKindOf(name), std::nullopt, std::nullopt};
}

}  // namespace

bool PickedFileModel::photo() const { return attachmentFileKind(pickedAttachment(name_)) == FileKind::photo; }

QColor PickedFileModel::kindColor() const {
    // QML may set any int, so it is clamped to a valid theme index before the cast.
    return fileKindColor(attachmentFileKind(pickedAttachment(name_)),
                         static_cast<design::OrvelThemeKind>(std::clamp(themeKind_, 0, design::kThemeKindCount - 1)));
}

QString PickedFileModel::kindIcon() const { return fileKindIcon(attachmentFileKind(pickedAttachment(name_))); }

}  // namespace orvel::media
