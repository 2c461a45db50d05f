/*
 * Turns the inputs set from QML into the warning shown under a message. Inputs that affect the
 * verdict live in key_, and changing one moves the verdict subscription to the new key through
 * rekey(). Changes to the verdict, the dismissed ids, the blocked users or the author all end in
 * refresh(), which alone decides shown_. The QML getters only read shown_, so they agree with each
 * other at any moment.
 */
#include "chats/scam/ScamWarningModel.h"

#include "chats/blocking/BlockedUsers.h"
#include "chats/scam/KitScamScreen.h"
#include "chats/scam/ScamCardActions.h"
#include "chats/scam/ScamWarnings.h"
#include "core/async/Spawn.h"
#include "data/cards/CardVariant.h"

namespace orvel::chats {

ScamWarningModel::ScamWarningModel(QObject* parent) : ScopedViewModel(parent) {}
ScamWarningModel::~ScamWarningModel() = default;

// The equality check keeps a repeated QML assignment from signalling or subscribing again. Each
// real change rekeys by itself, so two changed fields mean two rekeys.
template <class T>
void ScamWarningModel::setKeyField(T ScamCheckKey::*field, const T& value) {
    if (key_.*field == value) return;
    key_.*field = value;
    emit inputsChanged();
    rekey();
}

void ScamWarningModel::setMessageId(const QString& id) { setKeyField(&ScamCheckKey::messageId, id); }
void ScamWarningModel::setText(const QString& text) { setKeyField(&ScamCheckKey::text, text); }
void ScamWarningModel::setFirstMessage(bool on) { setKeyField(&ScamCheckKey::firstMessage, on); }
void ScamWarningModel::setGroup(bool on) { setKeyField(&ScamCheckKey::group, on); }
void ScamWarningModel::setInContacts(bool on) { setKeyField(&ScamCheckKey::inContacts, on); }
void ScamWarningModel::setVerifiedBusiness(bool on) { setKeyField(&ScamCheckKey::verifiedBusiness, on); }

// The author is not part of the verdict key; it only matters for the blocked-user filter, so
// refreshing is enough.
void ScamWarningModel::setAuthorId(const QString& id) {
    if (id == authorId_) return;
    authorId_ = id;
    emit inputsChanged();
    refresh();
}

// Inputs set before the container exists are only stored; the closing rekey() picks them up.
void ScamWarningModel::attached() {
    const auto update = [this](const auto&, const auto&) { refresh(); };
    dismissedSubscription_.emplace(container()->listen(dismissedScamWarningsProvider, update));
    blockedSubscription_.emplace(container()->listen(blockedUsersProvider, update));
    rekey();
}

void ScamWarningModel::rekey() {
    if (!container() || key_.messageId.isEmpty()) return;
    if (watched_ == key_) return;
    // Set before listening because refresh() reads the verdict of watched_. Clearing last_ stops
    // the old key's verdict from standing in while the new one loads.
    watched_ = key_;
    last_.reset();
    // The new subscription first, so a verdict shared with the old key is not dropped in between.
    std::optional<ProviderSubscription> next;
    next.emplace(container()->listen(scamVerdictProvider(key_),
                                     [this](const auto&, const AsyncValue<FraudVerdict>&) { refresh(); }));
    verdictSubscription_ = std::move(next);
    refresh();
}

void ScamWarningModel::refresh() {
    ProviderContainer* c = container();
    if (!c || !watched_) return;
    // A verdict being computed again (the AI mode changed) keeps the last one on screen meanwhile; a
    // failed check shows nothing.
    const AsyncValue<FraudVerdict> value = c->read(scamVerdictProvider(*watched_));
    if (!value.isLoading()) last_ = value.hasValue() ? std::optional(value.value()) : std::nullopt;
    // The filters leave last_ alone, so unblocking the author brings the warning back without a
    // new check.
    std::optional<FraudVerdict> next;
    if (last_ && last_->level != FraudLevel::normal &&
        !c->read(dismissedScamWarningsProvider).contains(key_.messageId) &&
        !c->read(blockedUsersProvider).contains(authorId_))
        next = last_;
    // Compares whole verdicts, so a different score alone also emits changed().
    if (next == shown_) return;
    shown_ = std::move(next);
    emit changed();
}

// refresh() never stores a normal verdict in shown_, so anything other than fraud here is
// suspicious.
QString ScamWarningModel::shows() const {
    if (!shown_) return QStringLiteral("none");
    return shown_->level == FraudLevel::fraud ? QStringLiteral("card") : QStringLiteral("hint");
}

QString ScamWarningModel::hintText() const {
    return shown_ && shown_->level == FraudLevel::suspicious ? scamHintText(*shown_) : QString();
}

// Built anew on each read, so the changed() from retranslate() is enough to switch the language.
// Absent optional fields become empty strings.
QVariantMap ScamWarningModel::card() const {
    if (!shown_ || shown_->level != FraudLevel::fraud) return {};
    const data::AssistantCard card = scamCardOf(*shown_);
    QVariantList actions;
    for (const data::CardAction& a : card.actions)
        actions << QVariantMap{
            {QStringLiteral("id"), a.id}, {QStringLiteral("text"), a.text}, {QStringLiteral("primary"), a.primary}};
    return {{QStringLiteral("title"), card.title},
            {QStringLiteral("body"), card.body.value_or(QString())},
            {QStringLiteral("source"), card.srcText.value_or(QString())},
            {QStringLiteral("tone"), card.tone.value_or(QString())},
            {QStringLiteral("actions"), actions}};
}

void ScamWarningModel::act(QQuickItem* context, const QString& actionId) {
    if (!container() || !shown_ || !context) return;
    // Copies the ids and verdict, so the action keeps its subject if the model moves on. It is
    // named first because a braced temporary must not be passed to a coroutine (see Spawn.cpp).
    ScamWarningSubject subject{key_.messageId, chatId_, authorId_, senderName_, *shown_};
    spawn(onScamCardAction(*container(), std::make_shared<KitScamScreen>(context), std::move(subject), actionId),
          QStringLiteral("chats.scam"));
}

}  // namespace orvel::chats
