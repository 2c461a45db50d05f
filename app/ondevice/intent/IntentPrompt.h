#pragma once

#include <QString>

namespace orvel::ondevice {

// The system prompt of the on-device intent parse (the same in both app languages). The model
// controller warms the runtime with it after a load, so intent requests reuse the prepared prefix.
const QString& intentSystemPrompt();

}  // namespace orvel::ondevice
