#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "chats/repository/Contact.h"
#include "core/providers/Providers.h"
#include "data/net/SafeId.h"

namespace orvel::account {

// A person in the local contacts table.
using Contact = orvel::chats::Contact;

// What the contacts screen needs of the chat store: the contacts, storing one, the personal chat with
// one. The chat repository serves it; a stopped watch delivers nothing more.
class ContactBook {
public:
    class Watch {
    public:
        virtual ~Watch() = default;
    };
    virtual ~ContactBook() = default;
    // Every contact ordered by name, again after each change of the table.
    virtual std::unique_ptr<Watch> watchContacts(std::function<void(const QList<Contact>&)> onContacts,
                                                 std::function<void(std::exception_ptr)> onError) = 0;
    virtual QCoro::Task<std::optional<Contact>> findContact(QString id) = 0;
    // Inserts, or overwrites the stored contact of that id.
    virtual QCoro::Task<> upsertContact(Contact contact) = 0;
    // The personal chat with the contact, made when there is none; fails when the contact is missing.
    virtual QCoro::Task<QString> ensureDirectChat(QString contactId) = 0;
};

// The contact book of the current user's chat store (rebuilt with it).
extern const FutureProvider<std::shared_ptr<ContactBook>> contactBookProvider;
// Opens a chat by id (in the right pane on a wide layout), closing the current route first.
extern const Provider<std::function<void(const QString& chatId, bool wideLayout)>> openChatProvider;

// A user id from outside that may become a contact or chat id: ^[A-Za-z0-9_-]{3,64}$.
inline bool isAcceptableUserId(const QString& id) { return data::isSafeId(id, 3); }

}  // namespace orvel::account
