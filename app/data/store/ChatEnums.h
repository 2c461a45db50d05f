/*
 * Declares the chat kinds and message states and gives each its text name through EnumTraits. Rows
 * store the index, so reordering or inserting enumerators would change the meaning of stored rows.
 */
#pragma once

#include <array>

#include "data/db/SqlCodec.h"

namespace orvel::data {

// Stored by index in chats.kind.
enum class ChatKind { personal, group, work, assistant };
// Stored by index in messages.status.
enum class MessageStatus { pending, sent, delivered, read, failed };

}  // namespace orvel::data

// The names follow the enumerators' order: index 2 is both ChatKind::work and "work".
template <>
struct orvel::data::EnumTraits<orvel::data::ChatKind> {
    static constexpr const char* name = "ChatKind";
    static constexpr std::array<const char*, 4> values{"personal", "group", "work", "assistant"};
};

template <>
struct orvel::data::EnumTraits<orvel::data::MessageStatus> {
    static constexpr const char* name = "MessageStatus";
    static constexpr std::array<const char*, 5> values{"pending", "sent", "delivered", "read", "failed"};
};
