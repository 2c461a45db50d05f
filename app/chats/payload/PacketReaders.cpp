/*
 * Extracts from a queued packet, or from bare payload text, the attachment id and private-media
 * options of a file message. The packet functions share one path: check the prefix, decode the
 * rest as UTF-8, parse it, and keep the result if it is a file. Failure at any of these steps
 * gives an empty answer, not an error.
 */
#include "chats/payload/PacketReaders.h"

#include "data/net/StrictUtf8.h"

namespace orvel::chats {
namespace {

// The file payload a text reads as, or none (a payload error counts as none here).
std::optional<FilePayload> fileOf(const QString& payloadJson) {
    try {
        std::optional<MessagePayload> payload = parsePayload(payloadJson);
        if (payload && std::holds_alternative<FilePayload>(*payload)) return std::get<FilePayload>(std::move(*payload));
    } catch (const PayloadError&) {}
    return std::nullopt;
}

std::optional<FilePayload> fileOfPacket(const QByteArray& packet) {
    // The size check is needed besides the prefix: the three bytes "ORV" alone would pass
    // startsWith, and slicing off four would then run past the end.
    if (packet.size() < 4 || !packet.startsWith("ORV")) return std::nullopt;
    bool ok = false;
    const QString text = data::decodeUtf8Strict(QByteArrayView(packet).sliced(4), &ok);
    if (!ok) return std::nullopt;
    return fileOf(text);
}

std::optional<PayloadJson> optionsOf(const std::optional<FilePayload>& file) {
    // Having no file and having a file without options give the same answer.
    if (!file || !file->attachment.privateOptions) return std::nullopt;
    return data::privateOptionsToJson(*file->attachment.privateOptions);
}

}  // namespace

QStringList packetItems(const QByteArray& packet) {
    const std::optional<FilePayload> file = fileOfPacket(packet);
    return file ? QStringList{file->attachment.id} : QStringList{};
}

std::optional<PayloadJson> packetPayloadOrNull(const QByteArray& packet) { return optionsOf(fileOfPacket(packet)); }

data::PacketRefs packetRefs(const QByteArray& packet) {
    // Parsed once and used for both the id and the options.
    const std::optional<FilePayload> file = fileOfPacket(packet);
    if (!file) return {};
    return data::PacketRefs{QStringList{file->attachment.id}, optionsOf(file)};
}

std::optional<PayloadJson> privateOptionsOf(const QString& payloadJson) { return optionsOf(fileOf(payloadJson)); }

}  // namespace orvel::chats
