#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <stdexcept>

#include "data/realtime/Completer.h"
#include "data/realtime/TvkClient.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"

namespace orvel::test {

// Runs posted events until nothing more happens (coroutines resume from the event loop).
inline void settle() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
}

// What a test sees of one fake connection, kept after the client has let go of the channel.
struct ChannelLog {
    QUrl url;
    QStringList subprotocols;
    QList<data::TvkJson> sent;
    std::optional<int> closedWith;
    QStringList sentTypes() const {
        QStringList out;
        for (const auto& f : sent)
            for (auto it = f.begin(); it != f.end(); ++it)
                if (it.key() != "id") out << QString::fromStdString(it.key());
        return out;
    }
};

// A socket that the test opens, feeds and closes by hand.
class FakeChannel final : public data::WebSocketChannel {
public:
    explicit FakeChannel(std::shared_ptr<ChannelLog> log) : log_(std::move(log)) {}
    QCoro::Task<> ready() override {
        data::Completer<void> opened = opened_;
        co_await opened.future();
    }
    void sendText(const QString& text) override { log_->sent.append(data::TvkJson::parse(text.toStdString())); }
    void close(int code) override { log_->closedWith = code; }
    std::optional<int> closeCode() const override { return peerCode_; }
    QString protocol() const override { return QString::fromLatin1(data::kTvkSubprotocol); }

    void open() { opened_.complete(); }
    void failToOpen() { opened_.fail(std::runtime_error("connection refused")); }
    void serverSend(const data::TvkJson& frame) { emit textReceived(QString::fromStdString(frame.dump())); }
    void serverSendRaw(const QString& text) { emit textReceived(text); }
    void serverClose(std::optional<int> code) {
        peerCode_ = code;
        emit closed();
    }
    void socketError() { emit errorOccurred(QStringLiteral("remote host closed")); }

private:
    std::shared_ptr<ChannelLog> log_;
    data::Completer<void> opened_;
    std::optional<int> peerCode_;
};

// A client over fake sockets and fake time, with a recording repository.
class RealtimeHarness {
public:
    RealtimeHarness() { rebuild(); }

    void rebuild() {
        data::TvkClient::Options o;
        o.url = QUrl(QStringLiteral("wss://rt.example/tvk/v1"));
        o.deviceId = QStringLiteral("dev-1");
        o.pinned = true;
        o.timers = &time;
        o.random = [this] { return random; };
        o.frameReading = frameReading;
        o.decoderSource = [this] { return decoder; };
        o.accessTokenSource = [this](bool force) -> QCoro::Task<QString> {
            tokenRequests << force;
            co_return force ? QStringLiteral("fresh-token") : QStringLiteral("token");
        };
        o.sinceSeqSource = [this]() -> QCoro::Task<qint64> { co_return storedSeq; };
        o.storeSeq = [this](qint64 seq) -> QCoro::Task<> {
            if (seqGate) co_await seqGate->future();
            storedSeq = seq;
        };
        o.onDeliver = [this](data::DeliveredEnvelope env) -> QCoro::Task<> {
            ++applying;
            maxApplying = std::max(maxApplying, applying);
            if (gate) co_await gate->future();
            --applying;
            if (failNext.contains(env.clientMsgId)) {
                failNext.remove(env.clientMsgId);
                throw std::runtime_error("database is locked");
            }
            delivered << env;
        };
        if (batches) {
            o.onDeliverBatch = [this](std::vector<data::DeliveredEnvelope> run,
                                      data::ReadAheadPtr ahead) -> QCoro::Task<data::DeliveryBatchOutcome> {
                runs.push_back(run.size());
                const auto* mark = dynamic_cast<const AheadMark*>(ahead.get());
                handedAhead.push_back(mark ? mark->first + QStringLiteral("+%1").arg(mark->size) : QString());
                if (gate) co_await gate->future();
                data::DeliveryBatchOutcome outcome;
                outcome.consumed = int(std::min(run.size(), takeAtMost));
                for (int i = 0; i < outcome.consumed; ++i) {
                    if (failNext.remove(run[size_t(i)].clientMsgId)) {
                        outcome.consumed = i;
                        outcome.failure = std::make_exception_ptr(std::runtime_error("database is locked"));
                        break;
                    }
                    delivered << run[size_t(i)];
                }
                co_return outcome;
            };
            if (readAhead) {
                o.onReadAhead = [this](const std::vector<data::DeliveredEnvelope>& run) -> data::ReadAheadPtr {
                    auto mark = std::make_shared<AheadMark>();
                    mark->first = run.front().clientMsgId;
                    mark->size = run.size();
                    readAheads << mark->first + QStringLiteral("+%1").arg(mark->size);
                    return mark;
                };
            }
        }
        o.connector = [this](const QUrl& url, const QStringList& protocols) {
            auto log = std::make_shared<ChannelLog>();
            log->url = url;
            log->subprotocols = protocols;
            logs << log;
            auto channel = std::make_unique<FakeChannel>(log);
            channels << channel.get();
            return std::unique_ptr<data::WebSocketChannel>(std::move(channel));
        };
        client = data::TvkClient::create(std::move(o));
    }

    FakeChannel& channel(int i) {
        if (i >= channels.size() || !channels[i]) throw std::runtime_error("no such live channel");
        return *channels[i];
    }
    FakeChannel& last() { return channel(int(channels.size()) - 1); }
    ChannelLog& log(int i) { return *logs.at(i); }
    ChannelLog& lastLog() { return *logs.last(); }

    // Opens the newest channel and answers its hello with welcome.
    void openAndWelcome() {
        settle();
        last().open();
        settle();
        last().serverSend({{"welcome", {{"user_id", "u1"}}}});
        settle();
    }

    static data::TvkJson deliver(qint64 seq, const QString& id, const QByteArray& packet = "ORV2{}") {
        return {{"deliver",
                 {{"seq", seq},
                  {"from", {{"user_id", "bob"}, {"device_id", "b1"}}},
                  {"ciphertext", packet.toBase64().toStdString()},
                  {"conversation_id", "dm:bob:u1"},
                  {"client_msg_id", id.toStdString()}}}};
    }

    FakeTime time;
    double random = 0.5;
    // Frames fed by hand are read where they come in, unless a test asks for the worker (set before
    // rebuild()); `decoder` reads each delivery's envelope as its frame is read.
    data::FrameReader::Where frameReading = data::FrameReader::Where::inPlace;
    std::shared_ptr<const data::EnvelopeDecoder> decoder;
    QList<bool> tokenRequests;
    qint64 storedSeq = 0;
    QList<data::DeliveredEnvelope> delivered;
    QSet<QString> failNext;
    std::optional<data::Completer<void>> gate;
    // Holds each sequence number before it is stored (and so its ack).
    std::optional<data::Completer<void>> seqGate;
    // With `batches` (set before rebuild()), deliveries go in runs to a handler that records each
    // run's size and applies at most `takeAtMost` of it, as a repository out of time does.
    bool batches = false;
    size_t takeAtMost = std::numeric_limits<size_t>::max();
    std::vector<size_t> runs;
    // With `readAhead` too, runs are read ahead: each run read ahead and the read-ahead each handed run
    // came with (empty for none), as "<first id>+<size>".
    struct AheadMark : data::ReadAheadRun {
        QString first;
        size_t size = 0;
    };
    bool readAhead = false;
    QStringList readAheads;
    QStringList handedAhead;
    int applying = 0;
    int maxApplying = 0;
    QList<QPointer<FakeChannel>> channels;
    QList<std::shared_ptr<ChannelLog>> logs;
    std::shared_ptr<data::TvkClient> client;
};

}  // namespace orvel::test

#include "NetFixture.h"

namespace orvel::test {

// A realtime client over a real pinned socket to the test backend, recording what it applies.
struct RealClient {
    RealClient(TestBackend& backend, QString token, QString deviceId, TimerFactory& timers) {
        data::TvkClient::Options o;
        o.url = backend.realtimeUrl();
        o.deviceId = std::move(deviceId);
        o.pinned = true;
        o.timers = &timers;
        o.random = [] { return 0.0; };
        o.accessTokenSource = [token](bool) -> QCoro::Task<QString> { co_return token; };
        o.sinceSeqSource = [this]() -> QCoro::Task<qint64> { co_return storedSeq; };
        o.storeSeq = [this](qint64 seq) -> QCoro::Task<> {
            storedSeq = seq;
            co_return;
        };
        o.onDeliver = [this](data::DeliveredEnvelope env) -> QCoro::Task<> {
            if (applyThroughEventLoop) {
                // Like a repository whose write finishes on another thread.
                data::Completer<void> written;
                written.complete();
                co_await written.future();
            }
            applied << env.clientMsgId;
            if (onApplied) onApplied(env);
            co_return;
        };
        o.connector = data::connectorForPolicy(o.url, backendPins(), timers).connector;
        client = data::TvkClient::create(std::move(o));
    }

    qint64 storedSeq = 0;
    QStringList applied;
    bool applyThroughEventLoop = false;
    std::function<void(const data::DeliveredEnvelope&)> onApplied;
    std::shared_ptr<data::TvkClient> client;
};

}  // namespace orvel::test
