#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/realtime/TvkFrames.h"
#include "data/transport/PacketTransport.h"

namespace orvel::data {

// A frame longer than this (in characters) is refused: a delivery keeps only its sequence number, so
// it is dropped unread and acknowledged with the next one, and nothing of it is stored.
inline constexpr qsizetype kMaxFrameLength = 1024 * 1024;

// One server frame as the client reads it, its delivery's envelope decoded by `decoder` when one is
// given (an envelope it does not read, or a refused frame, keeps none). Safe on any thread.
ReadFrame readFrameText(const QString& text, const EnvelopeDecoder* decoder);

// The workers' thread name, as the system shows it.
inline constexpr char kFrameReaderThreadName[] = "tvk-frames";

// Reads a connection's frames in order: each frame is read (readFrameText) on one of a few worker
// threads of its own, or at once where it comes in, and handed back on the owner's thread in the
// order the frames came. A step put in between (`after`) runs once everything before it is handed back.
class FrameReader {
public:
    enum class Where { worker, inPlace };
    struct Read {
        quint64 generation = 0;
        ReadFrame frame;
    };
    using Handler = std::function<void(Read&)>;

    // `workers` threads read (at least one), started at the first frame.
    FrameReader(Where where, Handler handler, int workers = 2);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    void read(quint64 generation, const QString& text, std::shared_ptr<const EnvelopeDecoder> decoder);
    // Runs `step` after the frames read so far are handed back: at once when none is on its way.
    void after(std::function<void()> step);
    // Frames (and steps) taken and not handed back yet.
    size_t pending() const { return pending_; }

private:
    struct Job {
        quint64 generation = 0;
        QString text;
        std::shared_ptr<const EnvelopeDecoder> decoder;
        std::function<void()> step;
        ReadFrame frame;
    };
    void take(Job job);
    void work();
    void handBack();

    Where where_;
    Handler handler_;
    int workers_;
    size_t pending_ = 0;
    // Receives the hand-backs on the owner's thread; what is posted to it goes with it.
    std::unique_ptr<QObject> receiver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // gone once the reader is

    std::mutex mutex_;
    std::condition_variable wake_;
    // Frames to read from todoHead_ on; the first of them is frame number todoSeq_.
    std::vector<Job> todo_;
    size_t todoHead_ = 0;
    quint64 todoSeq_ = 0;
    // Read slices by the number of their first frame; handed back in order from handSeq_.
    std::map<quint64, std::vector<Job>> ready_;
    quint64 handSeq_ = 0;
    bool handBackPosted_ = false;
    int waiting_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace orvel::data
