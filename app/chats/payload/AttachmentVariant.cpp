/*
 * Converts attachments to and from QVariantMap by way of JSON text, which bridges the nlohmann and
 * Qt JSON types.
 */
#include "chats/payload/AttachmentVariant.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvel::chats {

QVariantMap attachmentToVariant(const data::Attachment& attachment) {
    const std::string text = data::attachmentToJson(attachment).dump();
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object().toVariantMap();
}

std::optional<data::Attachment> attachmentFromVariant(const QVariantMap& map) {
    // An empty map stands for no attachment.
    if (map.isEmpty()) return std::nullopt;
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    // With exceptions turned off, a parse failure comes back as a discarded value.
    const nlohmann::json value = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return data::attachmentFromJson(value);
}

}  // namespace orvel::chats
