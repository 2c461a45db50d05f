#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::ondevice {

// A translation into the application's language by the on-device model: none when on-device AI is
// off, the model is not loaded, it fails or answers only spaces. Nothing goes to a server.
QCoro::Task<std::optional<QString>> translateWithModel(std::shared_ptr<LlmRuntime> runtime, bool onDevice,
                                                       QString text);

inline constexpr int kTranslationMaxChars = 2000;
inline constexpr int kTranslationMaxTokens = 400;

}  // namespace orvel::ondevice
