#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "data/realtime/Completer.h"
#include "data/realtime/FrameReader.h"
#include "data/realtime/TvkErrors.h"
#include "data/realtime/TvkFrames.h"
#include "data/tls/WebSocketChannel.h"
#include "data/transport/PacketTransport.h"

namespace orvel::data {

// The most deliveries handed over in one run, and in one run of a backlog: while the handler takes
// each run whole and more are waiting, the next run may hold twice as many, up to kBacklogBatch; when
// it stops short (its time budget), the next holds about what it took. While one run is applied the
// next is taken and read ahead; it is handed over as soon as the run before it is committed (that
// run's ack follows, in order), and put back when that run was not taken whole.
inline constexpr size_t kDeliveryBatch = 200;
inline constexpr size_t kBacklogBatch = 8000;
// The one realtime connection of a signed-in device (TVK protocol over a WebSocket): hello, deliveries
// handed over strictly one at a time and acknowledged after they are applied, sends paired with their
// answers, ping/pong, and reconnects with a jittered back-off.
//
// Deliveries: only the contiguous prefix of applied deliveries is stored and acknowledged (with a
// batch handler, once per run, up to its last applied delivery). When a
// hand-over fails, the rest of that connection's deliveries are skipped and the connection is
// re-established, so the server replays from the last applied sequence number. Deliveries that
// arrived before a connection was lost are still applied (their acknowledgement is lost with the
// connection), and the next hello waits until they are, so its since_seq covers them and no delivery
// is applied twice. What a hello names is acknowledged at its welcome, unless an ack went out first:
// an ack lost with the connection or the program reaches the server with nothing left to replay.
// Liveness: a connection without `welcome` within 15 s, or whose sends time out twice in a row, is
// closed and re-established.
// Close code 4001 (token no longer valid): the next hello carries a forcibly refreshed token; the first
// 4001 since the last welcome reconnects at once. A socket error waits briefly for the close code.
class TvkClient : public QObject, public std::enable_shared_from_this<TvkClient> {
    Q_OBJECT
public:
    using TokenSource = std::function<QCoro::Task<QString>(bool forceRefresh)>;
    using DeliverHandler = std::function<QCoro::Task<>(DeliveredEnvelope)>;
    using DeliverBatchHandler =
        std::function<QCoro::Task<DeliveryBatchOutcome>(std::vector<DeliveredEnvelope>, ReadAheadPtr)>;
    using ReadAheadHandler = std::function<ReadAheadPtr(const std::vector<DeliveredEnvelope>&)>;

    struct Options {
        QUrl url;
        QString deviceId;
        TokenSource accessTokenSource;
        qint64 requestTimeoutMs = 10000;
        qint64 welcomeTimeoutMs = 15000;
        bool pinned = false;
        DeliverHandler onDeliver;
        // When set, deliveries already waiting are handed over together (up to kDeliveryBatch, more
        // for a backlog), and
        // only the last one the handler applied is stored and acknowledged; onDeliver is then unused.
        DeliverBatchHandler onDeliverBatch;
        // With onDeliverBatch: reads a run while the one before it is applied; its answer is handed to
        // onDeliverBatch with that run (none when the run was not read ahead).
        ReadAheadHandler onReadAhead;
        // What decodes each delivery's envelope while its frame is read (the current sink's), or none.
        std::function<std::shared_ptr<const EnvelopeDecoder>()> decoderSource;
        // Frames are read on a worker thread, handed back in order; in place for tests that feed them
        // one by one.
        FrameReader::Where frameReading = FrameReader::Where::worker;
        std::function<QCoro::Task<qint64>()> sinceSeqSource;
        std::function<QCoro::Task<>(qint64)> storeSeq;
        WebSocketConnector connector;
        TimerFactory* timers = &systemTimers();
        // Uniform in [0, 1): the back-off's random factor.
        std::function<double()> random;
    };

    static std::shared_ptr<TvkClient> create(Options options);
    ~TvkClient() override;

    const QUrl& url() const { return options_.url; }
    const QString& deviceId() const { return options_.deviceId; }
    bool pinned() const { return options_.pinned; }
    // True between `welcome` and the next loss of the connection.
    bool connected() const { return connected_; }
    // The id the next client frame gets; 1 at creation, never reset.
    qint64 nextFrameId() const { return nextFrameId_; }
    int attempt() const { return attempt_; }
    // Not connected after two failed attempts in a row (and not closed by the app): what the user is
    // told, rather than a message that only waits.
    bool unreachable() const { return unreachable_; }
    // The last attempt failed because the server's certificate was refused; false again at `welcome`.
    bool certificateRefused() const { return certificateRefused_; }

    // Completes on `welcome`, or fails with the first failure (TransportUnavailable("offline"),
    // TvkError(4003)). Starts a connect unless one is open or being opened.
    QCoro::Task<> ensureTvkConnected();
    // Sends {"id", "send": body} and waits at most the request time-out for its answer.
    QCoro::Task<SendAck> sendAndAwaitAck(TvkJson body);
    // Closes for good, with code 1000, until the next ensureTvkConnected.
    QCoro::Task<> closeTvkClient();
    // Writes {"id": id or the next frame id, "<type>": body} when a channel is open; drops it otherwise.
    void writeTvkFrame(const char* type, TvkJson body, std::optional<qint64> id = std::nullopt);

signals:
    void connectedChanged(bool connected);
    void unreachableChanged(bool unreachable);
    void certificateRefusedChanged(bool refused);

private:
    struct Connection;
    struct QueuedDelivery {
        quint64 generation;
        TvkDelivery delivery;
    };
    // Deliveries of one connection taken off the queue together, in order.
    struct Run {
        quint64 generation = 0;
        std::vector<qint64> seqs;
        std::vector<DeliveredEnvelope> envelopes;
        ReadAheadPtr ahead;
        size_t size() const { return seqs.size(); }
    };

    explicit TvkClient(Options options);
    QCoro::Task<> tvkConnect();
    void onText(quint64 generation, const QString& text);
    void onRead(FrameReader::Read& read);
    void onWelcome();
    void writeAck(qint64 seq);
    void onSocketError(quint64 generation);
    void onSendAck(const TvkJson& body);
    void onError(const TvkJson& body);
    QCoro::Task<> drainDeliveries();
    // Takes up to `most` deliveries of one connection off the queue, skipping a failed one's.
    Run takeRun(size_t most);
    // Puts the deliveries of `run` from `from` on back at the front of the queue, in order.
    void putBack(Run& run, size_t from);
    // Hands over one run of deliveries of one connection; answers how many of it were used up.
    QCoro::Task<DeliveryBatchOutcome> applyRun(Run run);
    // After a failed hand-over: the rest of that connection's deliveries wait for the replay.
    void failRun(quint64 generation);
    // Once `before` settles: stores `seq` and acknowledges it on its connection; then settles `done`.
    static QCoro::Task<> acknowledgeRun(std::weak_ptr<TvkClient> weak, Completer<void> before, Completer<void> done,
                                        quint64 generation, qint64 seq);
    // Completes once no run is handed over and no frame is being read.
    QCoro::Task<> deliveriesIdle();
    void completeIdle();
    // Close handling of one connection attempt; runs once per attempt, later calls do nothing.
    void handleClose(quint64 generation, std::optional<int> code);
    // Gives up a live attempt: closes its channel with 1000, then runs the close handling without code.
    void abandon(quint64 generation);
    void detachConnection(bool sendClose);
    void scheduleReconnect();
    void reconnectNow();
    void setConnected(bool on);
    void updateReachability();
    void setCertificateRefused(bool refused);

    Options options_;
    std::shared_ptr<Connection> connection_;
    quint64 generations_ = 0;
    quint64 attemptGeneration_ = 0;  // the attempt being opened or open; 0 when none
    quint64 failedGeneration_ = 0;   // the last attempt whose hand-over failed
    qint64 nextFrameId_ = 1;
    // Open sends by frame id (an `error` names it), each with its client_msg_id (a `send_ack` names
    // that; the oldest open send of the id takes it).
    struct PendingSend {
        QString messageId;
        Completer<TvkJson> completer;
    };
    std::map<qint64, PendingSend> pendingSends_;
    bool connected_ = false;
    bool closedByApp_ = false;
    bool forceTokenRefresh_ = false;
    bool refreshReconnected_ = false;
    bool unreachable_ = false;  // a 4001 has reconnected at once since the last welcome
    bool certificateRefused_ = false;
    int attempt_ = 0;
    int deliveryFailures_ = 0;
    int sendTimeoutsInRow_ = 0;
    std::unique_ptr<TimerHandle> reconnectTimer_;
    std::optional<Completer<void>> connectCompleter_;
    std::deque<QueuedDelivery> deliveries_;
    bool draining_ = false;
    size_t runLimit_ = kDeliveryBatch;
    std::optional<Completer<void>> idle_;
    std::unique_ptr<FrameReader> reader_;
};

}  // namespace orvel::data
