#include "data/realtime/FrameReader.h"

#include <pthread.h>

#include <algorithm>

#include "data/DataLog.h"

namespace orvel::data {
namespace {
// The room for frames kept between bursts.
constexpr size_t kKeptJobs = 1024;
}  // namespace

ReadFrame readFrameText(const QString& text, const EnvelopeDecoder* decoder) {
    ReadFrame read;
    if (text.size() > kMaxFrameLength) {
        qCWarning(lcData) << "a frame of" << text.size() << "characters was refused";
        read.frame = readServerFrame(text);
        if (read.frame.type != ServerFrame::Type::deliver) return read;
        // Only its sequence number would be kept: it is dropped unread.
        read.frame.body = TvkJson::object();
        read.drop = DeliveryDrop::missingField;
        return read;
    }
    read = readFrameForClient(text);
    if (read.delivery && decoder) {
        try {
            read.delivery->envelope.decoded = decoder->decode(read.delivery->envelope);
        } catch (...) {
            // Read again where it is applied, which tells its failure.
        }
    }
    return read;
}

FrameReader::FrameReader(Where where, Handler handler, int workers)
    : where_(where),
      handler_(std::move(handler)),
      workers_(std::max(1, workers)),
      receiver_(std::make_unique<QObject>()) {}

FrameReader::~FrameReader() {
    alive_.reset();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void FrameReader::read(quint64 generation, const QString& text, std::shared_ptr<const EnvelopeDecoder> decoder) {
    if (where_ == Where::inPlace) {
        Read read{generation, readFrameText(text, decoder.get())};
        handler_(read);
        return;
    }
    if (threads_.empty())
        for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { work(); });
    take(Job{generation, text, std::move(decoder), {}, {}});
}

void FrameReader::after(std::function<void()> step) {
    if (pending_ == 0) {
        step();
        return;
    }
    take(Job{0, {}, nullptr, std::move(step), {}});
}

void FrameReader::take(Job job) {
    ++pending_;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        todo_.push_back(std::move(job));
        wake = waiting_ > 0;
    }
    // Only a worker that sleeps is woken: one that works takes the frame on its next turn.
    if (wake) wake_.notify_one();
}

void FrameReader::work() {
    pthread_setname_np(pthread_self(), kFrameReaderThreadName);
    // The most frames one worker takes at a time: the first frames of a long queue come back soon,
    // and the workers share it.
    constexpr size_t kSlice = 32;
    std::unique_lock lock(mutex_);
    while (true) {
        if (stopping_) return;
        if (todoHead_ == todo_.size()) {
            ++waiting_;
            wake_.wait(lock, [this] { return stopping_ || todoHead_ < todo_.size(); });
            --waiting_;
            continue;
        }
        const size_t count = std::min(kSlice, todo_.size() - todoHead_);
        const quint64 first = todoSeq_;
        std::vector<Job> slice;
        slice.reserve(count);
        for (size_t k = 0; k < count; ++k) slice.push_back(std::move(todo_[todoHead_ + k]));
        todoHead_ += count;
        todoSeq_ += count;
        if (todoHead_ == todo_.size()) {
            todoHead_ = 0;
            todo_.clear();
            if (todo_.capacity() > kKeptJobs) todo_ = {};
        } else if (todoHead_ >= kKeptJobs && 2 * todoHead_ >= todo_.size()) {
            // What was taken goes, so a long queue does not keep its read frames' room.
            todo_.erase(todo_.begin(), todo_.begin() + qsizetype(todoHead_));
            todoHead_ = 0;
        }
        // More to read: another worker takes it meanwhile.
        if (todoHead_ < todo_.size() && waiting_ > 0) wake_.notify_one();
        lock.unlock();
        for (Job& job : slice) {
            if (job.step) continue;
            job.frame = readFrameText(job.text, job.decoder.get());
            job.text = QString();
            job.decoder.reset();
        }
        lock.lock();
        if (stopping_) return;
        ready_.emplace(first, std::move(slice));
        // One hand-back takes everything that is in order by then.
        if (first == handSeq_ && !handBackPosted_) {
            handBackPosted_ = true;
            QMetaObject::invokeMethod(
                receiver_.get(), [this] { handBack(); }, Qt::QueuedConnection);
        }
    }
}

void FrameReader::handBack() {
    const std::weak_ptr<bool> alive = alive_;
    // What is in order by now; what is read meanwhile comes with the next hand-back, so the event loop
    // turns in between.
    std::vector<std::vector<Job>> slices;
    {
        std::lock_guard lock(mutex_);
        handBackPosted_ = false;
        for (auto it = ready_.begin(); it != ready_.end() && it->first == handSeq_; it = ready_.erase(it)) {
            handSeq_ += it->second.size();
            slices.push_back(std::move(it->second));
        }
    }
    for (std::vector<Job>& slice : slices) {
        for (Job& job : slice) {
            --pending_;
            if (job.step) {
                job.step();
            } else {
                Read read{job.generation, std::move(job.frame)};
                handler_(read);
            }
            // The handler may have let go of the reader.
            if (alive.expired()) return;
        }
    }
}

}  // namespace orvel::data
