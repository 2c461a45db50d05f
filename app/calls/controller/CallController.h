#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "calls/api/CallsApi.h"
#include "calls/controller/CallScreenChannel.h"
#include "calls/controller/CallStates.h"
#include "calls/secretary/SecretaryService.h"
#include "calls/session/CallSession.h"
#include "calls/wire/CallSignal.h"
#include "calls/wire/CallTicket.h"
#include "chats/repository/EventStream.h"
#include "core/async/Clock.h"

namespace orvel::calls {

// An operation that does not fit the controller's state ("already in a call").
class CallStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The single owner of the current call on this device: the state machine of one-to-one and group
// calls over the calls service, the media session and call signals. Screens call its operations and
// follow its three streams. After every wait it checks that the call it started is still current.
class CallController : public std::enable_shared_from_this<CallController> {
public:
    // Names one call of this device: every call placed, answered or rung for gets a new one.
    using CallAttempt = quint64;
    // Posts the signal into its conversation; the recipients name who acts on it.
    using SignalSender = std::function<QCoro::Task<>(CallSignal signal, QStringList recipients)>;

    struct Deps {
        std::shared_ptr<CallsApi> api;
        std::shared_ptr<CallSession> session;
        QString myUserId;
        SignalSender sendSignal;
        std::shared_ptr<SecretaryService> secretary;  // none: no hand-over ever happens
        std::shared_ptr<CallScreenChannel> screenChannel;
        TimerFactory* timers = &systemTimers();
        qint64 ringTimeoutMs = 45000;
    };

    static std::shared_ptr<CallController> create(Deps deps);
    ~CallController();
    CallController(const CallController&) = delete;
    CallController& operator=(const CallController&) = delete;

    // Fails with CallStateError "already in a call" unless idle or ended; any other failure ends the
    // call as failed and is passed on. The new call's attempt is taken before the first wait, so
    // `attempt()` names it as soon as the task is returned; a refused start leaves it unchanged.
    QCoro::Task<> startCall(QString conversationId, CallKind kind, std::optional<QStringList> members = std::nullopt);
    QCoro::Task<> joinDropIn(CallTicket ticket, bool camera);
    QCoro::Task<> acceptCall();
    QCoro::Task<> declineCall();
    QCoro::Task<> handOverToSecretary();
    // The user's end button. With an attempt, only that call is ended: a screen of another call
    // never ends the current one.
    QCoro::Task<> hangUpCall(std::optional<CallAttempt> attempt = std::nullopt);
    QCoro::Task<> hangUpAndEnd();
    QCoro::Task<> endCall(CallEndReason reason, bool sendCancel = false);
    QCoro::Task<> setMicrophone(bool on);
    QCoro::Task<> setCamera(bool on);
    QCoro::Task<> handleCallSignal(CallSignal signal, QString senderUserId);
    QCoro::Task<> startReceptionist(SecretarySettings settings);
    void resetCall();
    // Cancels the timers and the subscriptions and closes the streams; a call still in progress is
    // left and ended on the server in the background.
    void dispose();

    CallState state() const { return state_; }
    CallAttempt attempt() const { return attempt_; }
    const std::optional<CallRecord>& currentCall() const { return currentCall_; }
    const std::optional<CallSignal>& pendingInvite() const { return pendingInvite_; }
    std::optional<CallEndReason> endReason() const { return endReason_; }
    const std::shared_ptr<CallsApi>& callsApi() const { return deps_.api; }
    const QString& myUserId() const { return deps_.myUserId; }
    const std::optional<SecretarySettings>& secretarySettings() const { return secretarySettings_; }
    bool outgoing() const { return outgoing_; }
    bool remoteJoined() const { return remoteJoined_; }
    bool microphoneOn() const { return microphoneOn_; }
    bool cameraOn() const { return cameraOn_; }
    bool remoteVideo() const { return remoteVideo_; }
    CallScreenMode screenMode() const { return screenMode_; }
    bool disposed() const { return disposed_; }

    chats::EventStream<CallState>& states() { return states_; }
    chats::EventStream<std::vector<CallParticipant>>& participants() { return participants_; }
    chats::EventStream<CallNotice>& notices() { return notices_; }

    // The call's members other than me.
    QStringList signalRecipients(const CallRecord& call) const;

private:
    explicit CallController(Deps deps);
    void setCallState(CallState next);
    void updateScreenMode();
    void markCallActive();
    void cancelRingTimer();
    void startRingTimer(qint64 delayMs, std::function<void(CallController&)> onTimeout);
    bool isCurrent(quint64 attempt) const;
    void onSessionEvent(const CallSessionEvent& event);
    QCoro::Task<> connectFollowingButtons(CallTicket ticket, quint64 attempt);
    QCoro::Task<> sendQuietly(CallSignal signal, QStringList recipients);
    QCoro::Task<> endOnServerQuietly(QString callId);
    void decideOnRefusal(const CallSignal& signal);

    Deps deps_;
    CallState state_ = CallState::idle;
    std::optional<CallRecord> currentCall_;
    std::optional<CallSignal> pendingInvite_;
    bool outgoing_ = false;
    bool remoteJoined_ = false;
    bool microphoneOn_ = true;
    bool cameraOn_ = false;
    bool remoteVideo_ = false;
    CallScreenMode screenMode_ = CallScreenMode::normal;
    std::unique_ptr<TimerHandle> ringTimer_;
    std::optional<SecretarySettings> secretarySettings_;
    std::optional<CallEndReason> endReason_;
    CallAttempt attempt_ = 0;
    bool disposed_ = false;
    chats::EventStream<CallState> states_;
    chats::EventStream<std::vector<CallParticipant>> participants_;
    chats::EventStream<CallNotice> notices_;
    chats::EventStream<CallSessionEvent>::Subscription sessionEvents_;
};

// The settings a receptionist runs with when the callee sent none.
SecretarySettings defaultSecretarySettings();

}  // namespace orvel::calls
