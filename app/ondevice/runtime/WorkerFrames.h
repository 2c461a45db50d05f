#pragma once

#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>

namespace orvel::ondevice {

// The worker's messages on its pipe: a 32-bit little-endian length, then the map as compact JSON.
inline constexpr std::uint32_t kMaxWorkerFrameBytes = 64u << 20;

std::string encodeWorkerFrame(const nlohmann::json& message);

// Collects bytes from the pipe and hands out whole messages. A frame that is too long or not a JSON
// map makes the reader broken for good.
class WorkerFrameReader {
public:
    void append(const char* bytes, std::size_t count);
    bool hasMessage() const { return !messages_.empty(); }
    nlohmann::json takeMessage();
    bool broken() const { return broken_; }

private:
    std::string buffer_;
    std::deque<nlohmann::json> messages_;
    bool broken_ = false;
};

}  // namespace orvel::ondevice
