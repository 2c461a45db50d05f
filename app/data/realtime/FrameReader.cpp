#include "data/realtime/FrameReader.h"

#include "data/DataLog.h"

namespace orvel::data {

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

FrameReader::FrameReader(Where where, Handler handler)
    : where_(where), handler_(std::move(handler)), receiver_(std::make_unique<QObject>()) {}

FrameReader::~FrameReader() {
    alive_.reset();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void FrameReader::read(quint64 generation, const QString& text, std::shared_ptr<const EnvelopeDecoder> decoder) {
    if (where_ == Where::inPlace) {
        Read read{generation, readFrameText(text, decoder.get())};
        handler_(read);
        return;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    ++pending_;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        todo_.push_back(Job{generation, text, std::move(decoder), {}, {}});
        wake = std::exchange(waiting_, false);
    }
    // Only a worker that sleeps is woken: one that works takes the frame on its next turn.
    if (wake) wake_.notify_one();
}

void FrameReader::after(std::function<void()> step) {
    if (pending_ == 0) {
        step();
        return;
    }
    ++pending_;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        todo_.push_back(Job{0, {}, nullptr, std::move(step), {}});
        wake = std::exchange(waiting_, false);
    }
    if (wake) wake_.notify_one();
}

void FrameReader::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (stopping_) return;
        if (todo_.empty()) {
            waiting_ = true;
            wake_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
            waiting_ = false;
            continue;
        }
        Job job = std::move(todo_.front());
        todo_.pop_front();
        lock.unlock();
        if (!job.step) {
            job.frame = readFrameText(job.text, job.decoder.get());
            job.text = QString();
            job.decoder.reset();
        }
        lock.lock();
        const bool first = done_.empty();
        done_.push_back(std::move(job));
        // One hand-back takes everything read by then.
        if (first)
            QMetaObject::invokeMethod(
                receiver_.get(), [this] { handBack(); }, Qt::QueuedConnection);
    }
}

void FrameReader::handBack() {
    const std::weak_ptr<bool> alive = alive_;
    // What was read by now; what is read meanwhile comes with the next hand-back, so the event loop
    // turns in between.
    std::deque<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(done_);
    }
    for (Job& job : jobs) {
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

}  // namespace orvel::data
