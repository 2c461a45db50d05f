#pragma once

#include <QString>
#include <optional>

#include "data/store/Rows.h"

namespace orvel::chats {

// A person the user knows (the contacts table).
struct Contact {
    QString id;  // the person's user id
    QString name;
    std::optional<QString> handle;
    std::optional<QString> note;
    bool verified = false;
    bool online = false;
    friend bool operator==(const Contact&, const Contact&) = default;
};

inline Contact contactFromRow(const data::ContactRow& row) {
    return Contact{row.id, row.name, row.handle, row.note, row.verified, row.online};
}

}  // namespace orvel::chats
