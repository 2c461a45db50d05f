/*
 * Opens the default microphone, the default audio output and a camera through Qt Multimedia for a
 * call. Sound passes in both directions as 16-bit mono samples at the call's rate, and camera
 * pictures are turned into images and shrunk where needed before they are handed on. Each open
 * method returns null when there is no device, and the audio ones also when the device does not
 * start. Devices run from construction until the returned object is destroyed. The exported C
 * function at the end creates the whole set for whoever loads this module.
 */
#include "MultimediaCallDevices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

namespace orvel::calls {

namespace {

// The factor 2 in the buffer sizes and in the conversions between bytes and samples below rests on
// this format: one channel, two bytes a sample.
QAudioFormat callFormat() {
    QAudioFormat format;
    format.setSampleRate(kCallSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

class Microphone final : public CallAudioInput {
public:
    Microphone(const QAudioDevice& device, std::function<void(const std::int16_t*, int)> samples)
        : source_(device, callFormat()), samples_(std::move(samples)) {
        // Counted in bytes: at a rate of 48000 it would be 960 samples, 1920 bytes. It must be set
        // before start(), which fixes the buffer.
        source_.setBufferSize(kCallSampleRate / 50 * 2);  // 20 ms
        io_ = source_.start();
        // The device returned by start() belongs to source_. With it as the context, the
        // connection ends when it does.
        if (io_) QObject::connect(io_, &QIODevice::readyRead, io_, [this] { read(); });
    }
    ~Microphone() override { source_.stop(); }
    bool running() const { return io_ != nullptr; }

private:
    void read() {
        const QByteArray bytes = io_->readAll();
        const int count = int(bytes.size() / 2);
        if (count > 0) samples_(reinterpret_cast<const std::int16_t*>(bytes.constData()), count);
    }

    QAudioSource source_;
    std::function<void(const std::int16_t*, int)> samples_;
    QIODevice* io_ = nullptr;
};

// Samples are pushed into the sink's own device. write() does not wait, and what the sink does not
// accept at once is not kept for later.
class Speaker final : public CallAudioOutput {
public:
    explicit Speaker(const QAudioDevice& device) : sink_(device, callFormat()) {
        // At a rate of 48000 this would be 4800 samples, 9600 bytes; like the microphone's, it has
        // to precede start().
        sink_.setBufferSize(kCallSampleRate / 10 * 2);  // 100 ms
        io_ = sink_.start();
    }
    ~Speaker() override { sink_.stop(); }
    bool running() const { return io_ != nullptr; }
    void write(const std::int16_t* samples, int count) override {
        if (io_) io_->write(reinterpret_cast<const char*>(samples), qint64(count) * 2);
    }

private:
    QAudioSink sink_;
    QIODevice* io_ = nullptr;
};

class Camera final : public CallVideoInput {
public:
    Camera(const QCameraDevice& device, QSize size, int maxFps, std::function<void(const QImage&)> frames)
        : camera_(device), size_(size), frames_(std::move(frames)) {
        // The format nearest the asked size that reaches the frame rate.
        QCameraFormat best;
        double bestScore = 0;
        for (const QCameraFormat& format : device.videoFormats()) {
            // The score is the difference in pixels, plus a penalty larger than usual differences
            // when the format is too slow. Asked for 1280x720 at 30, a 640x480 format at 30 scores
            // 614400, 1920x1080 at 30 scores 1152000 and 1280x720 at 15 scores 1e9, so 640x480
            // wins. The half frame of tolerance lets 29.97 count as 30.
            const QSize r = format.resolution();
            const double score = std::abs(r.width() * r.height() - size.width() * size.height()) +
                                 (format.maxFrameRate() + 0.5 < maxFps ? 1e9 : 0);
            if (best.isNull() || score < bestScore) {
                best = format;
                bestScore = score;
            }
        }
        // A camera that lists no formats keeps its own default.
        if (!best.isNull()) camera_.setCameraFormat(best);
        session_.setCamera(&camera_);
        session_.setVideoSink(&sink_);
        QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_, [this](const QVideoFrame& frame) {
            QImage image = frame.toImage();
            if (image.isNull()) return;
            // Expanding keeps the proportions and covers the asked size, so one side may stay
            // larger: 1280x720 for an asked 640x480 becomes 853x480.
            if (image.width() > size_.width() || image.height() > size_.height())
                image = image.scaled(size_, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            frames_(image);
        });
        // Started last, when the sink is connected and the first frame already has somewhere to
        // go.
        camera_.start();
    }
    ~Camera() override { camera_.stop(); }

private:
    QCamera camera_;
    QMediaCaptureSession session_;
    QVideoSink sink_;
    QSize size_;
    std::function<void(const QImage&)> frames_;
};

}  // namespace

// The samples function is called from the microphone's readyRead handler, with a pointer valid
// only during that call.
std::unique_ptr<CallAudioInput> MultimediaCallDevices::openMicrophone(
    std::function<void(const std::int16_t*, int)> samples) {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return nullptr;
    auto microphone = std::make_unique<Microphone>(device, std::move(samples));
    if (!microphone->running()) return nullptr;
    return microphone;
}

std::unique_ptr<CallAudioOutput> MultimediaCallDevices::openSpeaker() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;
    auto speaker = std::make_unique<Speaker>(device);
    if (!speaker->running()) return nullptr;
    return speaker;
}

std::unique_ptr<CallVideoInput> MultimediaCallDevices::openCamera(bool front, QSize size, int maxFps,
                                                                  std::function<void(const QImage&)> frames) {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) return nullptr;
    // The system's default is used unless a front camera was asked for and one reports that
    // position; the first in the list serves when there is no default.
    QCameraDevice chosen = QMediaDevices::defaultVideoInput();
    if (front)
        for (const QCameraDevice& camera : cameras)
            if (camera.position() == QCameraDevice::FrontFace) {
                chosen = camera;
                break;
            }
    if (chosen.isNull()) chosen = cameras.first();
    return std::make_unique<Camera>(chosen, size, maxFps, std::move(frames));
}

}  // namespace orvel::calls

// C linkage keeps the symbol's name unmangled, so it can be looked up by name. The caller owns the
// returned object.
extern "C" Q_DECL_EXPORT orvel::calls::CallMediaDevices* OrvelCallMediaDevicesCreate() {
    return new orvel::calls::MultimediaCallDevices;
}
