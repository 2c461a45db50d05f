/*
 * Backs the contacts list and turns a chosen or added person into an open direct chat. attached
 * listens for the identity and the contact book, and follow watches the current book, whose
 * deliveries replace contacts_. The list, caption and status are computed from contacts_, search_
 * and failed_ on each read, so a change only has to emit stateChanged. openContact goes straight
 * to the chat, while addFound and addById pass through addAndOpen, which stores the contact first.
 * Both tasks in ContactSteps own a reference to the book and hold the screen weakly.
 */
#include "account/contacts/ContactsModel.h"

#include <QPointer>

#include "account/contacts/ContactsTexts.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"

namespace orvel::account {
namespace {
const QString kSource = QStringLiteral("account.contacts");
}

// For example, " AN " becomes "an" and matches the name "Ivan". A contact without a handle is
// judged by its name alone.
bool contactMatches(const Contact& contact, const QString& search) {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) return true;
    return contact.name.toLower().contains(needle) || (contact.handle && contact.handle->toLower().contains(needle));
}

QString contactPreview(const Contact& contact) {
    if (contact.online) return uiText(contacts_text::online);
    if (contact.note) return *contact.note;
    if (contact.handle) return *contact.handle;
    return QString();
}

// The new name always wins, the stored handle wins over the added one: "Ann" with "@ann", added
// again as "Anna" with "@anna", becomes "Anna" with "@ann".
Contact mergedContact(const std::optional<Contact>& known, Contact added) {
    if (!known) return added;
    Contact out = *known;
    out.name = added.name;
    if (!out.handle) out.handle = added.handle;
    return out;
}

struct ContactSteps {
    static QCoro::Task<> open(QPointer<ContactsModel> screen, std::shared_ptr<ContactBook> book,
                              std::function<void(const QString&, bool)> openChat, QString contactId) {
        const QString chatId = co_await book->ensureDirectChat(contactId);
        // The screen may have gone during the await, and then no chat is opened. The layout is
        // read only now, so a resize made meanwhile counts.
        if (screen && openChat) openChat(chatId, screen->wideLayout_);
    }
    static QCoro::Task<> add(QPointer<ContactsModel> screen, std::shared_ptr<ContactBook> book,
                             std::function<void(const QString&, bool)> openChat, Contact contact) {
        // upsertContact overwrites the whole record, so the stored one is read and merged first;
        // otherwise adding a known person would wipe the note and flags.
        const std::optional<Contact> known = co_await book->findContact(contact.id);
        // The merge gets a copy, because contact.id is still needed after merged has been moved
        // away.
        Contact merged = mergedContact(known, contact);
        co_await book->upsertContact(std::move(merged));
        // Must follow the upsert: ensureDirectChat fails for a contact that is not in the table.
        const QString chatId = co_await book->ensureDirectChat(contact.id);
        if (screen && openChat) openChat(chatId, screen->wideLayout_);
    }
};

ContactsModel::~ContactsModel() = default;

void ContactsModel::attached() {
    ProviderContainer& c = *container();
    // Read here and not listened to, so a later change of the client does not alter canFindByPhone
    // by itself.
    hasServer_ = c.read(data::apiClientProvider) != nullptr;
    identitySubscription_ = c.listen(
        data::identityProvider,
        [this](const std::optional<std::optional<Identity>>&, const std::optional<Identity>& identity) {
            hasIdentity_ = identity.has_value();
            emit stateChanged();
        },
        true);
    bookSubscription_ = c.listen(
        contactBookProvider,
        [this](const std::optional<AsyncValue<std::shared_ptr<ContactBook>>>&,
               const AsyncValue<std::shared_ptr<ContactBook>>& next) {
            // An error stops the watch, so a late delivery from the old book cannot clear failed_.
            // A state with neither error nor value is passed over and leaves the screen as it is.
            if (next.hasError()) {
                watch_.reset();
                failed_ = true;
                emit stateChanged();
            } else if (const auto* book = next.valueOrNull()) {
                follow(*book);
            }
        },
        true);
}

// Switches to another book. The old watch ends before anything else changes, so its contacts
// cannot arrive under the new book, and contacts_ is emptied so that status returns to "loading"
// until the first delivery.
void ContactsModel::follow(std::shared_ptr<ContactBook> book) {
    watch_.reset();
    book_ = std::move(book);
    contacts_.reset();
    failed_ = false;
    QPointer<ContactsModel> self(this);
    watch_ = book_->watchContacts(
        [self](const QList<Contact>& list) {
            if (!self) return;
            self->contacts_ = list;
            // A list that arrives after an error brings the screen back to "loaded".
            self->failed_ = false;
            emit self->stateChanged();
        },
        [self](std::exception_ptr) {
            if (!self) return;
            self->failed_ = true;
            emit self->stateChanged();
        });
    emit stateChanged();
}

void ContactsModel::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    emit stateChanged();
}

// failed_ is tested first because contacts_ can still hold the list delivered before the error.
QString ContactsModel::status() const {
    if (failed_) return QStringLiteral("failed");
    return contacts_ ? QStringLiteral("loaded") : QStringLiteral("loading");
}

// Keeps the order of the book, which is by name. Before the first delivery the result is empty, as
// it is when nothing matches; status tells the two apart.
QVariantList ContactsModel::matches() const {
    QVariantList out;
    if (!contacts_) return out;
    for (const Contact& c : *contacts_)
        if (contactMatches(c, search_))
            out << QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("name"), c.name},
                               {QStringLiteral("preview"), contactPreview(c)},
                               {QStringLiteral("verified"), c.verified}};
    return out;
}

// Counts the contacts that pass the search, not the whole table.
QString ContactsModel::caption() const { return uiText(contacts_text::caption) + QString::number(matches().size()); }

QString ContactsModel::emptyText() const {
    if (!hasIdentity_ || !search_.trimmed().isEmpty()) return uiText(contacts_text::noneFound);
    return uiText(contacts_text::noContacts);
}

// Does nothing until a book has arrived. The task keeps its own reference to that book, so follow
// may replace book_ while it runs.
void ContactsModel::openContact(const QString& contactId) {
    if (!container() || !book_) return;
    spawn(ContactSteps::open(QPointer<ContactsModel>(this), book_, container()->read(openChatProvider), contactId),
          kSource);
}

// The id is checked again here because the map comes in through an invokable method, and the id
// becomes a key in the contacts table.
void ContactsModel::addFound(const QVariantMap& result) {
    const QString userId = result.value(QStringLiteral("userId")).toString();
    if (!isAcceptableUserId(userId)) return;
    const QString name = result.value(QStringLiteral("name")).toString();
    const QString username = result.value(QStringLiteral("username")).toString();
    Contact contact;
    contact.id = userId;
    contact.name = name.isEmpty() ? uiText(contacts_text::newContact) : name;
    // The "@" becomes part of the stored handle, so a search for "@ann" finds the username "ann".
    if (!username.isEmpty()) contact.handle = QStringLiteral("@") + username;
    addAndOpen(std::move(contact));
}

void ContactsModel::addById(const QVariantMap& answer) {
    const QString id = answer.value(QStringLiteral("id")).toString();
    if (!isAcceptableUserId(id)) return;
    Contact contact;
    contact.id = id;
    // An empty name is not replaced here; MessageByIdModel::submit has already put the default in
    // its place.
    contact.name = answer.value(QStringLiteral("name")).toString();
    addAndOpen(std::move(contact));
}

void ContactsModel::addAndOpen(Contact contact) {
    if (!container() || !book_) return;
    spawn(ContactSteps::add(QPointer<ContactsModel>(this), book_, container()->read(openChatProvider),
                            std::move(contact)),
          kSource);
}

QVariantMap ContactsModel::texts() const {
    namespace t = contacts_text;
    return {
        {QStringLiteral("back"), uiText(t::chatsPlace)},       {QStringLiteral("title"), uiText(t::title)},
        {QStringLiteral("searchHint"), uiText(t::searchHint)}, {QStringLiteral("findByPhone"), uiText(t::findByPhone)},
        {QStringLiteral("writeById"), uiText(t::writeById)},   {QStringLiteral("openFailed"), uiText(t::openFailed)},
    };
}

}  // namespace orvel::account
