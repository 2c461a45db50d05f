#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/store/FileNames.h"

namespace orvel::data {

// The largest size a record accepts: the media service takes no larger file.
inline constexpr qint64 kMaxAttachmentBytes = 100LL * 1024 * 1024;

// View-once and protection flags of a private attachment. Never all off.
struct PrivateMediaOptions {
    bool viewOnce = false;
    int ttlSeconds = 0;  // 0, 5, 30 or 60; 0 means no limit
    bool noForward = false;
    bool noSave = false;
    bool noCopy = false;
    friend bool operator==(const PrivateMediaOptions&, const PrivateMediaOptions&) = default;
};

// The one file a file message carries, as stored in messages.attachment and sent under "file".
struct Attachment {
    QString id;  // media reference: ^[0-9a-fA-F-]{8,64}$
    QString name;
    qint64 size = 0;
    QString mime;
    QString kind;  // "file", "photo", "video" or "voice"
    std::optional<PrivateMediaOptions> privateOptions;
    std::optional<QString> thumb;  // standard base64, at most 4096 characters
    friend bool operator==(const Attachment&, const Attachment&) = default;
};

std::optional<PrivateMediaOptions> parsePrivateOptions(const nlohmann::json& value);
nlohmann::ordered_json privateOptionsToJson(const PrivateMediaOptions& options);
// None for a value the record refuses (no valid id, a non-text name, a size that is not a number
// from 0 to kMaxAttachmentBytes).
std::optional<Attachment> attachmentFromJson(const nlohmann::json& value);
nlohmann::ordered_json attachmentToJson(const Attachment& attachment);

// The attachment of a stored message: none for no text, empty text, text that is not JSON or not
// a JSON object, or an object the record refuses.
std::optional<Attachment> parseStoredAttachment(const std::optional<QString>& stored);

}  // namespace orvel::data
