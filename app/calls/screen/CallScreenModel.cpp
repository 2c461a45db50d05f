/*
 * Drives the call screen: it takes the route's arguments, places an outgoing call or joins itself
 * to the incoming one, and turns the controller's state into the texts, buttons and layout the
 * screen reads again after each changed(). Without a chat there is no controller, and the screen
 * runs as a demonstration whose buttons change only local state. The controller may move on to
 * another call, so attempt_ records which one belongs here and current() is checked before the
 * controller is acted on. Coroutines and stream listeners also check that the model is still alive
 * before they touch it. start() runs once, when both the container and the arguments are there.
 */
#include "calls/screen/CallScreenModel.h"

#include "account/session/ProfileProviders.h"
#include "calls/CallsTexts.h"
#include "calls/controller/CallProviders.h"
#include "calls/group/GroupCallRules.h"
#include "calls/screen/CallScreenRules.h"
#include "calls/screen/QuietTask.h"
#include "chats/conversation/ChatContacts.h"
#include "chats/listing/ChatListProviders.h"
#include "core/async/Spawn.h"
#include "core/navigation/Navigator.h"
#include "core/providers/AppProviders.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

namespace t = call_screen_texts;
namespace g = group_call_texts;

namespace {

// The demonstration's first sample contact, for whom a note is shown while the call rings.
const QString kSampleContact = QStringLiteral("lena");

// The key is what press() compares against, so a button added in controls() needs its branch
// there.
QVariantMap button(const char* key, const char* icon, const QString& label, bool on, bool endStyle = false) {
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("label"), label},
            {QStringLiteral("on"), on},
            {QStringLiteral("end"), endStyle}};
}

// Keeps the calls client alive for as long as one of its requests runs.
QCoro::Task<> withApi(std::shared_ptr<CallsApi>, QCoro::Task<> request) { co_await std::move(request); }

}  // namespace

// The tiles ask back for names through this function, so a participant's name comes from the
// contacts known at that moment.
CallScreenModel::CallScreenModel(QObject* parent)
    : ScopedViewModel(parent),
      tiles_(new CallVideoTiles([this](const QString& id) { return participantName(id); }, this)) {}

CallScreenModel::~CallScreenModel() {
    // Timers and subscriptions go first: the hang-up below may change the controller's state,
    // which must not call back into a model being destroyed.
    tick_.reset();
    closeTimer_.reset();
    noticeTimer_.reset();
    states_.cancel();
    notices_.cancel();
    participants_.cancel();
    // Leaving the screen by any route ends a call still under way, but only this screen's own
    // attempt, not one that has replaced it.
    if (current()) {
        const CallState s = controller_->state();
        if (s != CallState::idle && s != CallState::ended) startQuietly(controller_->hangUpCall(attempt_));
    }
}

// Arguments are fixed once start() has run; later ones are ignored.
void CallScreenModel::setArguments(const QVariantMap& arguments) {
    if (started_) return;
    arguments_ = arguments;
    peer_ = arguments.value(QStringLiteral("peer")).toString();
    const QVariant chat = arguments.value(QStringLiteral("chat"));
    // An empty chat id counts as none, which makes this a demonstration call.
    chat_ = chat.isValid() && !chat.isNull() && !chat.toString().isEmpty() ? std::optional<QString>(chat.toString())
                                                                           : std::nullopt;
    video_ = arguments.value(QStringLiteral("video")).toBool();
    incoming_ = arguments.value(QStringLiteral("incoming")).toBool();
    const QVariant members = arguments.value(QStringLiteral("members"));
    members_ =
        members.isValid() && !members.isNull() ? std::optional<QStringList>(members.toStringList()) : std::nullopt;
    const QVariant title = arguments.value(QStringLiteral("title"));
    titleArg_ = title.isValid() && !title.isNull() && !title.toString().isEmpty()
                    ? std::optional<QString>(title.toString())
                    : std::nullopt;
    emit changed();
    // Covers arguments that arrive after the container; attached() covers the opposite order.
    if (container() && arguments_.contains(QStringLiteral("peer"))) start();
}

void CallScreenModel::setWindowWidth(qreal width) {
    if (qFuzzyCompare(width, windowWidth_)) return;
    windowWidth_ = width;
    emit changed();
}

// For requests whose outcome the screen does not report; a failure ends in runIgnoringFailure()
// and is not shown.
void CallScreenModel::startQuietly(QCoro::Task<> task) {
    runIgnoringFailure(std::move(task), QStringLiteral("call_screen"));
}

void CallScreenModel::attached() {
    // With the arguments already here there is nothing to wait for. Otherwise start() is queued,
    // and started_ keeps it from running twice if setArguments() got there first.
    if (arguments_.contains(QStringLiteral("peer"))) return start();
    // The screen loader hands the route's arguments over just after the screen is completed.
    QMetaObject::invokeMethod(
        this, [this] { start(); }, Qt::QueuedConnection);
}

void CallScreenModel::start() {
    if (started_ || !container()) return;
    started_ = true;
    ProviderContainer* scope = container();
    timers_ = scope->read(timersProvider);
    now_ = scope->read(clockProvider);
    if (chat_) controller_ = scope->read(callControllerProvider);
    if (controller_ && incoming_) {
        // The incoming call this screen was opened for; it may be gone already.
        const std::optional<CallRecord>& call = controller_->currentCall();
        // The controller holds one current call, which may not be the one this screen was opened
        // for: it must still be an unanswered invitation, incoming, and from the same
        // conversation. Otherwise attempt_ stays empty and the screen closes below.
        if (controller_->pendingInvite() && call && !controller_->outgoing() && call->conversationId == *chat_) {
            attempt_ = controller_->attempt();
            if (call->kind == CallKind::video) video_ = true;
        }
    }
    // Follows the lines above because an incoming call's own kind can turn video_ on.
    cameraOn_ = speakerOn_ = video_;

    watches_.push_back(scope->listen(
        chats::chatContactsProvider,
        [this](const auto&, const AsyncValue<std::vector<chats::Contact>>& value) {
            // While loading or after an error there is no value, and the list becomes empty; names
            // then fall back to the general texts.
            contacts_ = value.valueOrNull() ? *value.valueOrNull() : std::vector<chats::Contact>{};
            tiles_->rename();
            emit changed();
        },
        true));
    watches_.push_back(scope->listen(
        chats::chatListStreamProvider,
        [this](const auto&, const AsyncValue<std::vector<data::ChatSummary>>& value) {
            // Cleared before the search, so a chat that left the list does not leave its old kind
            // and title behind.
            chatKind_.reset();
            chatTitle_.clear();
            if (const std::vector<data::ChatSummary>* chats = value.valueOrNull()) {
                // A chat with exactly this id is preferred; only without one does the peer's id
                // decide.
                const data::ChatSummary* found = nullptr;
                for (const data::ChatSummary& c : *chats)
                    if (chat_ && c.id == *chat_) found = &c;
                if (!found)
                    for (const data::ChatSummary& c : *chats)
                        if (c.id == peer_ || c.peerId == peer_) found = &c;
                if (found) {
                    chatKind_ = found->kind;
                    chatTitle_ = found->title;
                }
            }
            emit changed();
        },
        true));

    if (!controller_) {
        // An outgoing demonstration call counts as answered: only an incoming one offers the answer row.
        demoJoined_ = !incoming_;
        emit changed();
        return;
    }
    // Expires with the model. The listeners below hold only this weak pointer, so they neither
    // prolong the model's life nor use it afterwards.
    const std::weak_ptr<const bool> alive = this->alive();
    states_ = controller_->states().listen([this, alive](const CallState& s) {
        if (!alive.expired() && current()) onState(s);
    });
    // Lists arriving after the end are ignored, as they would refill the tiles that onState() has
    // just cleared.
    participants_ = controller_->participants().listen([this, alive](const std::vector<CallParticipant>& list) {
        if (alive.expired() || !current() || controller_->state() == CallState::ended) return;
        tiles_->setParticipants(list);
        emit changed();
    });
    // Every notice is taken as a mute by an administrator: the button goes off without a request
    // to the controller.
    notices_ = controller_->notices().listen([this, alive](const CallNotice&) {
        if (alive.expired() || !current()) return;
        microphoneOn_ = false;
        showNotice(uiText(t::adminMuted));
    });
    if (!incoming_) {
        spawn(place(), QStringLiteral("call_screen"));
    } else if (!attempt_) {
        // Opened for a call that stopped ringing before the screen was built.
        close();
        return;
    } else {
        // Taken over by hand, so that a state reached before the listener was registered is not
        // missed.
        onState(controller_->state());
    }
    emit changed();
}

// Places the call and binds it to this screen while the request is still running. The controller
// is held in a local pointer because the model can be destroyed during the wait.
QCoro::Task<> CallScreenModel::place() {
    const std::weak_ptr<const bool> alive = this->alive();
    const std::shared_ptr<CallController> controller = controller_;
    const CallController::CallAttempt before = controller->attempt();
    // The task starts running at once, up to its first suspension, so the controller's attempt can
    // already have changed when this line returns.
    QCoro::Task<> placing = controller->startCall(*chat_, video_ ? CallKind::video : CallKind::audio, members_);
    // A start that was not refused at once has taken a new attempt: that call is this screen's.
    if (controller->attempt() != before) {
        attempt_ = controller->attempt();
        // States reported inside startCall() were filtered out, since attempt_ was still empty and
        // current() false. The present state is therefore read here.
        onState(controller->state());
    }
    try {
        co_await std::move(placing);
    } catch (...) {
        // After the wait no member may be touched until this check has passed.
        if (alive.expired()) co_return;
        // From here on status() shows this text instead of the call's state.
        errorText_ = startCallErrorText(std::current_exception());
        emit changed();
        co_return;
    }
    if (!alive.expired()) emit changed();
}

// True while the controller is still on this screen's attempt. It turns false as soon as another
// call takes over, and the methods below then leave the controller alone.
bool CallScreenModel::current() const { return controller_ && attempt_ && *attempt_ == controller_->attempt(); }

void CallScreenModel::onState(CallState s) {
    // Remembered for state() and endReason(), which fall back on these once the controller has
    // moved to another attempt.
    lastState_ = s;
    if (s == CallState::ended) lastEndReason_ = controller_->endReason();
    // Set only the first time: a call that goes from reconnecting back to active keeps its running
    // time.
    if (s == CallState::active && !activeSince_) {
        activeSince_ = now_();
        tickLater();
    }
    if (s == CallState::ended) {
        // The tiles go with the room, and their frames with them.
        tiles_->clear();
        tick_.reset();
        // A second report of the end does not restart the delay.
        if (!closeTimer_) closeTimer_ = timers_->singleShot(kCloseDelayMs, [this] { close(); });
    }
    emit changed();
}

// A one-second timer that arms itself again. Each turn only emits changed(), upon which status()
// works out the elapsed time anew; resetting tick_ stops the chain.
void CallScreenModel::tickLater() {
    tick_ = timers_->singleShot(1000, [this] {
        emit changed();
        tickLater();
    });
}

void CallScreenModel::showNotice(const QString& text) {
    notice_ = text;
    // Replacing the timer drops the one of an earlier notice, so a new text is shown for its full
    // time.
    noticeTimer_ = timers_->singleShot(kNoticeMs, [this] {
        notice_.clear();
        emit changed();
    });
    emit changed();
}

// Leaves the screen once, however many paths lead here: a button, the delay after the end, or a
// call already gone. It does not hang up itself; callers that need this do it before.
void CallScreenModel::close() {
    if (closed_) return;
    closed_ = true;
    tick_.reset();
    emit changed();
    if (!container()) return;
    // Pops only while a call page is on top, so a user who has already gone elsewhere is not sent
    // back a page.
    if (const std::shared_ptr<Navigator> navigator = container()->read(navigatorProvider))
        if (navigator->currentLocation().startsWith(QStringLiteral("/call/"))) navigator->pop();
}

// None until an attempt is bound. After that it is the controller's state while the call is
// current, and the last one seen when it no longer is.
std::optional<CallState> CallScreenModel::state() const {
    if (!attempt_) return std::nullopt;
    return current() ? std::optional<CallState>(controller_->state()) : lastState_;
}

std::optional<CallEndReason> CallScreenModel::endReason() const {
    return current() ? controller_->endReason() : lastEndReason_;
}

// The surest source comes first: a member list, then the kind from the chat list, and only until
// that is known the id itself. The chat "dm:42" then counts as a contact, another id as a group,
// and no chat at all as no group.
bool CallScreenModel::group() const {
    if (members_) return true;
    if (chatKind_) return *chatKind_ == data::ChatKind::group || *chatKind_ == data::ChatKind::work;
    return chat_ && !chat_->startsWith(QStringLiteral("dm:"));
}

bool CallScreenModel::dropIn() const {
    return current() && controller_->currentCall() && controller_->currentCall()->isDropIn();
}

std::optional<chats::Contact> CallScreenModel::contactOf(const QString& id) const {
    for (const chats::Contact& c : contacts_)
        if (c.id == id) return c;
    return std::nullopt;
}

// Also passed to the tiles, so an unknown id or an empty name shows the general word for a
// participant.
QString CallScreenModel::participantName(const QString& id) const {
    const std::optional<chats::Contact> contact = contactOf(id);
    return contact && !contact->name.isEmpty() ? contact->name : uiText(t::participant);
}

// The getters fetch their texts at each read and need only the signal; the tiles are told
// separately to take their names again.
void CallScreenModel::retranslate() {
    tiles_->rename();
    emit changed();
}

// A title from the route wins, then the chat's title for a group or the contact's name for a
// single person, and last a general text.
QString CallScreenModel::title() const {
    if (titleArg_) return *titleArg_;
    if (group() && !chatTitle_.isEmpty()) return chatTitle_;
    if (!group())
        if (const std::optional<chats::Contact> contact = contactOf(peer_); contact && !contact->name.isEmpty())
            return contact->name;
    if (peer_ == QLatin1String("bar")) return uiText(t::sampleBar);
    return uiText(group() ? t::groupTitle : t::contactTitle);
}

// In a live call the answer row depends on the controller's state; in the demonstration it stays
// until accept() sets demoJoined_.
bool CallScreenModel::answering() const {
    if (live()) return incoming_ && state() == CallState::ringing;
    return !demoJoined_;
}

// Reconnecting counts as well, so the video layout stays in place during a short loss of the
// connection.
bool CallScreenModel::videoLayout() const {
    const std::optional<CallState> s = state();
    return live() && video_ && (s == CallState::active || s == CallState::reconnecting);
}

// An error text hides everything else. Otherwise the facts are collected here and callStatusLine()
// chooses the wording.
QString CallScreenModel::status() const {
    if (errorText_) return *errorText_;
    CallStatusInput in;
    in.live = live();
    in.state = state();
    in.demoJoined = demoJoined_;
    in.group = group();
    in.incoming = incoming_;
    in.memberCount = members_ ? int(members_->size()) : 0;
    if (!group())
        if (const std::optional<chats::Contact> contact = contactOf(peer_); contact && contact->handle)
            in.contactHandle = *contact->handle;
    // Before the call was first active the elapsed time is that of zero; now_ is also empty until
    // start() has run.
    if (activeSince_ && now_)
        in.elapsed = elapsedText(activeSince_->msecsTo(now_()));
    else
        in.elapsed = elapsedText(0);
    if (controller_) in.outcome = callOutcomeText(endReason(), !incoming_);
    return callStatusLine(in);
}

QString CallScreenModel::headerLabel() const { return callHeaderLabel(group(), video_, answering()); }

// Shown while the secretary has the call, and for the caller also after it ended that way. The
// called side loses it at the end.
bool CallScreenModel::showReplyPanel() const {
    const std::optional<CallState> s = state();
    return s == CallState::secretary ||
           (s == CallState::ended && endReason() == CallEndReason::secretary && !incoming_);
}

QStringList CallScreenModel::memberNames() const {
    QStringList names;
    if (!members_) return names;
    for (const QString& id : *members_) names << participantName(id);
    return names;
}

bool CallScreenModel::showBeforeCall() const { return !live() && answering() && !group() && peer_ == kSampleContact; }

// An ordinary call has four buttons. A drop-in adds the people button and has five, or four again
// in a window narrower than kNarrowWidth, where the speaker button is left out.
QVariantList CallScreenModel::controls() const {
    QVariantList out;
    out << button("mic", "mic", uiText(microphoneOn_ ? t::microphone : t::muted), microphoneOn_);
    out << button("video", "video", uiText(t::camera), cameraOn_);
    if (!(dropIn() && windowWidth_ < kNarrowWidth)) out << button("vol", "vol", uiText(t::speaker), speakerOn_);
    if (dropIn()) out << button("call-people", "users", uiText(t::people), true);
    out << button("hang-up", "phone", uiText(dropIn() ? t::leave : t::end), false, true);
    return out;
}

QVariantMap CallScreenModel::texts() const {
    return {{QStringLiteral("decline"), uiText(t::decline)},
            {QStringLiteral("toSecretary"), uiText(t::toSecretary)},
            {QStringLiteral("accept"), uiText(t::accept)},
            {QStringLiteral("beforeCall"), uiText(t::beforeCall)},
            {QStringLiteral("beforeCallNote"), uiText(t::beforeCallNote)}};
}

// Closes even when the call is no longer this screen's, as there is nothing left to answer.
void CallScreenModel::decline() {
    if (current()) startQuietly(controller_->declineCall());
    close();
}

// The screen stays open, because showReplyPanel() has something to show once the state becomes
// secretary.
void CallScreenModel::toSecretary() {
    if (current()) startQuietly(controller_->handOverToSecretary());
}

// Success needs no handling here: the new state arrives through the listener set up in start().
// Only a failure is turned into text, if the model still exists.
QCoro::Task<> CallScreenModel::acceptLive() {
    const std::weak_ptr<const bool> alive = this->alive();
    const std::shared_ptr<CallController> controller = controller_;
    try {
        co_await controller->acceptCall();
    } catch (...) {
        if (alive.expired()) co_return;
        errorText_ = acceptCallErrorText(std::current_exception());
        emit changed();
    }
}

// The demonstration has nothing to connect, so it merely counts as joined.
void CallScreenModel::accept() {
    if (!controller_) {
        demoJoined_ = true;
        emit changed();
        return;
    }
    if (current()) spawn(acceptLive(), QStringLiteral("call_screen"));
}

// Switches flip at once and the request follows. A failure is ignored, so a button shows what was
// asked for, not what the device reports. Without a current call only the button changes.
void CallScreenModel::press(const QString& key) {
    if (key == QLatin1String("mic")) {
        microphoneOn_ = !microphoneOn_;
        if (current()) startQuietly(controller_->setMicrophone(microphoneOn_));
    } else if (key == QLatin1String("video")) {
        cameraOn_ = !cameraOn_;
        if (current()) startQuietly(controller_->setCamera(cameraOn_));
    } else if (key == QLatin1String("vol")) {
        // Only mobile platforms route audio to the loudspeaker; here only the button changes.
        speakerOn_ = !speakerOn_;
    } else if (key == QLatin1String("call-people")) {
        if (dropIn()) spawn(openParticipants(), QStringLiteral("call_screen"));
        return;
    } else if (key == QLatin1String("hang-up")) {
        // A call that has already ended is not hung up again, but the button still closes the
        // screen without waiting for the delay.
        if (current() && controller_->state() != CallState::ended) startQuietly(controller_->hangUpCall(attempt_));
        close();
        return;
    }
    emit changed();
}

// Fetches the group call's state, builds the rows of the participants sheet from it and hands them
// over through participantsReady(). Only a drop-in call gets here, by way of press().
QCoro::Task<> CallScreenModel::openParticipants() {
    const std::shared_ptr<CallController> controller = controller_;
    if (!current() || !controller->currentCall()) co_return;
    const std::weak_ptr<const bool> alive = this->alive();
    // Held locally so that the client outlives the request even if the controller lets go of it.
    const std::shared_ptr<CallsApi> api = controller->callsApi();
    GroupCallState state;
    try {
        QCoro::Task<GroupCallState> fetch = api->getGroupCall(controller->currentCall()->conversationId);
        state = co_await std::move(fetch);
    } catch (...) {
        // A failed fetch still opens the sheet, built from an empty state.
        state = GroupCallState{};
    }
    // The user may have left during the fetch; closed_ covers the time in which the model outlives
    // its page.
    if (alive.expired() || closed_) co_return;
    const ParticipantsSheetView view = participantsSheetView(state, controller->myUserId(), contacts_);
    // One menu shared by the rows that allow it. Its keys are the choices moderate() understands.
    const QVariantList menu{QVariantMap{{QStringLiteral("key"), QStringLiteral("mute")},
                                        {QStringLiteral("title"), uiText(g::mute)},
                                        {QStringLiteral("enabled"), true}},
                            QVariantMap{{QStringLiteral("key"), QStringLiteral("remove")},
                                        {QStringLiteral("title"), uiText(g::remove)},
                                        {QStringLiteral("enabled"), true}}};
    QVariantList rows;
    for (const ParticipantRow& row : view.rows)
        rows << QVariantMap{{QStringLiteral("userId"), row.userId},
                            {QStringLiteral("name"), row.name},
                            {QStringLiteral("avatarName"), row.avatarName},
                            {QStringLiteral("microphone"), row.microphone},
                            {QStringLiteral("menu"), row.menu ? menu : QVariantList()}};
    emit participantsReady({{QStringLiteral("heading"), view.heading},
                            {QStringLiteral("rows"), rows},
                            {QStringLiteral("moderator"), view.moderator},
                            {QStringLiteral("onlyAdmins"), view.onlyAdmins},
                            {QStringLiteral("endForAll"), uiText(g::endForAll)},
                            {QStringLiteral("onlyAdminsLabel"), uiText(g::onlyAdmins)}});
}

// Waits for a moderation request and reports its outcome as a notice. The text is taken by value
// because the coroutine outlives the reference its caller was given.
QCoro::Task<> CallScreenModel::moderation(QCoro::Task<> action, TextPair success) {
    const std::weak_ptr<const bool> alive = this->alive();
    // The result is carried out of the handler in a flag, so success and failure share one check
    // that the model is alive.
    bool done = true;
    try {
        co_await std::move(action);
    } catch (...) {
        done = false;
    }
    if (!alive.expired()) showNotice(uiText(done ? success : g::failed));
}

void CallScreenModel::runModeration(QCoro::Task<> action, const TextPair& success) {
    spawn(moderation(std::move(action), success), QStringLiteral("call_screen"));
}

// Acts on the call that is current at the moment of the choice, which may come long after the
// sheet was filled. A choice other than the two does nothing.
void CallScreenModel::moderate(const QString& choice, const QString& userId) {
    if (!current() || !controller_->currentCall()) return;
    const std::shared_ptr<CallsApi> api = controller_->callsApi();
    const QString callId = controller_->currentCall()->callId;
    if (choice == QLatin1String("mute"))
        runModeration(withApi(api, api->muteParticipant(callId, userId)), g::muted);
    else if (choice == QLatin1String("remove"))
        runModeration(withApi(api, api->removeParticipant(callId, userId)), g::removed);
}

// The screen is not closed here; that follows from onState() when the controller reports the end.
void CallScreenModel::endForEveryone() {
    if (!current() || !controller_->currentCall()) return;
    runModeration(controller_->hangUpAndEnd(), g::endedForAll);
}

// The rule is set for the conversation, not for this one call, hence the conversation's id where
// moderate() passes the call's.
void CallScreenModel::setOnlyAdminsStart(bool on) {
    if (!current() || !controller_->currentCall()) return;
    const std::shared_ptr<CallsApi> api = controller_->callsApi();
    runModeration(withApi(api, api->setGroupCallPolicy(controller_->currentCall()->conversationId,
                                                       on ? QStringLiteral("admins") : QStringLiteral("all"))),
                  g::saved);
}

}  // namespace orvel::calls
