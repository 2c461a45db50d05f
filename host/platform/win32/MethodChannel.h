#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/BinaryMessenger.h"

namespace orvel::host::win32 {

// The one answer to a method call. A result dropped without an answer answers not implemented,
// so the caller is never left waiting.
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply);
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const EncodableValue& value = {});
    void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
               const EncodableValue& details = {});
    void notImplemented();

private:
    void answer(const Bytes& bytes);
    BinaryReply reply_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named method channel over a messenger, in the standard method encoding.
class MethodChannel {
public:
    using Success = std::function<void(const EncodableValue& value)>;
    // Runs for an error answer (its envelope) or for no handler on the other side (none).
    using Failure = std::function<void(const std::optional<MethodEnvelope>& error)>;

    MethodChannel(BinaryMessenger* messenger, std::string name);

    const std::string& name() const { return name_; }
    void setMethodCallHandler(MethodCallHandler handler);
    // Calls `method` on the other end; the callbacks may be empty when nothing is awaited.
    void invokeMethod(const std::string& method, const EncodableValue& arguments, Success onSuccess = {},
                      Failure onFailure = {});

private:
    BinaryMessenger* messenger_;
    std::string name_;
};

}  // namespace orvel::host::win32
