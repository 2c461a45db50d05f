#include "account/contacts/StoreContactBook.h"

#include <QRegularExpression>
#include <stdexcept>

#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "foundation/routing/RouteArgs.h"
#include "foundation/routing/Router.h"
#include "foundation/routing/RouterProvider.h"

namespace orvel::account {
namespace {

Contact contactOf(ContactRow row) {
    return Contact{std::move(row.id), std::move(row.name), std::move(row.handle), std::move(row.note), row.verified,
                   row.online};
}

class DbWatch final : public ContactBook::Watch {
public:
    explicit DbWatch(db::WatchHandle handle) : handle_(std::move(handle)) {}

private:
    db::WatchHandle handle_;
};

}  // namespace

QString directChatIdOf(const QString& a, const QString& b) {
    return a > b ? QStringLiteral("dm:") + b + QLatin1Char(':') + a : QStringLiteral("dm:") + a + QLatin1Char(':') + b;
}

bool isAcceptableUserId(const QString& id) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{3,64}")));
    return pattern.match(id).hasMatch();
}

StoreContactBook::StoreContactBook(std::shared_ptr<ChatRepository> repository) : repository_(std::move(repository)) {}

std::unique_ptr<ContactBook::Watch> StoreContactBook::watchContacts(
    std::function<void(const QList<Contact>&)> onContacts, std::function<void(std::exception_ptr)> onError) {
    AppDatabase& db = repository_->database();
    const ContactsTable contacts = db.contacts;
    std::function<QList<Contact>(db::DbSession&)> query = [contacts](db::DbSession& s) {
        QList<Contact> out;
        for (ContactRow& row : selectRows(s, contacts, {std::nullopt, {contacts.name().ascending()}, {}}))
            out << contactOf(std::move(row));
        return out;
    };
    return std::make_unique<DbWatch>(
        db.watch<QList<Contact>>({contacts.actualName()}, std::move(query), std::move(onContacts), std::move(onError)));
}

QCoro::Task<std::optional<Contact>> StoreContactBook::findContact(QString id) {
    std::shared_ptr<ChatRepository> repository = repository_;
    AppDatabase& db = repository->database();
    const ContactsTable contacts = db.contacts;
    // Named lambdas and tasks: GCC 12 may destroy temporaries of a co_await expression twice.
    auto select = [contacts, id](db::DbSession& s) { return selectRows(s, contacts, {contacts.id().equals(id), {}, 1}); };
    QCoro::Task<std::vector<ContactRow>> task = db.run(std::move(select));
    std::vector<ContactRow> rows = co_await std::move(task);
    if (rows.empty()) co_return std::nullopt;
    co_return contactOf(std::move(rows.front()));
}

QCoro::Task<> StoreContactBook::upsertContact(Contact contact) {
    std::shared_ptr<ChatRepository> repository = repository_;
    AppDatabase& db = repository->database();
    const ContactsTable contacts = db.contacts;
    ContactsCompanion values = contactsCompanionForInsert(contact.id, contact.name);
    values.handle = contact.handle;
    values.note = contact.note;
    values.verified = contact.verified;
    values.online = contact.online;
    auto write = [contacts, values](db::DbSession& s) { upsertRow(s, contacts, values); };
    QCoro::Task<> task = db.transaction(std::move(write));
    co_await std::move(task);
}

QCoro::Task<QString> StoreContactBook::ensureDirectChat(QString contactId) {
    std::shared_ptr<ChatRepository> repository = repository_;
    AppDatabase& db = repository->database();
    const ChatsTable chats = db.chats;
    const ContactsTable contacts = db.contacts;
    const QString chatId = directChatIdOf(repository->ownUserId(), contactId);
    auto ensure = [chats, contacts, contactId, chatId](db::DbSession& s) -> QString {
        const std::vector<ChatRow> existing = selectRows(
            s, chats, {chats.peerId().equals(std::optional<QString>(contactId)) && chats.kind().equals(ChatKind::personal), {}, {}});
        if (existing.size() > 1) throw std::logic_error("more than one personal chat with the contact");
        if (existing.size() == 1) return existing.front().id;
        const std::vector<ContactRow> found = selectRows(s, contacts, {contacts.id().equals(contactId), {}, 1});
        if (found.empty()) throw std::logic_error("Контакт не найден");
        ChatsCompanion row = chatsCompanionForInsert(chatId, found.front().name, ChatKind::personal);
        row.peerId = std::optional<QString>(contactId);
        insertRow(s, chats, row);
        return chatId;
    };
    QCoro::Task<QString> task = db.transaction(std::move(ensure));
    QString id = co_await std::move(task);
    co_return id;
}

const FutureProvider<std::shared_ptr<ContactBook>> contactBookProvider(
    QStringLiteral("contactBookProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<ContactBook>> {
        std::shared_ptr<ChatRepository> repository = co_await ref.watchFuture(chatRepositoryProvider);
        co_return std::make_shared<StoreContactBook>(std::move(repository));
    });

const Provider<std::function<void(const QString&)>> openChatProvider(
    QStringLiteral("openChatProvider"), [](Ref& ref) -> std::function<void(const QString&)> {
        std::weak_ptr<Router> weak = ref.read(routerProvider);
        return [weak](const QString& chatId) {
            std::shared_ptr<Router> router = weak.lock();
            if (!router) return;
            router->pop();
            router->pushLocation(chatRoutePath(chatId));
        };
    });

}  // namespace orvel::account
