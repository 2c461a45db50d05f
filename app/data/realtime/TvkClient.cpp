/*
 * Holds one realtime WebSocket open for a device, reconnects after losses, and moves messages both
 * ways. Each attempt gets a new generation number; attemptGeneration_ names the live one, 0 means
 * none, and callbacks of an older attempt are ignored when the numbers differ. Incoming deliveries
 * pass through the reader into a queue that one drain coroutine empties in runs: apply, store the
 * sequence number, then acknowledge. A new attempt waits for that work to settle before its hello
 * names a starting number. Outgoing sends wait in pendingSends_ for an answer, a timeout or the
 * loss of the connection.
 */
#include "data/realtime/TvkClient.h"

#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/async/Spawn.h"
#include "data/DataLog.h"

namespace orvel::data {
namespace {
constexpr int kNormalClose = 1000;
constexpr int kCloseRefreshToken = 4001;
constexpr int kCloseRefused = 4003;
// Bounds the shift in scheduleReconnect: 500 << 10 is 512000, far inside qint64. The 30000 ms
// ceiling applies from attempt 6, where 500 << 6 would be 32000.
constexpr int kMaxAttempt = 10;
constexpr qint64 kBaseDelayMs = 500;
constexpr qint64 kMaxDelayMs = 30000;
// After a socket error the close frame may still be on its way; its code decides what follows.
constexpr qint64 kCloseAfterErrorMs = 2000;

bool isTimeout(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TransportUnavailable& e) {
        return e.reason() == QLatin1String("timeout");
    } catch (...) {
        return false;
    }
}

// A pending send fails with TvkError only through an error frame, so even a refused send proves
// that the connection carries answers.
bool isServerAnswer(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TvkError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

struct TvkClient::Connection {
    quint64 generation = 0;
    std::unique_ptr<WebSocketChannel> channel;
    std::unique_ptr<TimerHandle> welcomeTimer;
    std::unique_ptr<TimerHandle> errorTimer;
    QList<QMetaObject::Connection> subscriptions;
    qint64 helloSeq = 0;  // the since_seq its hello named
    bool acknowledged = false;
};

// The client must be owned by a shared_ptr, because its timers and coroutines reach it through
// weak_from_this().
std::shared_ptr<TvkClient> TvkClient::create(Options options) {
    return std::shared_ptr<TvkClient>(new TvkClient(std::move(options)));
}

TvkClient::TvkClient(Options options) : options_(std::move(options)) {
    if (!options_.timers) options_.timers = &systemTimers();
    if (!options_.random) options_.random = [] { return QRandomGenerator::global()->generateDouble(); };
    reader_ = std::make_unique<FrameReader>(options_.frameReading, [this](FrameReader::Read& read) { onRead(read); });
}

TvkClient::~TvkClient() {
    closedByApp_ = true;
    detachConnection(true);
}

// Returns once a welcome arrives and throws when the attempt under way fails; except after a 4003
// or closeTvkClient, reconnecting then goes on in the background. Callers during one attempt share
// its completer. When only a reconnect timer is pending, it is dropped and the attempt starts now.
QCoro::Task<> TvkClient::ensureTvkConnected() {
    closedByApp_ = false;
    if (connected_) co_return;
    if (!connectCompleter_ || connectCompleter_->isCompleted()) connectCompleter_ = Completer<void>();
    Completer<void> completer = *connectCompleter_;
    if (attemptGeneration_ == 0) {
        reconnectTimer_.reset();
        tvkConnect();
    }
    co_await completer.future();
}

QCoro::Task<> TvkClient::tvkConnect() {
    if (closedByApp_ || attemptGeneration_ != 0) co_return;
    reconnectTimer_.reset();
    const quint64 generation = ++generations_;
    attemptGeneration_ = generation;
    std::weak_ptr<TvkClient> weak = weak_from_this();
    // The client, while this attempt is still the current one.
    auto current = [&]() -> TvkClient* {
        auto self = weak.lock();
        return self && self->attemptGeneration_ == generation ? self.get() : nullptr;
    };
    try {
        // Copies: the sources must outlive their calls even when the client goes away meanwhile.
        const TokenSource tokenSource = options_.accessTokenSource;
        const auto sinceSeqSource = options_.sinceSeqSource;
        const bool force = std::exchange(forceTokenRefresh_, false);
        const QString token = co_await tokenSource(force);
        if (!current()) co_return;
        // Runs still being applied must store their numbers first. With 40 stored and 41 to 45 in
        // progress, a hello sent now would name 40 and have all five delivered again.
        co_await deliveriesIdle();
        if (!current()) co_return;
        const qint64 since = co_await sinceSeqSource();
        TvkClient* self = current();
        if (!self) co_return;

        auto connection = std::make_shared<Connection>();
        connection->generation = generation;
        connection->helloSeq = since;
        connection->channel = self->options_.connector(self->options_.url, {QString::fromLatin1(kTvkSubprotocol)});
        if (!connection->channel) throw std::runtime_error("no realtime channel");
        WebSocketChannel* channel = connection->channel.get();
        connection->subscriptions = {
            connect(channel, &WebSocketChannel::textReceived, self,
                    [self, generation](const QString& text) { self->onText(generation, text); }),
            connect(channel, &WebSocketChannel::errorOccurred, self,
                    [self, generation](const QString&) { self->onSocketError(generation); }),
            // After the frames that came before it.
            connect(channel, &WebSocketChannel::closed, self,
                    [self, generation, channel] {
                        // The code is read now, while the channel exists. handleClose runs after
                        // the queued frames, because it ends the generation and an answer handled
                        // later would be ignored.
                        self->reader_->after([self, generation, code = channel->closeCode()] {
                            self->handleClose(generation, code);
                            self->completeIdle();
                        });
                    }),
        };
        // Started before the socket is open, so the limit covers connecting and the wait for the
        // welcome together.
        connection->welcomeTimer =
            self->options_.timers->singleShot(self->options_.welcomeTimeoutMs, [weak, generation] {
                if (auto client = weak.lock()) {
                    qCInfo(lcData) << "no welcome in time; reconnecting";
                    client->abandon(generation);
                }
            });
        self->connection_ = connection;
        co_await channel->ready();
        self = current();
        if (!self) co_return;
        self->writeTvkFrame("hello", helloBody(token, self->options_.deviceId, since));
    } catch (...) {
        QString type;
        describeError(std::current_exception(), &type);
        qCDebug(lcData).noquote() << "realtime connect failed:" << type;
        // A failed token fetch, number read or connect ends the attempt like a close without a
        // code, so the usual delay follows. An attempt already replaced does nothing.
        if (TvkClient* self = current()) self->handleClose(generation, std::nullopt);
    }
}

// Without a connection the frame is dropped silently. sendAndAwaitAck passes its own id because it
// must register the wait for the answer under that id first.
void TvkClient::writeTvkFrame(const char* type, TvkJson body, std::optional<qint64> id) {
    const qint64 frameId = id ? *id : nextFrameId_++;
    if (!connection_ || !connection_->channel) return;
    connection_->channel->sendText(tvkFrameText(tvkClientFrame(frameId, type, std::move(body))));
}

void TvkClient::writeAck(qint64 seq) {
    if (connection_) connection_->acknowledged = true;
    writeTvkFrame("ack", ackBody(seq));
}

void TvkClient::onText(quint64 generation, const QString& text) {
    if (generation != attemptGeneration_) return;
    reader_->read(generation, text, options_.decoderSource ? options_.decoderSource() : nullptr);
}

// Deliveries are queued even from an older generation, while other frames count only on the live
// connection. The drain starts before completeIdle is called, so draining_ is already set while
// work remains and a waiting connect is not released too early.
void TvkClient::onRead(FrameReader::Read& read) {
    ServerFrame& frame = read.frame.frame;
    if (frame.type == ServerFrame::Type::deliver) {
        // A delivery that came before its connection was given up is still applied.
        if (!read.frame.delivery) {
            qCInfo(lcData) << "unreadable delivery dropped, reason" << int(read.frame.drop);
        } else {
            deliveries_.push_back({read.generation, std::move(*read.frame.delivery)});
            if (!draining_) drainDeliveries();
        }
        if (reader_->pending() == 0) completeIdle();
        return;
    }
    if (reader_->pending() == 0) completeIdle();
    if (read.generation != attemptGeneration_) return;
    switch (frame.type) {
        case ServerFrame::Type::welcome:
            onWelcome();
            break;
        case ServerFrame::Type::sendAck:
            onSendAck(frame.body);
            break;
        case ServerFrame::Type::error:
            onError(frame.body);
            break;
        case ServerFrame::Type::ping:
            writeTvkFrame("pong", TvkJson::object());
            break;
        case ServerFrame::Type::deliver:
        case ServerFrame::Type::none:
            break;
    }
}

void TvkClient::onSocketError(quint64 generation) {
    if (generation != attemptGeneration_ || !connection_ || connection_->errorTimer) return;
    // The channel's `closed` follows with the peer's close code, if it sent one; without it the
    // connection is given up after a short wait.
    std::weak_ptr<TvkClient> weak = weak_from_this();
    connection_->errorTimer = options_.timers->singleShot(kCloseAfterErrorMs, [weak, generation] {
        if (auto self = weak.lock()) self->abandon(generation);
    });
}

void TvkClient::onWelcome() {
    // Backoff starts over, and the next 4001 may again refresh at once. deliveryFailures_ is left
    // alone, so a delivery that keeps failing after each welcome still makes the waits grow.
    attempt_ = 0;
    setCertificateRefused(false);
    refreshReconnected_ = false;
    if (connection_) {
        connection_->welcomeTimer.reset();
        // What the hello named is acknowledged again: an ack lost after its sequence number was
        // stored (the program ended in between, or the connection went first) would otherwise never
        // reach the server when nothing is left to replay.
        if (connection_->helloSeq > 0 && !connection_->acknowledged) writeAck(connection_->helloSeq);
    }
    setConnected(true);
    if (connectCompleter_) connectCompleter_->complete();
}

// Send acks are matched by message id, error frames by the id of the frame they refer to. An ack
// without a matching wait, such as one that comes after its timeout, is ignored.
void TvkClient::onSendAck(const TvkJson& body) {
    auto it = body.find("client_msg_id");
    if (it == body.end() || !it->is_string()) return;
    const QString messageId = QString::fromStdString(it->get<std::string>());
    auto pending = std::find_if(pendingSends_.begin(), pendingSends_.end(),
                                [&](const auto& entry) { return entry.second.messageId == messageId; });
    if (pending == pendingSends_.end()) return;
    Completer<TvkJson> completer = pending->second.completer;
    pendingSends_.erase(pending);
    completer.complete(body);
}

void TvkClient::onError(const TvkJson& body) {
    const auto error = readErrorFrame(body);
    if (!error) return;
    auto pending = pendingSends_.find(error->refFrameId);
    if (pending == pendingSends_.end()) return;
    Completer<TvkJson> completer = pending->second.completer;
    pendingSends_.erase(pending);
    completer.fail(TvkError(error->code, error->retryMs));
}

// Takes up to `most` deliveries of one generation from the front. With generations 3, 3, 4 queued
// and a limit of 8 it returns the two of 3; if 3 has failed, it discards them and returns the one
// of 4.
TvkClient::Run TvkClient::takeRun(size_t most) {
    Run run;
    while (!deliveries_.empty() && run.size() < most) {
        QueuedDelivery& next = deliveries_.front();
        // After a failed hand-over the rest of that connection's deliveries wait for the replay.
        if (next.generation == failedGeneration_) {
            deliveries_.pop_front();
            continue;
        }
        if (run.size() > 0 && next.generation != run.generation) break;
        run.generation = next.generation;
        run.seqs.push_back(next.delivery.seq);
        run.envelopes.push_back(std::move(next.delivery.envelope));
        deliveries_.pop_front();
    }
    return run;
}

// Works from the back so the order survives: a run of five with `from` 2 pushes 4, 3, 2, which
// leaves 2, 3, 4 at the front.
void TvkClient::putBack(Run& run, size_t from) {
    for (size_t k = run.size(); k-- > from;)
        deliveries_.push_front({run.generation, TvkDelivery{run.seqs[k], std::move(run.envelopes[k])}});
}

// The single consumer of deliveries_: draining_ keeps onRead from starting a second one. It holds
// the client only between waits, and returns at the next check once the client is gone.
QCoro::Task<> TvkClient::drainDeliveries() {
    draining_ = true;
    std::weak_ptr<TvkClient> weak = weak_from_this();
    std::optional<Run> ahead;
    // Settles once the last run's sequence number is stored and its ack written; each run's ack
    // waits for the one before it, so the next run goes to the store as soon as a commit returns.
    Completer<void> acked;
    acked.complete();
    while (true) {
        Run run;
        TvkClient* client = nullptr;
        {
            auto self = weak.lock();
            if (!self) co_return;
            // A run already read ahead goes first, as it is older than the queue. Without a batch
            // handler the limit is 1, because applyRun then hands over just the first envelope.
            if (ahead)
                run = std::move(*std::exchange(ahead, std::nullopt));
            else
                run = self->takeRun(self->options_.onDeliverBatch ? self->runLimit_ : 1);
            client = self.get();
        }
        if (run.size() == 0) {
            // Deliveries may come while the last ack is written.
            co_await acked.future();
            auto self = weak.lock();
            if (!self) co_return;
            if (self->deliveries_.empty()) break;
            continue;
        }
        const size_t count = run.size();
        const quint64 generation = run.generation;
        // No strong reference while the repository applies them: the client may go away meanwhile.
        // The envelopes share their data with `run`, kept to put back what is not used.
        QCoro::Task<DeliveryBatchOutcome> applying = client->applyRun(run);
        bool grown = false;
        if (!applying.isReady()) {
            // While the store works on this run, the next one is taken and read.
            auto self = weak.lock();
            if (!self) co_return;
            if (!self->deliveries_.empty() && self->options_.onDeliverBatch) {
                // A full run with more waiting doubles the limit, for example 8 to 16, up to
                // kBacklogBatch. `grown` stops the same run from doubling it again below.
                if (count == self->runLimit_) {
                    self->runLimit_ = std::min(2 * self->runLimit_, kBacklogBatch);
                    grown = true;
                }
                Run next = self->takeRun(self->runLimit_);
                if (next.size() > 0) {
                    if (self->options_.onReadAhead) next.ahead = self->options_.onReadAhead(next.envelopes);
                    ahead = std::move(next);
                }
            }
        }
        const DeliveryBatchOutcome outcome = co_await std::move(applying);
        const size_t used = size_t(outcome.consumed);
        if (outcome.failure) {
            // The runs before it are acknowledged on this connection before it is given up.
            co_await acked.future();
            auto self = weak.lock();
            if (!self) co_return;
            // This ends the generation before the applied part is acknowledged. With 11 to 14 and
            // two consumed, 12 is stored but not acked here; the next hello names 12 and its
            // welcome acknowledges it.
            self->failRun(generation);
        } else if (auto self = weak.lock()) {
            self->deliveryFailures_ = 0;
        }
        if (used > 0) {
            Completer<void> done;
            spawn(acknowledgeRun(weak, acked, done, generation, run.seqs[used - 1]), QStringLiteral("realtime ack"));
            acked = done;
        }
        auto self = weak.lock();
        if (!self) co_return;
        const bool failed = self->failedGeneration_ == generation;
        // What the handler left for later goes back to the front, in order, before the run read
        // ahead; that one waits until everything before it is taken.
        if (ahead && (failed || used < count)) {
            // Pushed first, so the rest of `run` lands in front of it. After a failure takeRun
            // discards what belongs to the failed generation.
            self->putBack(*ahead, 0);
            ahead.reset();
        }
        if (!failed) self->putBack(run, used);
        if (used < count)
            self->runLimit_ = std::clamp(used, kDeliveryBatch, kBacklogBatch);
        else if (!grown && !self->deliveries_.empty() && count == self->runLimit_)
            self->runLimit_ = std::min(2 * self->runLimit_, kBacklogBatch);
    }
    auto self = weak.lock();
    if (!self) co_return;
    self->draining_ = false;
    self->runLimit_ = kDeliveryBatch;
    self->completeIdle();
}

// Turns a handler's exception into an outcome instead of throwing. The handlers are copied before
// the first wait and no member is touched after it, as the client may be destroyed while they run.
QCoro::Task<DeliveryBatchOutcome> TvkClient::applyRun(Run run) {
    DeliverHandler deliver = options_.onDeliver;
    DeliverBatchHandler deliverBatch = options_.onDeliverBatch;
    DeliveryBatchOutcome outcome;
    try {
        if (deliverBatch) {
            outcome = co_await deliverBatch(std::move(run.envelopes), std::move(run.ahead));
            // Keeps the count within the run, because drainDeliveries uses it as an index into
            // seqs.
            outcome.consumed = std::clamp(outcome.consumed, 0, int(run.size()));
        } else {
            co_await deliver(std::move(run.envelopes.front()));
            outcome.consumed = 1;
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    // Without this, a handler that takes nothing would get the same run back at once, over and
    // over.
    if (outcome.consumed == 0 && !outcome.failure)
        outcome.failure = std::make_exception_ptr(std::runtime_error("the handler applied nothing"));
    if (outcome.failure) {
        QString type;
        describeError(outcome.failure, &type);
        qCWarning(lcData).noquote() << "delivery" << run.seqs[std::min(size_t(outcome.consumed), run.size() - 1)]
                                    << "not applied:" << type;
    }
    co_return outcome;
}

// Marks the generation so takeRun drops its queued rest, and reconnects if it is still live. A
// welcome resets attempt_, so the wait is taken from the failures in a row: the third sets at
// least 2, giving a base of 2000 ms.
void TvkClient::failRun(quint64 generation) {
    ++deliveryFailures_;
    failedGeneration_ = generation;
    if (generation == attemptGeneration_) {
        // Later deliveries must not be acknowledged past this one: fetch them again from here.
        attempt_ = std::max(attempt_, std::min(deliveryFailures_ - 1, kMaxAttempt));
        abandon(generation);
    }
}

// Stores the number before the ack, so the server is not told of progress this device could
// forget. `done` has to complete on every path, or the next run's ack and the drain would wait
// forever.
QCoro::Task<> TvkClient::acknowledgeRun(std::weak_ptr<TvkClient> weak, Completer<void> before, Completer<void> done,
                                        quint64 generation, qint64 seq) {
    co_await before.future();
    std::function<QCoro::Task<>(qint64)> storeSeq;
    {
        auto self = weak.lock();
        if (!self) {
            done.complete();
            co_return;
        }
        storeSeq = self->options_.storeSeq;
    }
    bool stored = false;
    try {
        co_await storeSeq(seq);
        stored = true;
    } catch (...) {
        qCWarning(lcData) << "sequence" << seq << "not stored";
    }
    auto self = weak.lock();
    // A number from an older connection is stored but not acked on the new one.
    if (self && stored && generation == self->attemptGeneration_) self->writeAck(seq);
    done.complete();
}

// Checks again after every wake-up, since new frames may have come in meanwhile, and drops its
// strong reference before waiting.
QCoro::Task<> TvkClient::deliveriesIdle() {
    std::weak_ptr<TvkClient> weak = weak_from_this();
    while (true) {
        auto self = weak.lock();
        if (!self || (!self->draining_ && self->reader_->pending() == 0)) co_return;
        if (!self->idle_) self->idle_ = Completer<void>();
        Completer<void> idle = *self->idle_;
        self.reset();
        co_await idle.future();
    }
}

void TvkClient::completeIdle() {
    if (draining_ || reader_->pending() > 0) return;
    if (auto idle = std::exchange(idle_, std::nullopt)) idle->complete();
}

// Returns the server's ack or throws: a TvkError for a refusal, TransportUnavailable when offline,
// timed out or cut off. The wait is registered before the frame is written, so a quick answer
// finds it. After a timeout the message may still have reached the server.
QCoro::Task<SendAck> TvkClient::sendAndAwaitAck(TvkJson body) {
    if (!connected_ || !connection_) throw TransportUnavailable(QStringLiteral("offline"));
    auto idIt = body.find("client_msg_id");
    if (idIt == body.end() || !idIt->is_string()) throw std::invalid_argument("send body without client_msg_id");
    const QString messageId = QString::fromStdString(idIt->get<std::string>());
    const qint64 frameId = nextFrameId_++;
    const quint64 generation = attemptGeneration_;
    Completer<TvkJson> completer;
    pendingSends_.emplace(frameId, PendingSend{messageId, completer});
    writeTvkFrame("send", std::move(body), frameId);
    auto timer = options_.timers->singleShot(options_.requestTimeoutMs, [completer]() mutable {
        completer.fail(TransportUnavailable(QStringLiteral("timeout")));
    });

    std::weak_ptr<TvkClient> weak = weak_from_this();
    TvkJson answer;
    std::exception_ptr failure;
    try {
        answer = co_await completer.future();
    } catch (...) {
        failure = std::current_exception();
    }
    timer.reset();
    if (auto self = weak.lock()) {
        self->pendingSends_.erase(frameId);
        // A server answer resets the count and a closed connection leaves it as it is, so two
        // timeouts with no answer between them are taken as a dead link. `generation` dates from
        // the send, so a newer connection is not dropped for it.
        if (!failure || isServerAnswer(failure)) {
            self->sendTimeoutsInRow_ = 0;
        } else if (isTimeout(failure) && ++self->sendTimeoutsInRow_ >= 2) {
            qCInfo(lcData) << "two sends in a row timed out; reconnecting";
            self->sendTimeoutsInRow_ = 0;
            self->abandon(generation);
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return readSendAck(answer);
}

// Clears the generation before detaching, so attempts in flight stop at their next check and a
// late handleClose does nothing. The client stays usable: ensureTvkConnected lifts closedByApp_
// again.
QCoro::Task<> TvkClient::closeTvkClient() {
    closedByApp_ = true;
    reconnectTimer_.reset();
    attemptGeneration_ = 0;
    detachConnection(true);
    const bool wasConnected = std::exchange(connected_, false);
    if (connectCompleter_) connectCompleter_->fail(TransportUnavailable(QStringLiteral("closed")));
    updateReachability();
    if (wasConnected) emit connectedChanged(false);
    co_return;
}

void TvkClient::abandon(quint64 generation) {
    if (generation == 0 || generation != attemptGeneration_) return;
    // Detached first with a close frame; handleClose by itself would delete the channel without
    // one.
    detachConnection(true);
    handleClose(generation, std::nullopt);
}

// Ends an attempt once: the generation is cleared first, so a second report of the same loss
// returns here. 4003 stops reconnecting until ensureTvkConnected is called, 4001 asks for a fresh
// token, and any other end waits for the backoff.
void TvkClient::handleClose(quint64 generation, std::optional<int> code) {
    if (generation == 0 || generation != attemptGeneration_) return;
    attemptGeneration_ = 0;
    // Must be read before detachConnection gives the channel away.
    const bool certificate = connection_ && connection_->channel && connection_->channel->certificateRefused();
    if (certificate) qCWarning(lcData) << "the realtime server's certificate was refused";
    detachConnection(false);
    const bool wasConnected = std::exchange(connected_, false);

    // The map is emptied before the waits fail, so senders that resume do not change it during the
    // loop.
    for (auto& [frameId, send] : std::exchange(pendingSends_, {}))
        send.completer.fail(TransportUnavailable(QStringLiteral("closed")));

    if (!closedByApp_) {
        if (code == kCloseRefused) {
            if (connectCompleter_) connectCompleter_->fail(TvkError(kCloseRefused));
        } else {
            if (connectCompleter_) connectCompleter_->fail(TransportUnavailable(QStringLiteral("offline")));
            if (code == kCloseRefreshToken) {
                forceTokenRefresh_ = true;
                // The first 4001 refreshes at once, so a session the server has dropped is found out
                // now; a 4001 again before the next welcome waits like any loss.
                if (!std::exchange(refreshReconnected_, true)) {
                    reconnectNow();
                } else {
                    scheduleReconnect();
                }
            } else {
                scheduleReconnect();
            }
        }
    }
    setCertificateRefused(certificate);
    // Comes after scheduleReconnect, which raises the attempt_ it looks at.
    updateReachability();
    if (wasConnected) emit connectedChanged(false);
}

// Doubles the base from 500 ms up to 30000 ms and spreads it by a factor of 0.7 to 1.3. At attempt
// 3 the base is 4000, so the wait lies between 2800 and 5200 ms; the longest possible is 39000.
void TvkClient::scheduleReconnect() {
    const int n = attempt_;
    const qint64 base = std::min(kBaseDelayMs << n, kMaxDelayMs);
    attempt_ = std::min(n + 1, kMaxAttempt);
    const double r = std::clamp(options_.random(), 0.0, 1.0);
    const qint64 delay = std::llround(double(base) * (0.7 + 0.6 * r));
    std::weak_ptr<TvkClient> weak = weak_from_this();
    reconnectTimer_ = options_.timers->singleShot(delay, [weak] {
        if (auto self = weak.lock()) self->tvkConnect();
    });
}

// Goes through the timer, so handleClose can finish first and closeTvkClient can still cancel it.
// attempt_ stays as it is.
void TvkClient::reconnectNow() {
    std::weak_ptr<TvkClient> weak = weak_from_this();
    reconnectTimer_ = options_.timers->singleShot(0, [weak] {
        if (auto self = weak.lock()) self->tvkConnect();
    });
}

// Moves the connection out and cuts its signals first, so nothing from it reaches the client
// afterwards. Deletion is deferred because this may run inside one of the channel's own signals.
void TvkClient::detachConnection(bool sendClose) {
    if (!connection_) return;
    std::shared_ptr<Connection> connection = std::move(connection_);
    for (const auto& subscription : connection->subscriptions) disconnect(subscription);
    connection->welcomeTimer.reset();
    connection->errorTimer.reset();
    if (!connection->channel) return;
    WebSocketChannel* channel = connection->channel.release();
    if (sendClose) {
        // Kept until the close handshake ends, so the close code reaches the server.
        connect(channel, &WebSocketChannel::closed, channel, &QObject::deleteLater);
        connect(channel, &WebSocketChannel::errorOccurred, channel, &QObject::deleteLater);
        // Covers a peer that never finishes the handshake; the timer does nothing if the channel
        // is deleted sooner.
        QTimer::singleShot(5000, channel, &QObject::deleteLater);
        channel->close(kNormalClose);
    } else {
        channel->deleteLater();
    }
}

void TvkClient::setConnected(bool on) {
    if (connected_ == on) return;
    connected_ = on;
    updateReachability();
    emit connectedChanged(on);
}

void TvkClient::setCertificateRefused(bool refused) {
    if (certificateRefused_ == refused) return;
    certificateRefused_ = refused;
    emit certificateRefusedChanged(refused);
}

void TvkClient::updateReachability() {
    // A single loss is not reported yet: from a fresh welcome, attempt_ is 1 after the first
    // scheduled reconnect and 2 after the second.
    const bool now = !connected_ && !closedByApp_ && attempt_ >= 2;
    if (now == unreachable_) return;
    unreachable_ = now;
    emit unreachableChanged(now);
}

}  // namespace orvel::data
