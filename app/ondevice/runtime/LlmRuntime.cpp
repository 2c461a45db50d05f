#include "ondevice/runtime/LlmRuntime.h"

namespace orvel {

namespace {
QString describe(const QString& code, const QString& message) {
    return message.isEmpty() ? QStringLiteral("OnDeviceError(%1)").arg(code)
                             : QStringLiteral("OnDeviceError(%1: %2)").arg(code, message);
}
}  // namespace

OnDeviceError::OnDeviceError(QString code, QString message)
    : std::runtime_error(describe(code, message).toStdString()), code_(std::move(code)), message_(std::move(message)) {}

QString OnDeviceError::toString() const { return describe(code_, message_); }

QCoro::Task<GenerationResult> UnsupportedRuntime::generate(GenerationRequest) {
    throw OnDeviceError(QStringLiteral("unsupported"));
    co_return GenerationResult{};
}

// No model worker yet, so the runtime is the unsupported one.
const Provider<std::shared_ptr<LlmRuntime>> llmRuntimeProvider(
    "llmRuntimeProvider", [](Ref&) -> std::shared_ptr<LlmRuntime> { return std::make_shared<UnsupportedRuntime>(); });

}  // namespace orvel
