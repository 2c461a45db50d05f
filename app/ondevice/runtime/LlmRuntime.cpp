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

QCoro::Task<> UnsupportedRuntime::load(QString, PromptFormat, std::optional<QString>, LoadOptions) {
    throw OnDeviceError(QStringLiteral("unsupported"), QStringLiteral("на этой платформе ИИ только на сервере"));
    co_return;
}

QCoro::Task<GenerationResult> UnsupportedRuntime::generate(GenerationRequest) {
    throw OnDeviceError(QStringLiteral("unsupported"));
    co_return GenerationResult{};
}

}  // namespace orvel
