#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <memory>
#include <stdexcept>

namespace orvel::media {

// The bytes of a private file in one buffer of their own, and the picture decoded from them; both
// are overwritten with zeros when wiped.
class WipeableBytes {
public:
    WipeableBytes() = default;
    WipeableBytes(const WipeableBytes&) = delete;
    WipeableBytes& operator=(const WipeableBytes&) = delete;
    ~WipeableBytes() { wipeBytes(); }

    // Takes the bytes into a buffer no one else shares.
    void set(QByteArray bytes);
    bool hasBytes() const { return held_; }
    // Throws std::logic_error "wiped" once wiped (or before any bytes).
    const QByteArray& readWipeableBytes() const;
    // Decodes the bytes once, on the decode thread from a copy that is zeroed there; a picture that
    // comes back after a wipe or new bytes is zeroed and dropped.
    static QCoro::Task<> decode(std::shared_ptr<WipeableBytes> holder);
    // The decoded picture: null before `decode` ends, and for bytes that are not a picture.
    const QImage& image() const { return image_; }
    bool decoded() const { return decoded_; }
    void wipeBytes();
    // For checks: the buffer as it stands, zeros once wiped.
    const char* rawData() const { return buffer_.constData(); }
    qsizetype rawSize() const { return buffer_.size(); }

private:
    QByteArray buffer_;
    QImage image_;
    bool held_ = false;
    bool decoded_ = false;
    bool decoding_ = false;
    quint64 generation_ = 0;  // moves on every set and wipe
};

}  // namespace orvel::media
