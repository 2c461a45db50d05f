/*
 * Declares the adapter that lets the contacts screen use a chat repository through ContactBook.
 * The repository is only forward-declared, so including this header does not bring in the chat
 * store.
 */
#pragma once

#include <memory>

#include "account/contacts/ContactBook.h"

namespace orvel::chats {
class ChatRepository;
}

namespace orvel::account {

// The contact book of a chat repository.
class StoreContactBook final : public ContactBook {
public:
    explicit StoreContactBook(std::shared_ptr<chats::ChatRepository> repository);

    std::unique_ptr<Watch> watchContacts(std::function<void(const QList<Contact>&)> onContacts,
                                         std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<std::optional<Contact>> findContact(QString id) override;
    QCoro::Task<> upsertContact(Contact contact) override;
    QCoro::Task<QString> ensureDirectChat(QString contactId) override;

private:
    // Shared because running calls copy it and may outlive this book.
    std::shared_ptr<chats::ChatRepository> repository_;
};

}  // namespace orvel::account
