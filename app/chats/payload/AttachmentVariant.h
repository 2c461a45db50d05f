#pragma once

#include <QVariantMap>
#include <optional>

#include "data/store/Attachment.h"

namespace orvel::chats {

// An attachment as QML carries it: the fields of its stored JSON record.
QVariantMap attachmentToVariant(const data::Attachment& attachment);
// None for a map the record refuses.
std::optional<data::Attachment> attachmentFromVariant(const QVariantMap& map);

}  // namespace orvel::chats
