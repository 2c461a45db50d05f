/*
 * Fails load and generate with "unsupported" on platforms where no model can run.
 */
#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::ondevice {

QCoro::Task<> UnsupportedRuntime::load(QString, PromptFormat, std::optional<QString>, LoadOptions) {
    throw OnDeviceError(QStringLiteral("unsupported"), QStringLiteral("на этой платформе ИИ только на сервере"));
    // Not reached, but it makes this a coroutine, so the error surfaces at the co_await and not at
    // the call.
    co_return;
}

QCoro::Task<GenerationResult> UnsupportedRuntime::generate(GenerationRequest) {
    throw OnDeviceError(QStringLiteral("unsupported"));
    co_return GenerationResult{};
}

}  // namespace orvel::ondevice
