#include "chats/payload/AttachmentVariant.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvel::chats {

QVariantMap attachmentToVariant(const Attachment& attachment) {
    const std::string text = attachmentToJson(attachment).dump();
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object().toVariantMap();
}

std::optional<Attachment> attachmentFromVariant(const QVariantMap& map) {
    if (map.isEmpty()) return std::nullopt;
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    const nlohmann::json value = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return attachmentFromJson(value);
}

}  // namespace orvel::chats
