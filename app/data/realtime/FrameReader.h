#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "data/realtime/TvkFrames.h"
#include "data/transport/PacketTransport.h"

namespace orvel::data {

// A frame longer than this (in characters) is refused: a delivery keeps only its sequence number, so
// it is dropped unread and acknowledged with the next one, and nothing of it is stored.
inline constexpr qsizetype kMaxFrameLength = 1024 * 1024;

// One server frame as the client reads it, its delivery's envelope decoded by `decoder` when one is
// given (an envelope it does not read, or a refused frame, keeps none). Safe on any thread.
ReadFrame readFrameText(const QString& text, const EnvelopeDecoder* decoder);

// Reads a connection's frames in order: each frame is read (readFrameText) on a worker thread of its
// own, or at once where it comes in, and handed back on the owner's thread in the order the frames
// came. A step put in between (`after`) runs once everything before it is handed back.
class FrameReader {
public:
    enum class Where { worker, inPlace };
    struct Read {
        quint64 generation = 0;
        ReadFrame frame;
    };
    using Handler = std::function<void(Read&)>;

    FrameReader(Where where, Handler handler);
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
    void work();
    void handBack();

    Where where_;
    Handler handler_;
    size_t pending_ = 0;
    // Receives the hand-backs on the owner's thread; what is posted to it goes with it.
    std::unique_ptr<QObject> receiver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // gone once the reader is

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> todo_;
    std::deque<Job> done_;
    bool waiting_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvel::data
