/*
 * Holds the receptionist's cards in memory and mirrors them as one JSON array in the secure store.
 * A new card or a change of state waits for firstLoad(), edits items_, emits changed() and
 * rewrites the whole array through save(). The inbox may be destroyed while one of its coroutines
 * is suspended, so those that go on to use members first check a weak copy of alive_. The provider
 * at the end builds the inbox and starts the first load.
 */
#include "calls/secretary/SecretaryInbox.h"

#include <QSet>

#include "calls/CallsLog.h"
#include "calls/wire/CallWireErrors.h"
#include "core/async/Spawn.h"
#include "core/storage/SecureStore.h"
#include "data/session/SessionProviders.h"

namespace orvel::calls {

namespace {

using Json = nlohmann::ordered_json;

constexpr SecretaryCardState kStates[] = {SecretaryCardState::fresh, SecretaryCardState::later,
                                          SecretaryCardState::done};

// Accepts any JSON value: an unknown name or a value that is not a string reads as fresh, so the
// card counts as new instead of being lost.
SecretaryCardState stateFromName(const Json& value) {
    if (value.is_string())
        for (SecretaryCardState s : kStates)
            if (secretaryCardStateName(s).toStdString() == value.get<std::string>()) return s;
    return SecretaryCardState::fresh;
}

}  // namespace

QString secretaryCardStateName(SecretaryCardState state) {
    switch (state) {
        case SecretaryCardState::fresh:
            return QStringLiteral("fresh");
        case SecretaryCardState::later:
            return QStringLiteral("later");
        case SecretaryCardState::done:
            return QStringLiteral("done");
    }
    return {};
}

QString secretaryInboxKey(const QString& userId) { return QStringLiteral("secretary_inbox_v1:") + userId; }

SecretaryInbox::SecretaryInbox(std::shared_ptr<SecureStore> store, QString storeKey)
    : store_(std::move(store)), key_(std::move(storeKey)) {}

SecretaryInbox::~SecretaryInbox() { *alive_ = false; }

int SecretaryInbox::freshCount() const {
    return int(std::count_if(items_.begin(), items_.end(),
                             [](const SecretaryInboxItem& i) { return i.state == SecretaryCardState::fresh; }));
}

// The first caller runs load(); callers that arrive meanwhile wait on the same completer. The
// local copy of it lets the last steps run without touching the inbox, which may be gone after
// load().
QCoro::Task<> SecretaryInbox::firstLoad() {
    if (!firstLoad_) {
        firstLoad_.emplace();
        data::Completer<void> done = *firstLoad_;
        co_await load();
        done.complete();
        co_return;
    }
    data::Completer<void> waiting = *firstLoad_;
    co_await waiting.future();
}

QCoro::Task<> SecretaryInbox::load() {
    const std::weak_ptr<bool> alive = alive_;
    std::optional<QString> stored;
    try {
        stored = co_await store_->read(key_);
    } catch (...) {
        qCInfo(lcCalls) << "the receptionist inbox could not be read";
        co_return;
    }
    if (alive.expired() || !stored) co_return;
    // With exceptions turned off, broken text gives a discarded value, which is not an array, so
    // the list stays as it is.
    const Json list = Json::parse(stored->toStdString(), nullptr, false);
    if (!list.is_array()) co_return;
    // A card in memory wins over a stored one with the same call id, and repeats inside the stored
    // list are skipped too. With 48 cards in memory and five new valid ones stored, the first two
    // are appended and the loop stops at 50.
    QSet<QString> known;
    for (const SecretaryInboxItem& item : items_) known.insert(item.card.callId);
    const QDateTime now = QDateTime::currentDateTime();
    for (const Json& entry : list) {
        if (int(items_.size()) >= kMaxItems) break;
        if (!entry.is_object()) continue;
        try {
            SecretaryInboxItem item{parseSecretaryCard(entry, now), entry.contains("inbox_state")
                                                                        ? stateFromName(entry.at("inbox_state"))
                                                                        : SecretaryCardState::fresh};
            if (known.contains(item.card.callId)) continue;
            known.insert(item.card.callId);
            items_.push_back(std::move(item));
        } catch (const CallFormatError&) {
        } catch (const CallTypeError&) {}
    }
    emit changed();
}

QCoro::Task<> SecretaryInbox::add(SecretaryCard card) {
    const std::weak_ptr<bool> alive = alive_;
    co_await firstLoad();
    if (alive.expired()) co_return;
    // A second card for the same call replaces the first and is fresh again. The comparison needs
    // card.callId, so it has to come before the move below.
    std::erase_if(items_, [&](const SecretaryInboxItem& i) { return i.card.callId == card.callId; });
    items_.insert(items_.begin(), SecretaryInboxItem{std::move(card), SecretaryCardState::fresh});
    if (int(items_.size()) > kMaxItems) items_.resize(size_t(kMaxItems));
    emit changed();
    co_await save();
}

QCoro::Task<> SecretaryInbox::setState(QString callId, SecretaryCardState state) {
    const std::weak_ptr<bool> alive = alive_;
    co_await firstLoad();
    if (alive.expired()) co_return;
    for (SecretaryInboxItem& item : items_)
        if (item.card.callId == callId) item.state = state;
    emit changed();
    co_await save();
}

// The JSON is built before the first suspension and the store is held by a local copy, so a write
// under way does not need the inbox. A failed write is only logged; the cards stay in memory.
QCoro::Task<> SecretaryInbox::save() {
    Json list = Json::array();
    for (const SecretaryInboxItem& item : items_) {
        Json entry = secretaryCardToJson(item.card);
        entry["inbox_state"] = secretaryCardStateName(item.state).toStdString();
        list.push_back(std::move(entry));
    }
    const std::shared_ptr<SecureStore> store = store_;
    try {
        co_await store->write(key_, QString::fromStdString(list.dump()));
    } catch (...) {
        qCInfo(lcCalls) << "the receptionist inbox could not be saved";
    }
}

const Provider<std::shared_ptr<SecretaryInbox>> secretaryInboxProvider(
    QStringLiteral("secretaryInboxProvider"), [](Ref& ref) -> std::shared_ptr<SecretaryInbox> {
        const std::optional<Identity> identity = ref.watch(data::identityProvider);
        const std::shared_ptr<SecureStore> store = ref.watch(data::secureStoreProvider);
        if (!identity || !store) return nullptr;
        auto inbox = std::make_shared<SecretaryInbox>(store, secretaryInboxKey(identity->userId));
        // The inbox is a parameter, not a capture: a coroutine keeps its parameters, while
        // captures would go with the temporary lambda.
        spawn([](std::shared_ptr<SecretaryInbox> self) -> QCoro::Task<> { co_await self->firstLoad(); }(inbox),
              QStringLiteral("calls"));
        return inbox;
    });

}  // namespace orvel::calls
