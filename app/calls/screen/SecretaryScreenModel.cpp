/*
 * Backs the receptionist's settings screen: it loads the settings, shows edits at once, sends them
 * through the calls client and turns the inbox's cards into maps for QML. attached() wires the
 * sources and starts load(); later edits go through save(), which updates the shown state and
 * hands the request to put(). The saving_ flag is raised by save() and lowered when the request
 * ends, and meanwhile the switches, the slider and the save actions ignore input. Getters compute
 * their values on demand, so the view learns of a change through the changed signal.
 */
#include "calls/screen/SecretaryScreenModel.h"

#include <cmath>

#include "account/session/ProfileProviders.h"
#include "account/session/SessionTexts.h"
#include "calls/CallsTexts.h"
#include "calls/controller/CallProviders.h"
#include "calls/screen/QuietTask.h"
#include "calls/secretary/SecretaryInbox.h"
#include "chats/conversation/ChatContacts.h"
#include "core/async/Spawn.h"
#include "core/navigation/Navigator.h"
#include "core/navigation/RouteArgs.h"
#include "core/text/AppStrings.h"
#include "core/text/Formatters.h"

namespace orvel::calls {

SecretaryScreenModel::SecretaryScreenModel(QObject* parent) : ScopedViewModel(parent) {}
SecretaryScreenModel::~SecretaryScreenModel() = default;

// Collects the sources before load() starts, because load() decides by api_ whether there is
// anything to ask. Without a call controller api_ stays null.
void SecretaryScreenModel::attached() {
    ProviderContainer* scope = container();
    if (const std::shared_ptr<CallController> controller = scope->read(callControllerProvider))
        api_ = controller->callsApi();
    inbox_ = scope->read(secretaryInboxProvider);
    if (inbox_) connect(inbox_.get(), &SecretaryInbox::changed, this, &SecretaryScreenModel::changed);
    // When the provider has no value the list becomes empty, and cards() then falls back to the
    // name written on the card.
    watches_.push_back(scope->listen(
        chats::chatContactsProvider,
        [this](const auto&, const AsyncValue<std::vector<chats::Contact>>& value) {
            contacts_ = value.valueOrNull() ? *value.valueOrNull() : std::vector<chats::Contact>{};
            emit changed();
        },
        true));
    // The signed-in name is part of preview(), so a profile change has to refresh the view too.
    watches_.push_back(
        scope->listen(account::selfSummaryProvider, [this](const auto&, const auto&) { emit changed(); }));
    spawn(load(), QStringLiteral("secretary"));
}

QCoro::Task<> SecretaryScreenModel::load() {
    if (!api_) {
        loaded_ = true;
        emit changed();
        co_return;
    }
    // The model can be destroyed while the request is pending, so this weak token is tested after
    // the co_await, on success and on failure, before a member is touched. The local copy of api_
    // keeps the client alive until the answer arrives.
    const std::weak_ptr<const bool> alive = this->alive();
    const std::shared_ptr<CallsApi> api = api_;
    try {
        SecretarySettings answer = co_await api->getSecretarySettings();
        if (alive.expired()) co_return;
        settings_ = std::move(answer);
        // The draft starts from the stored greeting; from here on it changes only through
        // setGreetingText().
        greetingText_ = settings_.greeting;
    } catch (...) {
        if (alive.expired()) co_return;
        note_ = uiText(secretary_screen_texts::loadFailed);
    }
    // Set after a failure as well: the screen then opens with the settings it already had and a
    // note.
    loaded_ = true;
    emit changed();
}

// Gives an empty name when the profile carries only the session's own "you" text, so that the
// greeting uses its wording for a nameless owner instead of that pronoun.
QString SecretaryScreenModel::ownerName() const {
    if (!container()) return {};
    const QString name = container()->read(account::selfSummaryProvider).name;
    return name == uiText(account::session_text::you) ? QString() : name;
}

// The early return on equal text keeps a bound field that writes its value back from setting off
// another changed signal.
void SecretaryScreenModel::setGreetingText(const QString& text) {
    if (text == greetingText_) return;
    greetingText_ = text;
    emit changed();
}

// Runs the same script class as a real call on a temporary copy of the settings, with the unsaved
// greeting draft and the current owner name filled in. Nothing in settings_ changes.
QString SecretaryScreenModel::preview() const {
    SecretarySettings shown = settings_;
    shown.greeting = greetingText_;
    shown.ownerName = ownerName();
    // A caller whose name is known hears the topic question.
    return SecretaryDialog(shown, QStringLiteral("caller")).greeting();
}

// Takes the settings by value, since callers pass settings_ itself and it is overwritten here. The
// greeting always comes from the draft, so flipping a switch or releasing the slider also stores a
// greeting typed but not yet saved.
void SecretaryScreenModel::save(SecretarySettings next) {
    next.ownerName = ownerName();
    next.greeting = greetingText_.trimmed();
    settings_ = next;
    saving_ = true;
    note_.clear();
    emit changed();
    // Without a client there is no put() to lower saving_, so it is lowered here; otherwise the
    // controls would stay locked.
    if (!api_) {
        saving_ = false;
        note_ = uiText(secretary_screen_texts::demo);
        emit changed();
        return;
    }
    spawn(put(std::move(next)), QStringLiteral("secretary"));
}

// Sends one set of settings and unlocks the controls on either outcome. After a failure settings_
// still holds what the user chose, and the note says that it was not stored.
QCoro::Task<> SecretaryScreenModel::put(SecretarySettings next) {
    const std::weak_ptr<const bool> alive = this->alive();
    const std::shared_ptr<CallsApi> api = api_;
    try {
        SecretarySettings answer = co_await api->putSecretarySettings(std::move(next));
        if (alive.expired()) co_return;
        // The server's answer becomes the shown state. The greeting draft is left alone, because
        // the user can go on typing while the request runs.
        settings_ = std::move(answer);
        note_ = uiText(secretary_screen_texts::saved);
    } catch (...) {
        if (alive.expired()) co_return;
        note_ = uiText(secretary_screen_texts::notSaved);
    }
    saving_ = false;
    emit changed();
}

// Edits a copy and leaves the rest to save(). An unknown key returns before save(), so it causes
// neither a request nor a signal.
void SecretaryScreenModel::setSwitch(const QString& key, bool on) {
    if (saving_) return;
    SecretarySettings next = settings_;
    auto flip = [&](SecretaryMode mode) { on ? next.modes.add(mode) : next.modes.remove(mode); };
    if (key == QLatin1String("sec-dnd"))
        flip(SecretaryMode::dnd);
    else if (key == QLatin1String("sec-no-answer"))
        flip(SecretaryMode::noAnswer);
    else if (key == QLatin1String("sec-busy"))
        flip(SecretaryMode::busy);
    else if (key == QLatin1String("sec-transcript"))
        next.transcript = on;
    else
        return;
    save(std::move(next));
}

// Changes only the shown delay; no request is sent for the steps of a drag. The value is clamped
// and then rounded: 7.2 gives 10, 12.5 gives 13 and 60 gives 45. NaN and infinities are refused
// first, since clamping does not remove a NaN and rounding one has no defined result.
void SecretaryScreenModel::dragAfterSec(double seconds) {
    if (saving_ || !std::isfinite(seconds)) return;
    settings_.afterSec = int(std::lround(std::clamp(seconds, 10.0, 45.0)));
    emit changed();
}

void SecretaryScreenModel::releaseAfterSec() {
    if (!saving_) save(settings_);
}

// Passes the current settings unchanged, because save() itself picks up the trimmed draft.
void SecretaryScreenModel::saveGreeting() {
    if (!saving_) save(settings_);
}

// Builds the list anew on each read, in the inbox's order. The heading uses the contact's name,
// then the name on the card, then a general word, so it is not left without a subject.
QVariantList SecretaryScreenModel::cards() const {
    QVariantList out;
    if (!inbox_) return out;
    const AppStrings& strings = AppStrings::current();
    for (const SecretaryInboxItem& item : inbox_->items()) {
        const SecretaryCard& card = item.card;
        // A known contact's own name wins over the name the caller gave.
        QString name;
        for (const chats::Contact& c : contacts_)
            if (c.id == card.fromUserId && !c.name.isEmpty()) name = c.name;
        if (name.isEmpty()) name = card.callerName;
        if (name.isEmpty()) name = strings.pick(secretary_screen_texts::contact);
        // The card's time is converted to local time for display; a postponed or finished card
        // gets its state appended to the clock text.
        QString note = formatClockTime(card.at.toLocalTime(), strings);
        if (item.state == SecretaryCardState::later) note += strings.pick(secretary_screen_texts::later);
        if (item.state == SecretaryCardState::done) note += strings.pick(secretary_screen_texts::done);
        QStringList words;
        for (const QString& line : card.transcript) words << QStringLiteral("«") + line + QStringLiteral("»");
        // An urgent card shows its own wording alone, while the other levels get a prefix before
        // urgencyText(). An empty callback stays an empty string, without the prefix, so the view
        // can test it for emptiness.
        out << QVariantMap{
            {QStringLiteral("callId"), card.callId},
            {QStringLiteral("heading"), strings.pick(secretary_screen_texts::called).arg(name)},
            {QStringLiteral("note"), note},
            {QStringLiteral("done"), item.state == SecretaryCardState::done},
            {QStringLiteral("leftMessage"), card.leftMessage},
            {QStringLiteral("topic"), card.topic},
            {QStringLiteral("urgent"), card.urgency == SecretaryUrgency::urgent},
            {QStringLiteral("urgency"),
             card.urgency == SecretaryUrgency::urgent
                 ? strings.pick(secretary_screen_texts::urgent)
                 : strings.pick(secretary_screen_texts::urgency) + urgencyText(card.urgency)},
            {QStringLiteral("callback"),
             card.callback.isEmpty() ? QString() : strings.pick(secretary_screen_texts::callBack) + card.callback},
            {QStringLiteral("transcript"), words}};
    }
    return out;
}

// Two of these texts contain the current delay, which is why dragAfterSec() has to emit changed
// even though nothing is saved yet. The action labels have their own entries, apart from the
// similarly named fragments used in cards().
QVariantMap SecretaryScreenModel::texts() const {
    const AppStrings& s = AppStrings::current();
    return {{QStringLiteral("back"), s.pick(secretary_screen_texts::back)},
            {QStringLiteral("title"), s.pick(secretary_screen_texts::title)},
            {QStringLiteral("intro"), s.pick(secretary_screen_texts::intro)},
            {QStringLiteral("whoCalled"), s.pick(secretary_screen_texts::whoCalled)},
            {QStringLiteral("noCards"), s.pick(secretary_screen_texts::noCards)},
            {QStringLiteral("whenHeading"), s.pick(secretary_screen_texts::whenHeading)},
            {QStringLiteral("dnd"), s.pick(secretary_screen_texts::dnd)},
            {QStringLiteral("dndSub"), s.pick(secretary_screen_texts::dndSub)},
            {QStringLiteral("noAnswer"), s.pick(secretary_screen_texts::noAnswer).arg(settings_.afterSec)},
            {QStringLiteral("noAnswerSub"), s.pick(secretary_screen_texts::noAnswerSub)},
            {QStringLiteral("seconds"), s.pick(secretary_screen_texts::seconds).arg(settings_.afterSec)},
            {QStringLiteral("busy"), s.pick(secretary_screen_texts::busy)},
            {QStringLiteral("busySub"), s.pick(secretary_screen_texts::busySub)},
            {QStringLiteral("transcript"), s.pick(secretary_screen_texts::transcript)},
            {QStringLiteral("transcriptSub"), s.pick(secretary_screen_texts::transcriptSub)},
            {QStringLiteral("greeting"), s.pick(secretary_screen_texts::greeting)},
            {QStringLiteral("greetingHint"), s.pick(secretary_screen_texts::greetingHint)},
            {QStringLiteral("saveGreeting"), s.pick(secretary_screen_texts::saveGreeting)},
            {QStringLiteral("preview"), s.pick(secretary_screen_texts::preview)},
            {QStringLiteral("noMessage"), s.pick(secretary_screen_texts::noMessage)},
            {QStringLiteral("callBack"), s.pick(secretary_screen_texts::callBackAction)},
            {QStringLiteral("write"), s.pick(secretary_screen_texts::write)},
            {QStringLiteral("later"), s.pick(secretary_screen_texts::laterAction)}};
}

// Finds the card by call id, marks it done and opens a call to its sender. An id that is no longer
// in the inbox does nothing.
void SecretaryScreenModel::callBack(const QString& callId) {
    if (!inbox_) return;
    for (const SecretaryInboxItem& item : inbox_->items()) {
        if (item.card.callId != callId) continue;
        CallRoute route;
        route.peer = item.card.fromUserId;
        route.chat = item.card.conversationId;
        // Built before setState(), so that a change to the inbox's items cannot affect the route.
        // The move to the call does not wait for the state to be stored, and a failure there does
        // not hold it up.
        const QString location = callRoute(route);
        runIgnoringFailure(inbox_->setState(callId, SecretaryCardState::done), QStringLiteral("secretary"));
        pushRoute(location);
        return;
    }
}

// Works like callBack(), with the same order of steps, but opens the card's conversation.
void SecretaryScreenModel::write(const QString& callId) {
    if (!inbox_) return;
    for (const SecretaryInboxItem& item : inbox_->items()) {
        if (item.card.callId != callId) continue;
        const QString location = chatRoutePath(item.card.conversationId);
        runIgnoringFailure(inbox_->setState(callId, SecretaryCardState::done), QStringLiteral("secretary"));
        pushRoute(location);
        return;
    }
}

// Leaves the user on this screen; the new state comes back through the inbox's changed signal.
void SecretaryScreenModel::later(const QString& callId) {
    if (inbox_) runIgnoringFailure(inbox_->setState(callId, SecretaryCardState::later), QStringLiteral("secretary"));
}

void SecretaryScreenModel::back() {
    if (!container()) return;
    const std::shared_ptr<Navigator> navigator = container()->read(navigatorProvider);
    if (!navigator) return;
    // When there is nothing to pop, for instance if this screen was the first one opened, the
    // calls list takes its place.
    if (!navigator->pop()) navigator->go(QStringLiteral("/calls"));
}

}  // namespace orvel::calls
