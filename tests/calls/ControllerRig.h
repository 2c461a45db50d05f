/*
 * Builds a call controller whose surroundings are all in memory: scripted HTTP answers for the
 * calls service, fake rooms carry the media side, and signals and screen modes are recorded. A
 * test first sets up answers with serveCreate() or ringFromBob(), then drives the controller and
 * reads the recorded signals, states and notices. Time stands still unless the test moves it, and
 * settle() runs the work queued in between. In the helpers the other party is bob.
 */
#pragma once

#include <QCoreApplication>
#include <QList>
#include <memory>
#include <nlohmann/json.hpp>

#include "calls/FakeCallRoom.h"
#include "calls/FakeSecretaryService.h"
#include "calls/ScriptedHttp.h"
#include "calls/controller/CallController.h"
#include "calls/session/CallSession.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"

namespace orvel::test {

using CallJson = nlohmann::ordered_json;

// A call record or ticket as the calls service writes it.
inline CallJson callJson(const QString& callId, const QString& conversation, const QString& creator,
                         const QStringList& members, const char* kind = "audio") {
    // Made an array explicitly, because a default JSON value is null and would stay null for an
    // empty member list.
    CallJson list = CallJson::array();
    for (const QString& m : members) list.push_back(m.toStdString());
    return {{"call_id", callId.toStdString()},
            {"room", "r-" + callId.toStdString()},
            {"kind", kind},
            {"conversation_id", conversation.toStdString()},
            {"created_by", creator.toStdString()},
            {"members", list}};
}
// Takes the record by value, so the caller's copy can still be served without ticket fields, as
// ringFromBob() does. For call "c1" and identity "alice" the url ends in "/c1" and the token is
// "lk-alice". Without receptionist settings the key is left out, not written as null.
inline CallJson ticketJson(CallJson call, const QString& identity, std::optional<CallJson> secretary = std::nullopt) {
    call["livekit_url"] = "wss://media.test/" + call["call_id"].get<std::string>();
    call["token"] = "lk-" + identity.toStdString();
    call["identity"] = identity.toStdString();
    if (secretary) call["secretary"] = *secretary;
    return call;
}

// Records the modes sent to the host.
struct RecordingScreenChannel final : calls::CallScreenChannel {
    void setMode(calls::CallScreenMode mode) override { modes << mode; }
    QList<calls::CallScreenMode> modes;
};

// One controller over the in-memory calls service, fake rooms, a fake receptionist and fake time.
struct ControllerRig {
    // A receptionist of the test's own replaces the fake one when given, and rooms of its own the fake ones.
    explicit ControllerRig(QString me = QStringLiteral("alice"), bool withSecretary = true,
                           std::shared_ptr<calls::SecretaryService> ownSecretary = nullptr,
                           calls::CallRoomFactory ownRooms = {})
        : myId(std::move(me)) {
        // When ownRooms is given, the rooms member is not connected to the session, so
        // remoteJoins(), which works through that member, cannot reach the call.
        session = std::make_shared<calls::CallSession>(ownRooms ? std::move(ownRooms) : rooms.factory());
        // The secretary member stays null both when none is wanted and when the test brings its
        // own. A receptionist passed in is used even if withSecretary is false.
        if (withSecretary && !ownSecretary) secretary = std::make_shared<FakeSecretaryService>();
        calls::CallController::Deps deps;
        deps.api = std::make_shared<calls::CallsApi>(
            QUrl(QStringLiteral("https://calls.test/")),
            []() -> QCoro::Task<QString> { co_return QStringLiteral("tok"); },
            std::shared_ptr<data::HttpClient>(http.client()));
        deps.session = session;
        deps.myUserId = myId;
        deps.sendSignal = [this](calls::CallSignal signal, QStringList recipients) -> QCoro::Task<> {
            // Recorded before the failure is thrown, so sent also holds the attempts that failed.
            sent << std::make_pair(signal, recipients);
            if (sendFailure) std::rethrow_exception(sendFailure);
            co_return;
        };
        deps.secretary = ownSecretary ? ownSecretary : std::shared_ptr<calls::SecretaryService>(secretary);
        deps.screenChannel = screen;
        deps.timers = &time;
        controller = calls::CallController::create(std::move(deps));
        stateWatch = controller->states().listen([this](const calls::CallState& s) { states << s; });
        noticeWatch = controller->notices().listen([this](const calls::CallNotice& n) { notices << n; });
    }
    // Settles after disposing, so that work queued by the shutdown runs while the fakes it may
    // touch still exist.
    ~ControllerRig() {
        controller->dispose();
        settle();
    }

    // Lets queued work run (no time passes).
    static void settle() {
        // Work that runs may queue more work, so a single pass would not be enough. Eight passes
        // are a fixed limit, not a wait until idle.
        for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
    }
    QStringList sentTypes() const {
        QStringList out;
        for (const auto& [signal, to] : sent) out << signal.type;
        return out;
    }
    // Counts requests and not successful answers, so ending the same call twice shows as 2.
    int serverEnds(const QString& callId) const {
        return int(
            http.requestsTo("POST", QStringLiteral("/calls/v1/calls/") + callId + QStringLiteral("/end")).size());
    }
    // A direct call of mine to bob; the callee's receptionist settings ride on the ticket when given.
    void serveCreate(const QString& callId, std::optional<CallJson> secretarySettings = std::nullopt,
                     const QString& conversation = QStringLiteral("dm:alice:bob")) {
        // The members are me and bob whatever conversation is passed.
        http.route("POST", QStringLiteral("/calls/v1/calls"),
                   ScriptedHttp::Answer::json(
                       200, ticketJson(callJson(callId, conversation, myId, {myId, QStringLiteral("bob")}), myId,
                                       secretarySettings)));
        http.route("POST", QStringLiteral("/calls/v1/calls/") + callId + QStringLiteral("/end"),
                   ScriptedHttp::Answer::json(200, CallJson::object()));
    }
    // bob rings me for his direct call "c1" of that kind; joining and ending it are served.
    void ringFromBob(const char* kind = "audio") {
        const CallJson record = callJson(QStringLiteral("c1"), QStringLiteral("dm:alice:bob"), QStringLiteral("bob"),
                                         {myId, QStringLiteral("bob")}, kind);
        // The lookup gives the bare record; the media url and token come with the join ticket
        // below.
        http.route("GET", QStringLiteral("/calls/v1/calls/c1"), ScriptedHttp::Answer::json(200, record));
        http.route("POST", QStringLiteral("/calls/v1/calls/c1/join"),
                   ScriptedHttp::Answer::json(200, ticketJson(record, myId)));
        http.route("POST", QStringLiteral("/calls/v1/calls/c1/end"),
                   ScriptedHttp::Answer::json(200, CallJson::object()));
        // Delivered after the routes are set, so that any request made while handling the invite
        // finds its answer.
        awaitTask(
            controller->handleCallSignal(calls::CallSignal{QStringLiteral("invite"), QStringLiteral("c1"),
                                                           QStringLiteral("dm:alice:bob"), calls::CallKind::audio},
                                         QStringLiteral("bob")));
    }
    void startCall(const QString& conversation = QStringLiteral("dm:alice:bob"),
                   calls::CallKind kind = calls::CallKind::audio) {
        // The start is watched, not awaited, so the test gets control back while the call may
        // still be in progress. Settling takes it as far as it gets without time passing, and a
        // second start replaces the watched one.
        pending = std::make_unique<Watched<void>>(controller->startCall(conversation, kind));
        settle();
    }
    void remoteJoins(bool camera = false) {
        // The list is set before the event is raised, so that a listener which looks at the room
        // during the event already finds bob. It replaces whoever was there before.
        rooms.script->remotes = {{QStringLiteral("bob"), camera, false}};
        rooms.raise(calls::RoomEvent::Kind::participantConnected);
    }

    // The time, HTTP and room fakes are declared ahead of the controller and so outlive it; the
    // controller holds a pointer to time.
    FakeTime time;
    ScriptedHttp http;
    FakeRooms rooms;
    QString myId;
    std::shared_ptr<calls::CallSession> session;
    std::shared_ptr<FakeSecretaryService> secretary;
    std::shared_ptr<RecordingScreenChannel> screen = std::make_shared<RecordingScreenChannel>();
    std::shared_ptr<calls::CallController> controller;
    QList<std::pair<calls::CallSignal, QStringList>> sent;
    // While this is set, each signal sent throws it; null lets them through.
    std::exception_ptr sendFailure;
    QList<calls::CallState> states;
    QList<calls::CallNotice> notices;
    std::unique_ptr<Watched<void>> pending;
    // The two subscriptions come last and so are destroyed first, because their callbacks append
    // to states and notices.
    chats::EventStream<calls::CallState>::Subscription stateWatch;
    chats::EventStream<calls::CallNotice>::Subscription noticeWatch;
};

}  // namespace orvel::test
