/*
 * Runs one call at a time as a state machine fed by user actions, signals from other people,
 * session events and a ring timer. Outgoing calls get a ticket, join the room, send an invite and
 * ring; incoming ones are checked against the server, ring and join on acceptance. Since the steps
 * are coroutines, each new call gets a fresh attempt number, and resumed code compares it before
 * touching shared state. Endings normally pass through endCall(), receptionist runs finish in
 * startReceptionist(), and dispose() does its own detached clean-up.
 */
#include "calls/controller/CallController.h"

#include <algorithm>

#include "calls/CallsLog.h"
#include "core/async/Spawn.h"

namespace orvel::calls {

namespace {
// Caps only the wait before the receptionist steps in; the ordinary ring time-out uses the
// configured value as it is.
constexpr qint64 kMaxRingMs = 45000;

// One addressee; a list made outside the coroutines (GCC cannot take braced lists there).
QStringList only(const QString& userId) {
    QStringList list;
    list << userId;
    return list;
}

CallSignal signalOf(const QString& type, const QString& callId, const QString& conversationId,
                    std::optional<CallKind> kind = std::nullopt) {
    return CallSignal{type, callId, conversationId, kind};
}
}  // namespace

SecretarySettings defaultSecretarySettings() { return SecretarySettings{}; }

// Listening starts here and not in the constructor because a weak pointer to the controller exists
// only once a shared_ptr owns it. The listener holds it weakly, so the subscription does not keep
// the controller alive.
std::shared_ptr<CallController> CallController::create(Deps deps) {
    std::shared_ptr<CallController> controller(new CallController(std::move(deps)));
    std::weak_ptr<CallController> weak = controller;
    controller->sessionEvents_ = controller->deps_.session->events().listen([weak](const CallSessionEvent& event) {
        if (auto self = weak.lock()) self->onSessionEvent(event);
    });
    return controller;
}

CallController::CallController(Deps deps) : deps_(std::move(deps)) {
    if (!deps_.timers) deps_.timers = &systemTimers();
}

CallController::~CallController() { dispose(); }

// Leaves out our own id and repeated members while keeping the order: with "me" as our id, a, me,
// b, a gives a, b.
QStringList CallController::signalRecipients(const CallRecord& call) const {
    QStringList out;
    for (const QString& member : call.members)
        if (member != deps_.myUserId && !out.contains(member)) out << member;
    return out;
}

// Asked after a suspension to learn whether the same call is still going on. The number alone is
// not enough: endCall() leaves it unchanged and only moves the state to ended, while a new call
// changes the number through resetCall().
bool CallController::isCurrent(quint64 attempt) const {
    return !disposed_ && attempt == attempt_ && state_ != CallState::ended && state_ != CallState::idle;
}

void CallController::setCallState(CallState next) {
    if (next == state_) return;
    // The new state is stored before it is published, so a listener that reads the controller back
    // finds the value it was told.
    state_ = next;
    qCInfo(lcCalls).noquote() << "call state" << callStateName(next);
    states_.publish(next);
    updateScreenMode();
}

void CallController::updateScreenMode() {
    CallScreenMode mode = CallScreenMode::normal;
    switch (state_) {
        case CallState::idle:
        case CallState::ended:
            mode = CallScreenMode::normal;
            break;
        case CallState::ringing:
            // An incoming call that is still ringing keeps the normal mode; only our own outgoing
            // call switches the screen this early, and then by our camera alone.
            mode = !outgoing_ ? CallScreenMode::normal : cameraOn_ ? CallScreenMode::video : CallScreenMode::voice;
            break;
        case CallState::connecting:
        case CallState::active:
        case CallState::reconnecting:
            mode = cameraOn_ || remoteVideo_ ? CallScreenMode::video : CallScreenMode::voice;
            break;
        case CallState::secretary:
            mode = CallScreenMode::voice;
            break;
    }
    if (mode == screenMode_) return;
    screenMode_ = mode;
    if (deps_.screenChannel) deps_.screenChannel->setMode(mode);
}

void CallController::markCallActive() {
    cancelRingTimer();
    // An ended call stays ended, so a late arrival cannot bring it back to life.
    if (state_ != CallState::active && state_ != CallState::ended) setCallState(CallState::active);
}

void CallController::cancelRingTimer() {
    if (ringTimer_) ringTimer_->cancel();
    ringTimer_.reset();
}

// Replaces any running timer, so at most one is held. The callback keeps the controller weakly and
// remembers the attempt, which means a timer that fires late, after the call was answered, ended
// or replaced, does nothing.
void CallController::startRingTimer(qint64 delayMs, std::function<void(CallController&)> onTimeout) {
    cancelRingTimer();
    std::weak_ptr<CallController> weak = weak_from_this();
    const quint64 attempt = attempt_;
    ringTimer_ = deps_.timers->singleShot(delayMs, [weak, attempt, onTimeout = std::move(onTimeout)] {
        std::shared_ptr<CallController> self = weak.lock();
        if (!self || self->attempt_ != attempt || self->state_ != CallState::ringing) return;
        // The firing timer is let go first, so that cancelRingTimer(), reached through onTimeout,
        // has nothing to cancel.
        self->ringTimer_.reset();
        onTimeout(*self);
    });
}

// Clears what the previous call left and starts a new attempt. The state is assigned directly, so
// listeners of states_ are not told of this idle step. Raising attempt_ is what makes suspended
// coroutines and old timers of the former call stand down.
void CallController::resetCall() {
    cancelRingTimer();
    currentCall_.reset();
    pendingInvite_.reset();
    secretarySettings_.reset();
    endReason_.reset();
    outgoing_ = remoteJoined_ = cameraOn_ = remoteVideo_ = false;
    microphoneOn_ = true;
    state_ = CallState::idle;
    ++attempt_;
    updateScreenMode();
}

// For signals whose loss must not stop the steps that follow: any exception is logged and goes no
// further.
QCoro::Task<> CallController::sendQuietly(CallSignal signal, QStringList recipients) {
    try {
        co_await deps_.sendSignal(std::move(signal), std::move(recipients));
    } catch (...) {
        qCInfo(lcCalls) << "a call signal could not be sent";
    }
}

QCoro::Task<> CallController::endOnServerQuietly(QString callId) {
    // The task may be spawned without anything holding the controller, so the local pointer keeps
    // the API object alive during the wait, and no member is used afterwards.
    std::shared_ptr<CallsApi> api = deps_.api;
    try {
        co_await api->endCallOnServer(std::move(callId));
    } catch (...) {
        qCInfo(lcCalls) << "the server did not take the end of the call";
    }
}

// Joins the ticket's room with the microphone and camera as the buttons show them, and brings the
// devices back in line when the buttons changed while the room was being joined.
QCoro::Task<> CallController::connectFollowingButtons(CallTicket ticket, quint64 attempt) {
    std::shared_ptr<CallSession> session = deps_.session;
    const bool microphone = microphoneOn_;
    const bool camera = cameraOn_;
    co_await session->connectCallSession(std::move(ticket), camera, microphone);
    if (!isCurrent(attempt)) co_return;
    if (microphoneOn_ != microphone) co_await session->setSessionMicrophone(microphoneOn_);
    // Switching the microphone may have suspended, so the call is checked once more before the
    // camera is touched.
    if (isCurrent(attempt) && cameraOn_ != camera) co_await session->setSessionCamera(cameraOn_);
}

// Starts only from idle or ended and otherwise fails with CallStateError before anything is
// changed. The order is ticket, room, invite, ringing, with a check of the attempt after each
// wait. A drop-in call and do-not-disturb leave this path early, both before an invite is sent.
// Errors end the call and are then thrown on to the caller.
QCoro::Task<> CallController::startCall(QString conversationId, CallKind kind, std::optional<QStringList> members) {
    if (state_ != CallState::idle && state_ != CallState::ended) throw CallStateError("already in a call");
    std::shared_ptr<CallController> self = shared_from_this();
    resetCall();
    outgoing_ = true;
    setCallState(CallState::connecting);
    // Must be read after resetCall(), which raises the number; an earlier copy would make every
    // later check fail.
    const quint64 attempt = attempt_;
    std::exception_ptr failure;
    try {
        CallTicket ticket = co_await deps_.api->createCall(conversationId, kind, members.value_or(QStringList()));
        if (!isCurrent(attempt)) {
            // Hung up while the server answered: the call it just made is ended there too.
            const CallRecord& made = ticket.call;
            if (!made.isDropIn() && (isDirectConversation(made.conversationId) || made.createdBy == deps_.myUserId))
                spawn(endOnServerQuietly(made.callId), QStringLiteral("calls"));
            co_return;
        }
        currentCall_ = ticket.call;
        if (ticket.call.isDropIn()) {
            co_await joinDropIn(std::move(ticket), kind == CallKind::video);
            co_return;
        }
        // Without a receptionist service or outside a one-to-one conversation the settings stay
        // empty, and the call then rings in the ordinary way.
        if (isDirectConversation(conversationId) && deps_.secretary) secretarySettings_ = ticket.secretary;
        // The state is still connecting here, so startReceptionist() sends no cancel: nobody has
        // been invited yet.
        if (secretarySettings_ && secretarySettings_->modes.contains(SecretaryMode::dnd)) {
            co_await startReceptionist(*secretarySettings_);
            co_return;
        }
        cameraOn_ = kind == CallKind::video;
        updateScreenMode();
        co_await connectFollowingButtons(ticket, attempt);
        if (!isCurrent(attempt)) co_return;
        co_await deps_.sendSignal(signalOf(QStringLiteral("invite"), currentCall_->callId, conversationId, kind),
                                  signalRecipients(*currentCall_));
        if (!isCurrent(attempt)) co_return;
        // Someone may have entered the room while the invite was on its way. onSessionEvent() only
        // records that during connecting, so it is acted on here instead of starting to ring.
        if (remoteJoined_) {
            markCallActive();
            co_return;
        }
        setCallState(CallState::ringing);
        const std::optional<SecretarySettings> settings = secretarySettings_;
        if (!settings || !settings->modes.contains(SecretaryMode::noAnswer)) {
            startRingTimer(deps_.ringTimeoutMs, [](CallController& c) {
                spawn(c.endCall(CallEndReason::missed, true), QStringLiteral("calls"));
            });
        } else {
            // The shortest of three limits wins. With a ring time-out of 60000 ms, afterSec 20
            // gives 20000 and afterSec 90 gives 45000. Widening to qint64 before multiplying
            // avoids an int overflow.
            const qint64 delay =
                std::min<qint64>(qint64(settings->afterSec) * 1000, std::min(kMaxRingMs, deps_.ringTimeoutMs));
            startRingTimer(delay, [settings](CallController& c) {
                spawn(c.startReceptionist(*settings), QStringLiteral("calls"));
            });
        }
    } catch (...) {
        // A catch block may not contain co_await, so the exception is kept and the call is ended
        // below.
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // A newer call must not be ended for the failure of an older one, hence the comparison. If
    // this call has already ended, endCall() returns at once; the error is rethrown either way.
    if (attempt == attempt_ && !disposed_) co_await endCall(CallEndReason::failed);
    std::rethrow_exception(failure);
}

QCoro::Task<> CallController::joinDropIn(CallTicket ticket, bool camera) {
    std::shared_ptr<CallController> self = shared_from_this();
    const quint64 attempt = attempt_;
    // Nobody is rung for a drop-in call. With outgoing_ false, endCall() sends no cancel and
    // refusal signals are ignored.
    outgoing_ = false;
    currentCall_ = ticket.call;
    cameraOn_ = camera;
    updateScreenMode();
    co_await connectFollowingButtons(std::move(ticket), attempt);
    if (isCurrent(attempt)) markCallActive();
}

// Does nothing unless an invite is ringing. Moving to connecting before the first wait makes a
// second tap return here, and makes handleCallSignal() ignore a cancel that comes later.
QCoro::Task<> CallController::acceptCall() {
    if (!pendingInvite_ || state_ != CallState::ringing) co_return;
    std::shared_ptr<CallController> self = shared_from_this();
    cancelRingTimer();
    cameraOn_ = currentCall_ && currentCall_->kind == CallKind::video;
    setCallState(CallState::connecting);
    const quint64 attempt = attempt_;
    std::exception_ptr failure;
    try {
        CallTicket ticket = co_await deps_.api->joinCall(pendingInvite_->callId);
        if (!isCurrent(attempt)) {
            // Cancelled or hung up while joining: the join just made is ended again.
            if (!ticket.call.isDropIn()) spawn(endOnServerQuietly(ticket.call.callId), QStringLiteral("calls"));
            co_return;
        }
        // The record from the join replaces the one fetched for the invite, and the camera is set
        // again from its kind.
        currentCall_ = ticket.call;
        cameraOn_ = ticket.call.kind == CallKind::video;
        updateScreenMode();
        co_await connectFollowingButtons(std::move(ticket), attempt);
        if (isCurrent(attempt)) markCallActive();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (attempt == attempt_ && !disposed_) co_await endCall(CallEndReason::failed);
    std::rethrow_exception(failure);
}

QCoro::Task<> CallController::declineCall() {
    if (!pendingInvite_ || state_ != CallState::ringing) co_return;
    std::shared_ptr<CallController> self = shared_from_this();
    // Copied before endCall() suspends, because a new invite arriving meanwhile resets
    // pendingInvite_ and currentCall_.
    const CallSignal invite = *pendingInvite_;
    const QString creator = currentCall_ ? currentCall_->createdBy : QString();
    // The ringing stops at once; the caller hears of it as soon as the signal is through.
    co_await endCall(CallEndReason::declined);
    co_await sendQuietly(signalOf(QStringLiteral("decline"), invite.callId, invite.conversationId), only(creator));
}

// Works like declineCall() with another signal type. On the caller's side, "secretary" leads
// decideOnRefusal() to the receptionist even when no settings are known.
QCoro::Task<> CallController::handOverToSecretary() {
    if (!pendingInvite_ || state_ != CallState::ringing) co_return;
    std::shared_ptr<CallController> self = shared_from_this();
    const CallSignal invite = *pendingInvite_;
    const QString creator = currentCall_ ? currentCall_->createdBy : QString();
    co_await endCall(CallEndReason::secretary);
    co_await sendQuietly(signalOf(QStringLiteral("secretary"), invite.callId, invite.conversationId), only(creator));
}

QCoro::Task<> CallController::hangUpCall(std::optional<CallAttempt> attempt) {
    // A hang-up meant for an earlier call is dropped: one that carries attempt 3 does nothing once
    // attempt 4 has begun.
    if (attempt && *attempt != attempt_) co_return;
    if (state_ == CallState::secretary) {
        // Only the receptionist is told to stop. The change to ended is left to
        // startReceptionist(), which is waiting for that run to finish.
        if (deps_.secretary) deps_.secretary->stopReceptionist();
        co_return;
    }
    co_await endCall(CallEndReason::hangUp, true);
}

// Ends the call on the server first and lets an error through, in which case the local call goes
// on. hangUpCall() instead ends locally first and only logs a server error. No cancel is sent from
// here.
QCoro::Task<> CallController::hangUpAndEnd() {
    std::shared_ptr<CallController> self = shared_from_this();
    if (currentCall_) {
        std::shared_ptr<CallsApi> api = deps_.api;
        co_await api->endCallOnServer(currentCall_->callId);
    }
    co_await endCall(CallEndReason::hangUp);
}

// Leaves the room, then sends the cancel if asked, then ends the call on the server. The state
// turns to ended before the first wait, so a second request made meanwhile returns at once. The
// last two steps are quiet, so a failure in either is only logged.
QCoro::Task<> CallController::endCall(CallEndReason reason, bool sendCancel) {
    if (state_ == CallState::idle || state_ == CallState::ended) co_return;
    std::shared_ptr<CallController> self = shared_from_this();
    cancelRingTimer();
    // What the later steps need is copied now, since a new call may clear the members while the
    // session is closing.
    const std::optional<CallRecord> call = currentCall_;
    const bool unanswered = outgoing_ && !remoteJoined_;
    endReason_ = reason;
    qCInfo(lcCalls).noquote() << "call ended:" << callEndReasonName(reason);
    setCallState(CallState::ended);
    std::shared_ptr<CallSession> session = deps_.session;
    co_await session->closeCallSession();
    if (!call) co_return;
    // A cancel makes sense only for our own call that nobody has joined, even when the caller
    // asked for one.
    if (sendCancel && unanswered)
        co_await sendQuietly(signalOf(QStringLiteral("cancel"), call->callId, call->conversationId),
                             signalRecipients(*call));
    // A one-to-one call ends on the server for both sides. A group call is ended there only by its
    // creator; when another member leaves, it goes on without them. Drop-in calls are never ended
    // this way.
    if (!call->isDropIn() && (isDirectConversation(call->conversationId) || call->createdBy == deps_.myUserId))
        co_await endOnServerQuietly(call->callId);
}

QCoro::Task<> CallController::setMicrophone(bool on) {
    std::shared_ptr<CallController> self = shared_from_this();
    // Stored before the wait, so a connectFollowingButtons() still joining the room sees the
    // change and applies it afterwards.
    microphoneOn_ = on;
    std::shared_ptr<CallSession> session = deps_.session;
    co_await session->setSessionMicrophone(on);
}

QCoro::Task<> CallController::setCamera(bool on) {
    std::shared_ptr<CallController> self = shared_from_this();
    cameraOn_ = on;
    updateScreenMode();
    std::shared_ptr<CallSession> session = deps_.session;
    co_await session->setSessionCamera(on);
}

// Takes our current call away from the room and gives it to the receptionist service. Returns
// without effect if there is no call, no service, or a run already under way.
QCoro::Task<> CallController::startReceptionist(SecretarySettings settings) {
    if (!currentCall_ || !deps_.secretary || state_ == CallState::idle || state_ == CallState::ended ||
        state_ == CallState::secretary)
        co_return;
    std::shared_ptr<CallController> self = shared_from_this();
    std::shared_ptr<SecretaryService> secretary = deps_.secretary;
    cancelRingTimer();
    // Has to be read before the state changes: only a call that was ringing has sent invites that
    // need a cancel.
    const bool wasRinging = state_ == CallState::ringing;
    const quint64 attempt = attempt_;
    const CallRecord call = *currentCall_;
    // Set before the session closes, because onSessionEvent() ignores events in this state; a
    // disconnect caused by the closing would otherwise end the call.
    setCallState(CallState::secretary);
    std::shared_ptr<CallSession> session = deps_.session;
    co_await session->closeCallSession();
    if (wasRinging)
        co_await sendQuietly(signalOf(QStringLiteral("cancel"), call.callId, call.conversationId),
                             signalRecipients(call));
    co_await endOnServerQuietly(call.callId);
    // Built before the wait: GCC mishandles braced temporaries inside co_await.
    SecretaryRequest request{call, std::move(settings)};
    try {
        co_await secretary->runReceptionist(std::move(request));
    } catch (...) {
        QString type;
        describeError(std::current_exception(), &type);
        qCWarning(lcCalls).noquote() << "the receptionist run failed:" << type;
    }
    // The run can last long, so the call is marked ended only if it is still this attempt and
    // still in the secretary state.
    if (!disposed_ && attempt == attempt_ && state_ == CallState::secretary) {
        endReason_ = CallEndReason::secretary;
        setCallState(CallState::ended);
    }
}

// Chooses between ending the call and starting the receptionist. "secretary" always starts it,
// with default settings if none came; "busy" needs the busy mode; any other refusal, such as
// "decline", needs at least one mode. With only noAnswer set, "busy" therefore ends the call and
// "decline" starts the receptionist.
void CallController::decideOnRefusal(const CallSignal& signal) {
    std::shared_ptr<SecretaryService> secretary = deps_.secretary;
    const std::optional<SecretarySettings>& settings = secretarySettings_;
    auto end = [this] { spawn(endCall(CallEndReason::declined), QStringLiteral("calls")); };
    auto receptionist = [this](SecretarySettings s) {
        spawn(startReceptionist(std::move(s)), QStringLiteral("calls"));
    };
    if (!secretary) return end();
    if (signal.type == QLatin1String("secretary")) return receptionist(settings.value_or(defaultSecretarySettings()));
    if (signal.type == QLatin1String("busy")) {
        if (settings && settings->modes.contains(SecretaryMode::busy)) return receptionist(*settings);
        return end();
    }
    if (settings && !settings->modes.empty()) return receptionist(*settings);
    end();
}

QCoro::Task<> CallController::handleCallSignal(CallSignal signal, QString sender) {
    if (disposed_) co_return;
    std::shared_ptr<CallController> self = shared_from_this();
    const QString& type = signal.type;
    if (type == QLatin1String("invite")) {
        if (sender == deps_.myUserId) co_return;
        if (state_ != CallState::idle && state_ != CallState::ended) {
            // A repeated invite for the call already in hand is no reason to answer busy, so it is
            // dropped silently.
            const bool inHand = (currentCall_ && currentCall_->callId == signal.callId) ||
                                (pendingInvite_ && pendingInvite_->callId == signal.callId);
            if (!inHand)
                co_await sendQuietly(signalOf(QStringLiteral("busy"), signal.callId, signal.conversationId),
                                     only(sender));
            co_return;
        }
        // Gives this invite its own attempt number but leaves the state idle during the fetch, so
        // a call of our own can still begin; the check after the wait then drops the invite.
        resetCall();
        const quint64 attempt = attempt_;
        std::optional<CallRecord> fetched;
        try {
            fetched = co_await deps_.api->getCall(signal.callId);
        } catch (const CallsApiException&) {
            co_return;
        }
        // Something else began meanwhile (a call of our own, a newer invite).
        if (disposed_ || attempt != attempt_ || state_ != CallState::idle) co_return;
        const CallRecord& call = *fetched;
        // The signal is compared with the server's record before anything rings; a mismatch ends
        // the handling without an answer to the sender.
        if (call.ended || call.callId != signal.callId) co_return;
        // Only the call's creator rings us, and only in the call's own conversation.
        if (call.createdBy != sender || call.conversationId != signal.conversationId) co_return;
        if (!call.members.contains(deps_.myUserId) || !call.members.contains(sender)) co_return;
        pendingInvite_ = signal;
        currentCall_ = call;
        setCallState(CallState::ringing);
        startRingTimer(deps_.ringTimeoutMs,
                       [](CallController& c) { spawn(c.endCall(CallEndReason::missed), QStringLiteral("calls")); });
        co_return;
    }
    if (type == QLatin1String("cancel")) {
        // Counts only while the invite rings and only from the call's creator, so another member
        // cannot silence it.
        if (pendingInvite_ && pendingInvite_->callId == signal.callId && state_ == CallState::ringing && currentCall_ &&
            sender == currentCall_->createdBy)
            co_await endCall(CallEndReason::missed);
        co_return;
    }
    // "decline", "busy", "secretary": only the other person of an unanswered one-to-one call of ours.
    if (!currentCall_ || currentCall_->callId != signal.callId || !outgoing_ || remoteJoined_ ||
        !isDirectConversation(currentCall_->conversationId))
        co_return;
    // Skips the first three characters of the conversation id and splits the rest at colons, so a
    // remainder of "a:b" yields the two people a and b.
    const QStringList people = currentCall_->conversationId.mid(3).split(QLatin1Char(':'));
    if (sender == deps_.myUserId || !people.contains(sender)) co_return;
    decideOnRefusal(signal);
}

// Brings the call in line with what happens in the room. Handlers must not wait here, so endings
// are spawned. Events during a receptionist run are ignored.
void CallController::onSessionEvent(const CallSessionEvent& event) {
    if (disposed_ || state_ == CallState::secretary) return;
    if (const auto* list = std::get_if<SessionParticipants>(&event)) {
        participants_.publish(list->participants);
        remoteVideo_ = std::any_of(list->participants.begin(), list->participants.end(),
                                   [](const CallParticipant& p) { return p.cameraOn; });
        updateScreenMode();
        if (!list->participants.empty()) {
            remoteJoined_ = true;
            // During connecting only remoteJoined_ is set; startCall() looks at it after sending
            // the invite, and acceptCall() becomes active by itself.
            if (state_ == CallState::ringing && outgoing_) markCallActive();
        } else if (remoteJoined_ && currentCall_ && isDirectConversation(currentCall_->conversationId) &&
                   state_ == CallState::active) {
            spawn(endCall(CallEndReason::remoteEnded), QStringLiteral("calls"));
        }
    } else if (std::holds_alternative<SessionMicMuted>(event)) {
        // The notice goes out only when the microphone was on, so a repeated mute event does not
        // announce itself twice.
        if (microphoneOn_) {
            microphoneOn_ = false;
            notices_.publish(CallNotice::mutedByAdmin);
        }
    } else if (const auto* failed = std::get_if<SessionDeviceFailed>(&event)) {
        if (failed->camera) {
            cameraOn_ = false;
            updateScreenMode();
        } else {
            microphoneOn_ = false;
        }
    } else if (std::holds_alternative<SessionReconnecting>(event)) {
        if (state_ == CallState::active) setCallState(CallState::reconnecting);
    } else if (std::holds_alternative<SessionReconnected>(event)) {
        if (state_ == CallState::reconnecting) setCallState(CallState::active);
    } else if (const auto* gone = std::get_if<SessionDisconnected>(&event)) {
        // After endCall() the state is already ended, so the disconnect that follows from closing
        // the session starts no second ending. A ringing call is left to its timer and signals.
        if (state_ == CallState::idle || state_ == CallState::ended || state_ == CallState::ringing) return;
        // Being removed takes precedence over a failure when both flags are set.
        const CallEndReason reason = gone->removed  ? CallEndReason::removed
                                     : gone->failed ? CallEndReason::failed
                                                    : CallEndReason::remoteEnded;
        spawn(endCall(reason), QStringLiteral("calls"));
    }
}

// Runs once, whether called directly or from the destructor. In the destructor shared_from_this()
// would throw, so endCall() cannot be used and the remaining work goes to a task that does not
// need the controller.
void CallController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    cancelRingTimer();
    // Signing out in the middle of a call leaves the room and ends the call on the server.
    if (state_ != CallState::idle && state_ != CallState::ended) {
        if (state_ == CallState::secretary && deps_.secretary) deps_.secretary->stopReceptionist();
        const std::optional<CallRecord> call = currentCall_;
        // In the secretary state startReceptionist() has already dealt with the cancel, so none is
        // due here.
        const bool unanswered = outgoing_ && !remoteJoined_ && state_ != CallState::secretary;
        // Assigned directly, so states_ does not publish this ending before it is closed.
        state_ = CallState::ended;
        endReason_ = CallEndReason::hangUp;
        // The lambda captures nothing on purpose: parameters are copied into the coroutine's
        // frame, whereas captures would vanish with the lambda object while the task is still
        // suspended.
        auto leave = [](std::shared_ptr<CallSession> session, std::shared_ptr<CallsApi> api, SignalSender send,
                        std::optional<CallRecord> call, QStringList recipients, bool cancel,
                        QString me) -> QCoro::Task<> {
            co_await session->closeCallSession();
            if (!call) co_return;
            if (cancel && send) {
                CallSignal signal{QStringLiteral("cancel"), call->callId, call->conversationId, std::nullopt};
                try {
                    co_await send(std::move(signal), recipients);
                } catch (...) {}
            }
            if (call->isDropIn() || !(isDirectConversation(call->conversationId) || call->createdBy == me)) co_return;
            try {
                co_await api->endCallOnServer(call->callId);
            } catch (...) {}
        };
        spawn(leave(deps_.session, deps_.api, deps_.sendSignal, call, call ? signalRecipients(*call) : QStringList(),
                    unanswered, deps_.myUserId),
              QStringLiteral("calls"));
    }
    // Setting the state directly skipped updateScreenMode(), so the screen is put back to normal
    // here.
    if (screenMode_ != CallScreenMode::normal) {
        screenMode_ = CallScreenMode::normal;
        if (deps_.screenChannel) deps_.screenChannel->setMode(CallScreenMode::normal);
    }
    sessionEvents_.cancel();
    states_.close();
    participants_.close();
    notices_.close();
}

}  // namespace orvel::calls
