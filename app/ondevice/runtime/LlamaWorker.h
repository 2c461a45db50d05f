#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ondevice/runtime/LlamaBindings.h"

namespace orvel::ondevice {

// A failure inside the worker with the runtime's error code; replied as {"error", "msg"}.
class WorkerFailure : public std::runtime_error {
public:
    WorkerFailure(std::string code, const std::string& message) : std::runtime_error(message), code(std::move(code)) {}
    std::string code;
};

// True when the bytes, decoded and with trailing whitespace dropped, end in "}" and parse as JSON.
bool isCompleteJsonObject(const std::string& output);

// The worker's state: the bound library and every native handle of one loaded model. Serves one
// request map at a time and answers one reply map; never throws.
class LlamaWorker {
public:
    LlamaWorker() = default;
    ~LlamaWorker();
    LlamaWorker(const LlamaWorker&) = delete;
    LlamaWorker& operator=(const LlamaWorker&) = delete;

    nlohmann::json handle(const nlohmann::json& request);

private:
    nlohmann::json load(const nlohmann::json& request);
    nlohmann::json generate(const nlohmann::json& request);
    nlohmann::json warm(const nlohmann::json& request);
    nlohmann::json release();

    std::vector<std::int32_t> tokenize(const std::string& text);
    void decodeTokens(const std::int32_t* tokens, std::size_t count);
    void clearMemory();
    std::size_t savePrefixState(const std::string& prefix);
    std::size_t reusePrefixState();

    std::optional<LlamaBindings> bindings_;
    void* model_ = nullptr;
    void* context_ = nullptr;
    const void* vocab_ = nullptr;
    int contextLength_ = 0;
    int batchSize_ = 0;
    std::optional<std::string> cachedPrefix_;
    std::vector<std::int32_t> cachedPrefixTokens_;
    std::vector<std::uint8_t> savedState_;
    std::size_t savedStateSize_ = 0;
    // The context memory holds the cached prefix's tokens at their positions (and maybe an earlier
    // request's tail after them).
    bool memoryHoldsPrefix_ = false;
};

}  // namespace orvel::ondevice
