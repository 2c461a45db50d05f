/*
 * Serves the contacts screen from the chat repository. StoreContactBook forwards each call,
 * adapting only the list type and the watch handle. contactBookProvider builds a book on the
 * current repository, and openChatProvider supplies the function that shows the chat whose id
 * ensureDirectChat returned.
 */
#include "account/contacts/StoreContactBook.h"

#include "chats/listing/ChatOpening.h"
#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryProviders.h"

namespace orvel::account {
namespace {

// Ties the repository's handle to the life of the Watch, so that whoever owns the Watch decides
// when the handle is destroyed.
class DbWatch final : public ContactBook::Watch {
public:
    explicit DbWatch(data::WatchHandle handle) : handle_(std::move(handle)) {}

private:
    data::WatchHandle handle_;
};

}  // namespace

StoreContactBook::StoreContactBook(std::shared_ptr<chats::ChatRepository> repository)
    : repository_(std::move(repository)) {}

std::unique_ptr<ContactBook::Watch> StoreContactBook::watchContacts(
    std::function<void(const QList<Contact>&)> onContacts, std::function<void(std::exception_ptr)> onError) {
    // The repository delivers a std::vector while the screen takes a QList, so every delivery is
    // copied.
    auto onList = [onContacts = std::move(onContacts)](const std::vector<Contact>& list) {
        onContacts(QList<Contact>(list.begin(), list.end()));
    };
    return std::make_unique<DbWatch>(repository_->watchContacts(std::move(onList), std::move(onError)));
}

QCoro::Task<std::optional<Contact>> StoreContactBook::findContact(QString id) {
    // The coroutine frame keeps its own reference, because the book may be destroyed while the
    // call is suspended. The other two coroutines do the same.
    std::shared_ptr<chats::ChatRepository> repository = repository_;
    std::optional<Contact> found = co_await repository->findContact(id);
    co_return found;
}

QCoro::Task<> StoreContactBook::upsertContact(Contact contact) {
    std::shared_ptr<chats::ChatRepository> repository = repository_;
    co_await repository->upsertContact(std::move(contact));
}

QCoro::Task<QString> StoreContactBook::ensureDirectChat(QString contactId) {
    std::shared_ptr<chats::ChatRepository> repository = repository_;
    QString chatId = co_await repository->ensureDirectChat(contactId);
    co_return chatId;
}

const FutureProvider<std::shared_ptr<ContactBook>> contactBookProvider(
    QStringLiteral("contactBookProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<ContactBook>> {
        // Watched and not just read, so a new repository leads to a new book, which ContactsModel
        // then follows.
        std::shared_ptr<chats::ChatRepository> repository = co_await ref.watchFuture(chats::chatRepositoryProvider);
        co_return std::make_shared<StoreContactBook>(std::move(repository));
    });

const Provider<std::function<void(const QString&, bool)>> openChatProvider(
    QStringLiteral("openChatProvider"), [](Ref& ref) -> std::function<void(const QString&, bool)> {
        // The returned function outlives ref, so it captures the container's address; the
        // container must outlive the function.
        ProviderContainer* container = &ref.container();
        return [container](const QString& chatId, bool wideLayout) {
            chats::openChatById(*container, wideLayout, chatId, true);
        };
    });

}  // namespace orvel::account
