#include "ondevice/runtime/WorkerFrames.h"

namespace orvel::ondevice {

std::string encodeWorkerFrame(const nlohmann::json& message) {
    const std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string frame(4, '\0');
    const auto length = std::uint32_t(text.size());
    for (int i = 0; i < 4; ++i) frame[std::size_t(i)] = char(length >> (8 * i) & 0xFF);
    return frame + text;
}

void WorkerFrameReader::append(const char* bytes, std::size_t count) {
    if (broken_) return;
    buffer_.append(bytes, count);
    while (buffer_.size() >= 4) {
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = length << 8 | std::uint8_t(buffer_[std::size_t(i)]);
        if (length > kMaxWorkerFrameBytes) {
            broken_ = true;
            return;
        }
        if (buffer_.size() < 4 + std::size_t(length)) return;
        nlohmann::json message =
            nlohmann::json::parse(buffer_.begin() + 4, buffer_.begin() + 4 + length, nullptr, false);
        buffer_.erase(0, 4 + std::size_t(length));
        if (!message.is_object()) {
            broken_ = true;
            return;
        }
        messages_.push_back(std::move(message));
    }
}

nlohmann::json WorkerFrameReader::takeMessage() {
    nlohmann::json message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

}  // namespace orvel::ondevice
